/*
 * Appends placed copies of meshes to one growing mesh, baking each placement into the vertices and
 * shifting the indices past those already there. Vertex lists stay the same length, with defaults
 * filling in for missing attributes.
 */
#include "engine/graphics/StaticBatch.h"

#include <cmath>
#include <utility>

namespace engine {

void StaticBatch::Add(const Mesh& mesh, Vec3 position, Quat rotation, Vec3 scale) {
  // An axis flattened to zero scale gives 0 instead of an infinite normal.
  auto inverse = [](float v) { return std::fabs(v) > 1e-8f ? 1 / v : 0.0f; };
  Vec3 normalScale{inverse(scale.x), inverse(scale.y), inverse(scale.z)};
  Mesh& out = *mesh_;
  const size_t base = out.vertices.size(), count = mesh.vertices.size();
  out.vertices.reserve(base + count);
  out.normals.reserve(base + count);
  out.uvs.reserve(base + count);
  // Colours only where some part has them; the others' vertices are white.
  const bool coloured = !out.colors.empty() || !mesh.colors.empty();
  // The first coloured part gives white to the vertices added before it, so colours and vertices
  // stay aligned.
  if (coloured) out.colors.resize(base, Color::White());
  for (size_t i = 0; i < count; ++i) {
    if (coloured) out.colors.push_back(i < mesh.colors.size() ? mesh.colors[i] : Color::White());
    out.vertices.push_back(position + rotation * Vec3::Scale(scale, mesh.vertices[i]));
    out.normals.push_back(i < mesh.normals.size() ? rotation * Vec3::Scale(normalScale, mesh.normals[i]) : Vec3{});
    out.uvs.push_back(i < mesh.uvs.size() ? mesh.uvs[i] : Vec2{});
  }
  // Negative on an odd number of axes flips the winding; on two axes it is only a turn.
  const bool mirrored = scale.x * scale.y * scale.z < 0;
  const auto b = static_cast<uint32_t>(base);
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    uint32_t p = mesh.indices[i], q = mesh.indices[i + 1], r = mesh.indices[i + 2];
    if (p >= count || q >= count || r >= count) continue;
    if (mirrored) std::swap(q, r);
    // With 8 vertices already present, triangle 0, 1, 2 becomes 8, 9, 10, or 8, 10, 9 when
    // mirrored.
    out.indices.insert(out.indices.end(), {b + p, b + q, b + r});
  }
  ++parts_;
  out.Changed();
}

}  // namespace engine
