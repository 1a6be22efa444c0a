#include "content/HairModels.h"

#include <cmath>

using engine::Mesh;
using engine::MeshPtr;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kPi = 3.14159265f;

// Triangles wind clockwise seen from outside: the order whose (b - a) x (c - a) points away
// from the head's centre.
void AddOutwardTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
  const Vec3 pa = mesh.vertices[a], pb = mesh.vertices[b], pc = mesh.vertices[c];
  const Vec3 n = Vec3::Cross(pb - pa, pc - pa);
  if (Vec3::Dot(n, pa + pb + pc) >= 0)
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
  else
    mesh.indices.insert(mesh.indices.end(), {a, c, b});
}

}  // namespace

std::string HairModels::Name(int index) {
  static const char* const names[kCount] = {"Crop", "Mohawk", "Afro", "Ponytail", "Bun"};
  return index >= 0 && index < kCount ? names[index] : "";
}

MeshPtr HairModels::Cap(float thickness, float foreheadDeg, float napeDeg) {
  // One outer surface is enough: the head fills the inside, so seen from below the hairline
  // shows the head, not a hole.
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "HairCap";
  const int rings = 10, segments = 24;
  const float radius = kHeadRadius + thickness;
  for (int i = 0; i <= rings; ++i)
    for (int j = 0; j <= segments; ++j) {
      const float azimuth = 2 * kPi * j / segments;  // 0 over the face (+z), pi at the nape
      const float back = 0.5f - 0.5f * std::cos(azimuth);
      const float hairline = (foreheadDeg + (napeDeg - foreheadDeg) * back) * kPi / 180;
      const float polar = hairline * i / rings;  // 0 at the crown
      const Vec3 dir{std::sin(polar) * std::sin(azimuth), std::cos(polar), std::sin(polar) * std::cos(azimuth)};
      mesh->vertices.push_back(dir * radius);
      mesh->normals.push_back(dir);
      mesh->uvs.push_back(Vec2{float(j) / segments, float(i) / rings});
    }
  auto at = [&](int i, int j) { return uint32_t(i * (segments + 1) + j); };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      AddOutwardTriangle(*mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1));
      // The crown ring collapses to a point, where this half would be degenerate.
      if (i > 0) AddOutwardTriangle(*mesh, at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  mesh->Changed();
  return mesh;
}

MeshPtr HairModels::Build(int index) {
  MeshPtr hair;
  switch (index) {
    case 0:  // a short crop
      hair = Cap(0.008f, 55, 100);
      break;
    case 1: {  // shaved sides with a ridge from the forehead to the nape
      hair = Cap(0.003f, 50, 95);
      for (int k = 0; k < 7; ++k) {
        // Along the skull's midline from the nape (-90 degrees from the crown) to the forehead.
        const float deg = -90 + 22.5f * k, a = deg * kPi / 180;
        const Vec3 radial{0, std::cos(a), std::sin(a)};
        const float height = 0.08f - 0.008f * std::abs(k - 3);
        hair->Append(*Mesh::Box({0.025f, height, 0.035f}), radial * (kHeadRadius + height * 0.4f),
                     Quat::Euler(deg, 0, 0));
      }
      break;
    }
    case 2:  // a big round afro
      hair = Mesh::Sphere(kHeadRadius * 1.55f, 20);
      // Pushed up and back so the face stays in front of it.
      {
        auto shifted = std::make_shared<Mesh>();
        shifted->Append(*hair, {0, kHeadRadius * 0.45f, -kHeadRadius * 0.45f});
        hair = shifted;
      }
      break;
    case 3:  // a tail tied at the back of the head
      hair = Cap(0.01f, 50, 105);
      hair->Append(*Mesh::Sphere(0.03f), {0, 0.02f, -kHeadRadius - 0.015f});
      hair->Append(*Mesh::Capsule(0.025f, 0.2f), {0, -0.07f, -kHeadRadius - 0.05f}, Quat::Euler(20, 0, 0));
      break;
    default:  // a bun on the crown
      hair = Cap(0.01f, 55, 100);
      hair->Append(*Mesh::Sphere(0.05f), {0, kHeadRadius + 0.03f, -0.03f});
      break;
  }
  hair->name = Name(index);
  hair->Changed();
  return hair;
}
