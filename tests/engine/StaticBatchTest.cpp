#include <gtest/gtest.h>

#include "VecExpect.h"

#include "engine/graphics/StaticBatch.h"

using namespace engine;

namespace {

// One triangle in the xy plane, wound clockwise seen from -z, normal towards -z.
Mesh Triangle() {
  Mesh m;
  m.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  m.uvs = {{0, 0}, {0, 1}, {1, 0}};
  m.indices = {0, 1, 2};
  return m;
}

Vec3 FaceNormal(const Mesh& m, size_t triangle) {
  Vec3 a = m.vertices[m.indices[triangle * 3]], b = m.vertices[m.indices[triangle * 3 + 1]],
       c = m.vertices[m.indices[triangle * 3 + 2]];
  return Vec3::Cross(b - a, c - a).Normalized();
}

TEST(StaticBatch, PlacesPartsInWorldSpaceWithOffsetIndices) {
  StaticBatch batch;
  Mesh t = Triangle();
  batch.Add(t, {0, 0, 0}, {}, {1, 1, 1});
  Quat turn = Quat::Euler(0, 90, 0);
  batch.Add(t, {10, 0, 0}, turn, {2, 3, 1});
  const Mesh& m = *batch.mesh();
  EXPECT_EQ(batch.parts(), 2);
  ASSERT_EQ(m.vertices.size(), 6u);
  ASSERT_EQ(m.indices.size(), 6u);
  EXPECT_EQ(m.indices[3], 3u);
  // Scale, then rotation, then position, as the object's transform places its mesh.
  ExpectNear(m.vertices[4], Vec3{10, 0, 0} + turn * Vec3{0, 3, 0}, 1e-5f);
  ExpectNear(m.vertices[5], Vec3{10, 0, 0} + turn * Vec3{2, 0, 0}, 1e-5f);
  EXPECT_EQ(m.uvs[5].x, 1);
  ExpectNear(m.normals[3], turn * Vec3{0, 0, -1}, 1e-5f);
  // Turned geometry keeps its outside: the face still points where its normal does.
  EXPECT_GT(Vec3::Dot(FaceNormal(m, 1), m.normals[3]), 0.99f);
}

TEST(StaticBatch, NormalsFollowInverseScaleUnnormalised) {
  // A slanted face squashed along y must keep its normal perpendicular to the squashed face.
  Mesh m;
  m.vertices = {{0, 0, 0}, {0, 1, 1}, {1, 0, 0}};
  m.normals = {Vec3{0, -1, 1}.Normalized(), Vec3{0, -1, 1}.Normalized(), Vec3{0, -1, 1}.Normalized()};
  m.indices = {0, 1, 2};
  StaticBatch batch;
  batch.Add(m, {}, {}, {1, 0.5f, 1});
  const Mesh& out = *batch.mesh();
  EXPECT_NEAR(Vec3::Dot(out.normals[0], out.vertices[1] - out.vertices[0]), 0, 1e-5f);
  EXPECT_GT(out.normals[0].Length(), 1.01f);  // left for the shader to normalise
}

TEST(StaticBatch, MirroredPartIsRewoundToFaceOutwards) {
  StaticBatch batch;
  Mesh t = Triangle();
  batch.Add(t, {}, {}, {-1, 1, 1});
  const Mesh& m = *batch.mesh();
  ASSERT_EQ(m.indices.size(), 3u);
  EXPECT_GT(Vec3::Dot(FaceNormal(m, 0), m.normals[m.indices[0]]), 0.99f);
}

TEST(StaticBatch, DropsBrokenTrianglesAndFillsMissingAttributes) {
  Mesh broken;
  broken.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  broken.indices = {0, 1, 2, 0, 1, 7, 2, 1};  // one good triangle, one past the end, a stray pair
  StaticBatch batch;
  batch.Add(Triangle(), {}, {}, {1, 1, 1});
  batch.Add(broken, {}, {}, {1, 1, 1});
  const Mesh& m = *batch.mesh();
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(m.normals.size(), m.vertices.size());
  EXPECT_EQ(m.uvs.size(), m.vertices.size());
  EXPECT_EQ(m.normals[4], Vec3{});
}

TEST(StaticBatch, KeepsVertexColoursAndPaintsUncolouredPartsWhite) {
  Mesh shaded = Triangle();
  shaded.colors.assign(3, Color{0.4f, 0.4f, 0.4f, 1});
  StaticBatch batch;
  batch.Add(Triangle(), {}, {}, {1, 1, 1});  // no colours, before a part that has them
  batch.Add(shaded, {}, {}, {1, 1, 1});
  batch.Add(Triangle(), {}, {}, {1, 1, 1});
  const Mesh& m = *batch.mesh();
  ASSERT_EQ(m.colors.size(), m.vertices.size());
  EXPECT_FLOAT_EQ(m.colors[0].r, 1);
  EXPECT_FLOAT_EQ(m.colors[3].r, 0.4f);
  EXPECT_FLOAT_EQ(m.colors[8].r, 1);
}

}  // namespace
