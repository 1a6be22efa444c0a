#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "engine/graphics/Mesh.h"

using namespace engine;

namespace {

// Signed volume by the divergence theorem: positive when every face winds clockwise seen from
// outside, i.e. (b - a) x (c - a) points out of the shape.
double Volume(const Mesh& m) {
  double v = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vec3 a = m.vertices[m.indices[i]], b = m.vertices[m.indices[i + 1]], c = m.vertices[m.indices[i + 2]];
    v += Vec3::Dot(a, Vec3::Cross(b, c)) / 6.0;
  }
  return v;
}

// Welded by position, a closed and consistently wound surface uses every directed edge once
// and its reverse once.
bool Watertight(const Mesh& m) {
  auto key = [](Vec3 p) {
    return std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
  };
  using Key = decltype(key(Vec3{}));
  std::map<std::pair<Key, Key>, int> edges;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
    for (int e = 0; e < 3; ++e) {
      Key a = key(m.vertices[m.indices[i + e]]), b = key(m.vertices[m.indices[i + (e + 1) % 3]]);
      if (a != b) edges[{a, b}]++;
    }
  for (const auto& [edge, count] : edges) {
    auto reverse = edges.find({edge.second, edge.first});
    if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
  }
  return !edges.empty();
}

// Vertex normals are unit length and lean the same way as the faces that use them.
bool NormalsAgreeWithFaces(const Mesh& m) {
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    uint32_t ia = m.indices[i], ib = m.indices[i + 1], ic = m.indices[i + 2];
    Vec3 face = Vec3::Cross(m.vertices[ib] - m.vertices[ia], m.vertices[ic] - m.vertices[ia]).Normalized();
    for (uint32_t k : {ia, ib, ic})
      if (std::fabs(m.normals[k].Length() - 1) > 1e-3f || Vec3::Dot(m.normals[k], face) <= 0) return false;
  }
  return true;
}

struct ShapeCase {
  const char* name;
  std::function<MeshPtr()> build;
  double volume;     // expected enclosed volume
  double tolerance;  // relative
};

float PolygonArea(int n, float r) { return 0.5f * n * r * r * std::sin(2 * kPi / n); }

const ShapeCase kClosedShapes[] = {
    {"Box",
     [] {
       return Mesh::Box({2, 3, 4});
     },
     24, 1e-5},
    {"Wedge",
     [] {
       return Mesh::Wedge({2, 1, 4});
     },
     4, 1e-5},
    {"Cylinder", [] { return Mesh::Cylinder(0.5f, 2, 24); }, PolygonArea(24, 0.5f) * 2, 1e-4},
    {"Sphere", [] { return Mesh::Sphere(1, 48); }, 4.0 / 3.0 * kPi, 0.03},
    {"Capsule", [] { return Mesh::Capsule(0.5f, 3, 48); }, kPi * 0.25 * 2 + 4.0 / 3.0 * kPi * 0.125, 0.03},
    // Profile: the rectangle under the deck minus the part above the arc (r = h = 2, square
    // 2 x 2 minus a quarter disc), plus the 1 m deck block; 3 m wide.
    {"QuarterPipe", [] { return Mesh::QuarterPipe(3, 2, 2, 1, 64); }, 3 * ((4 - kPi) + 2), 0.01},
    {"ExtrudeConcave",
     [] {
       return Mesh::Extrude({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 5);
     },
     15, 1e-5},
    {"ExtrudeClockwiseOutline",
     [] {
       return Mesh::Extrude({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 2);
     },
     2, 1e-5},
    {"TubeStraight",
     [] {
       return Mesh::Tube({{0, 0, 0}, {0, 0, 1}, {0, 0, 3}}, 0.1f, 16);
     },
     PolygonArea(16, 0.1f) * 3, 1e-3},
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ClosedShape : public testing::TestWithParam<ShapeCase> {};

}  // namespace

TEST_P(ClosedShape, IsWatertightWoundOutwardsWithMatchingNormals) {
  MeshPtr m = GetParam().build();
  ASSERT_EQ(m->normals.size(), m->vertices.size());
  ASSERT_EQ(m->uvs.size(), m->vertices.size());
  ASSERT_EQ(m->indices.size() % 3, 0u);
  for (uint32_t i : m->indices) ASSERT_LT(i, m->vertices.size());
  EXPECT_TRUE(Watertight(*m));
  EXPECT_NEAR(Volume(*m), GetParam().volume, GetParam().volume * GetParam().tolerance);
  EXPECT_TRUE(NormalsAgreeWithFaces(*m));
}

INSTANTIATE_TEST_SUITE_P(Mesh, ClosedShape, testing::ValuesIn(kClosedShapes),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(Mesh, ShapesSitWhereTheirBuildersSay) {
  MeshPtr box = Mesh::Box({2, 3, 4});
  EXPECT_EQ(box->boundsMin(), (Vec3{-1, -1.5f, -2}));
  EXPECT_EQ(box->boundsMax(), (Vec3{1, 1.5f, 2}));

  // The ramp is high at +z and meets the ground at -z.
  MeshPtr wedge = Mesh::Wedge({2, 1, 4});
  for (const Vec3& v : wedge->vertices) {
    if (v.y > 0.4f) {
      EXPECT_FLOAT_EQ(v.z, 2);
    }
  }

  // Quarter pipe: rises from the ground at z = 0 towards +z; a lower lip ends before the
  // full radius and the deck follows.
  MeshPtr qp = Mesh::QuarterPipe(4, 3, 1.5f, 0.5f, 12);
  float zTop = 3 * std::sin(std::acos(1 - 1.5f / 3));
  EXPECT_NEAR(qp->boundsMin().z, 0, 1e-5f);
  EXPECT_NEAR(qp->boundsMax().z, zTop + 0.5f, 1e-4f);
  EXPECT_NEAR(qp->boundsMax().y, 1.5f, 1e-5f);
  EXPECT_NEAR(qp->boundsMin().y, 0, 1e-5f);
  EXPECT_NEAR(qp->boundsMax().x, 2, 1e-5f);
  EXPECT_EQ(Mesh{}.boundsMin(), Vec3{});
}

TEST(Mesh, HeightFieldTakesHeightsAndLeansNormalsAwayFromSlopes) {
  // Rising towards +x: 0, 1, 2 along each row.
  MeshPtr m = Mesh::HeightField(4, 2, 2, 1, {0, 1, 2, 0, 1, 2});
  ASSERT_EQ(m->vertices.size(), 6u);
  EXPECT_EQ(m->vertices[0], (Vec3{-2, 0, -1}));
  EXPECT_EQ(m->vertices[5], (Vec3{2, 2, 1}));
  for (const Vec3& n : m->normals) {
    EXPECT_LT(n.x, -0.1f);
    EXPECT_GT(n.y, 0.5f);
  }
  EXPECT_TRUE(NormalsAgreeWithFaces(*m));
  // Too few heights (a damaged terrain file): the missing ones are flat, nothing reads past the list.
  MeshPtr partial = Mesh::HeightField(1, 1, 4, 4, {5});
  EXPECT_EQ(partial->vertices.size(), 25u);
  EXPECT_EQ(partial->vertices[0].y, 5);
  EXPECT_EQ(partial->vertices[24].y, 0);
}

TEST(Mesh, DegenerateInputGivesEmptyMeshes) {
  EXPECT_TRUE(Mesh::Tube({}, 0.1f)->indices.empty());
  EXPECT_TRUE(Mesh::Tube({{1, 2, 3}, {1, 2, 3}}, 0.1f)->indices.empty());    // one point twice
  EXPECT_TRUE(Mesh::Extrude({{0, 0}, {1, 1}, {2, 2}}, 1)->indices.empty());  // no area
  EXPECT_TRUE(Mesh::Extrude({{0, 0}, {1, 0}}, 1)->indices.empty());
}

TEST(Mesh, AppendPlacesTheOtherMeshAndKeepsArraysInStep) {
  Mesh m;
  m.Append(*Mesh::Box({1, 1, 1}));
  size_t first = m.vertices.size();
  uint64_t version = m.version();
  Mesh bare;  // positions only
  bare.vertices = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  bare.indices = {0, 2, 1};
  m.Append(bare, {10, 0, 0}, Quat::Euler(0, 90, 0));
  EXPECT_GT(m.version(), version);
  ASSERT_EQ(m.vertices.size(), first + 3);
  EXPECT_EQ(m.normals.size(), m.vertices.size());
  EXPECT_EQ(m.uvs.size(), m.vertices.size());
  // (0, 0, 1) turned 90 degrees about up lands on +x, then moves by the offset.
  EXPECT_NEAR(m.vertices[first].x, 11, 1e-5f);
  EXPECT_NEAR(m.vertices[first].z, 0, 1e-5f);
  EXPECT_EQ(m.indices[m.indices.size() - 3], first + 0);
  EXPECT_EQ(m.indices[m.indices.size() - 2], first + 2);

  // Normals turn with the mesh.
  Mesh turned;
  turned.Append(*Mesh::Box({1, 1, 1}), {}, Quat::Euler(0, 90, 0));
  MeshPtr box = Mesh::Box({1, 1, 1});
  for (size_t i = 0; i < box->normals.size(); ++i) {
    Vec3 expected = Quat::Euler(0, 90, 0) * box->normals[i];
    EXPECT_NEAR(Vec3::Distance(turned.normals[i], expected), 0, 1e-5f);
  }
}

TEST(Mesh, RecalculatedNormalsMatchFlatFacesAndSmoothSharedVertices) {
  for (MeshPtr m : {Mesh::Box({1, 2, 3}), Mesh::Wedge({1, 1, 2})}) {
    std::vector<Vec3> built = m->normals;
    uint64_t version = m->version();
    m->RecalculateNormals();
    EXPECT_GT(m->version(), version);
    for (size_t i = 0; i < built.size(); ++i) EXPECT_NEAR(Vec3::Distance(m->normals[i], built[i]), 0, 1e-5f) << m->name;
  }
  // A vertex shared by two faces at right angles gets the normal between them.
  Mesh roof;
  roof.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  roof.indices = {0, 1, 2, 0, 1, 3};  // one face up (+y), one facing -x
  roof.RecalculateNormals();
  Vec3 n = roof.normals[0];
  EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-5f);
}
