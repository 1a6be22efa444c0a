#include "content/BakedOcclusion.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace engine;

namespace {
// The map's size is capped, so a huge ground cannot ask for a huge map: cells grow instead.
constexpr int kMaxCellsPerSide = 600;
}  // namespace

BakedOcclusion::BakedOcclusion(Vec2 lo, Vec2 hi, float cell) : lo_(lo) {
  const float spanX = std::max(hi.x - lo.x, 0.01f), spanZ = std::max(hi.y - lo.y, 0.01f);
  cell_ = std::max({cell, spanX / kMaxCellsPerSide, spanZ / kMaxCellsPerSide, 0.01f});
  nx_ = std::max(1, int(std::ceil(spanX / cell_)));
  nz_ = std::max(1, int(std::ceil(spanZ / cell_)));
  heights_.assign(size_t(nx_) * nz_, kNothing);
}

void BakedOcclusion::AddMesh(const Mesh& mesh, Vec3 position, Quat rotation) {
  const size_t count = mesh.vertices.size();
  std::vector<Vec3> world(count);
  for (size_t i = 0; i < count; ++i) world[i] = position + rotation * mesh.vertices[i];
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
    if (ia >= count || ib >= count || ic >= count) continue;
    const Vec3 a = world[ia], b = world[ib], c = world[ic];
    // Barycentric weights in the ground plane; walls (no area from above) leave nothing.
    const float area = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
    if (std::fabs(area) < 1e-6f) continue;
    const int x0 = std::max(0, int(std::floor((std::min({a.x, b.x, c.x}) - lo_.x) / cell_)));
    const int x1 = std::min(nx_ - 1, int(std::floor((std::max({a.x, b.x, c.x}) - lo_.x) / cell_)));
    const int z0 = std::max(0, int(std::floor((std::min({a.z, b.z, c.z}) - lo_.y) / cell_)));
    const int z1 = std::min(nz_ - 1, int(std::floor((std::max({a.z, b.z, c.z}) - lo_.y) / cell_)));
    for (int iz = z0; iz <= z1; ++iz)
      for (int ix = x0; ix <= x1; ++ix) {
        const float x = lo_.x + (float(ix) + 0.5f) * cell_, z = lo_.y + (float(iz) + 0.5f) * cell_;
        const float wb = ((x - a.x) * (c.z - a.z) - (c.x - a.x) * (z - a.z)) / area;
        const float wc = ((b.x - a.x) * (z - a.z) - (x - a.x) * (b.z - a.z)) / area;
        const float wa = 1 - wb - wc;
        if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
        float& h = heights_[size_t(iz) * nx_ + ix];
        h = std::max(h, a.y * wa + b.y * wb + c.y * wc);
      }
  }
}

float BakedOcclusion::HeightAt(float x, float z) const {
  const int ix = int(std::floor((x - lo_.x) / cell_)), iz = int(std::floor((z - lo_.y) / cell_));
  if (ix < 0 || iz < 0 || ix >= nx_ || iz >= nz_) return kNothing;
  return heights_[size_t(iz) * nx_ + ix];
}

float BakedOcclusion::LightAt(Vec3 p, Vec3 n) const {
  n = n.Normalized();
  const Vec2 out{n.x, n.z};
  const float outLength = std::sqrt(out.x * out.x + out.y * out.y);
  const bool steep = n.y < 0.35f;  // a wall: only the half in front of it is open
  constexpr int kDirections = 8;
  constexpr float kSteps[] = {0.2f, 0.35f, 0.55f, 0.8f, 1.1f, 1.6f, 2.3f};
  // Start a little off the surface, so that the vertex's own face does not count.
  const Vec3 start = p + n * 0.06f;
  float occluded = 0, weight = 0;
  static const std::array<Vec2, kDirections> ring = [] {
    std::array<Vec2, kDirections> r{};
    for (int k = 0; k < kDirections; ++k) {
      const float angle = (float(k) + 0.5f) * 2 * kPi / kDirections;
      r[size_t(k)] = {std::cos(angle), std::sin(angle)};
    }
    return r;
  }();
  for (const Vec2& d : ring) {
    const float facing = outLength > 1e-4f ? (d.x * out.x + d.y * out.y) / outLength : 0.0f;
    float w = steep ? std::max(facing, 0.0f) : 1.0f;
    if (w <= 0) continue;
    // The surface's own plane rises this much per metre along d; only what stands above the
    // plane hides the sky.
    const float planeRise = n.y > 0.05f ? -(n.x * d.x + n.z * d.y) / n.y : 0.0f;
    float steepest = 0;
    for (float s : kSteps) {
      const float h = HeightAt(start.x + d.x * s, start.z + d.y * s);
      if (h <= kNothing) continue;
      const float above = h - start.y - (steep ? 0.0f : planeRise * s);
      steepest = std::max(steepest, above / s);
    }
    occluded += w * steepest / std::sqrt(1 + steepest * steepest);  // the sine of the horizon
    weight += w;
  }
  float hidden = weight > 0 ? occluded / weight : 0.0f;
  // The foot of a wall: the floor in front of it closes the corner.
  if (steep && outLength > 1e-4f) {
    const float floor = HeightAt(p.x + out.x / outLength * 0.2f, p.z + out.y / outLength * 0.2f);
    if (floor > kNothing) {
      const float rise = p.y - floor;
      if (rise >= -0.05f) hidden += 0.45f * (1 - std::clamp(rise / 0.6f, 0.0f, 1.0f));
    }
  }
  return std::clamp(1 - 0.8f * hidden, 0.35f, 1.0f);
}

void BakedOcclusion::Bake(Mesh& mesh, Vec3 position, Quat rotation) const {
  mesh.colors.assign(mesh.vertices.size(), Color::White());
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vec3 n = i < mesh.normals.size() ? rotation * mesh.normals[i] : Vec3::Up();
    const float light = LightAt(position + rotation * mesh.vertices[i], n.Length() > 1e-6f ? n : Vec3::Up());
    mesh.colors[i] = {light, light, light, 1};
  }
  mesh.Changed();
}
