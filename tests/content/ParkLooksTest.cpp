// The park's looks: the surface pictures the game draws itself, how park files choose them, and
// the light baked into the obstacles' corners.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "content/BakedOcclusion.h"
#include "content/ParkBuilder.h"
#include "content/ParkFile.h"
#include "content/SurfaceTextures.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace {

constexpr SurfaceLook kLooks[] = {SurfaceLook::BrushedConcrete, SurfaceLook::StreetConcrete, SurfaceLook::Asphalt,
                                  SurfaceLook::PaintedMetal,    SurfaceLook::BareMetal,      SurfaceLook::Wood,
                                  SurfaceLook::Grass,           SurfaceLook::Gravel};

float Luma(const Texture& t, int x, int y) {
  Color c = t.GetPixel(x, y);
  return (c.r + c.g + c.b) / 3;
}

// Mean difference between two columns of the picture, x and x2.
float ColumnStep(const Texture& t, int x, int x2) {
  float sum = 0;
  for (int y = 0; y < t.height(); ++y) sum += std::fabs(Luma(t, x, y) - Luma(t, x2, y));
  return sum / float(t.height());
}

TEST(SurfaceTextures, EveryLookIsNamedTilesAndLeavesTheMaterialsColourInCharge) {
  EXPECT_FALSE(ParseSurfaceLook("marble"));
  EXPECT_EQ(ParseSurfaceLook("plain"), SurfaceLook::Plain);
  EXPECT_FALSE(MakeSurfaceTextures(SurfaceLook::Plain).color);
  for (SurfaceLook look : kLooks) {
    SCOPED_TRACE(SurfaceLookName(look));
    EXPECT_EQ(ParseSurfaceLook(SurfaceLookName(look)), look);
    SurfaceTexturePair pair = MakeSurfaceTextures(look);
    ASSERT_TRUE(pair.color && pair.detail);
    const Texture& c = *pair.color;
    ASSERT_EQ(c.width(), c.height());
    EXPECT_EQ(c.pixels(), MakeSurfaceTextures(look).color->pixels());  // the same every time
    // A tint near white on average, so that a park file's colour still decides the surface's.
    double mean = 0;
    for (int y = 0; y < c.height(); y += 4)
      for (int x = 0; x < c.width(); x += 4) mean += Luma(c, x, y);
    mean /= double(c.width() / 4) * double(c.height() / 4);
    EXPECT_GT(mean, 0.75);
    EXPECT_LE(mean, 1.0);
    // The last column runs on into the first as smoothly as any two columns inside the picture
    // (a seam would show at every repeat).
    const int n = c.width();
    float inside = 0;
    for (int x = 1; x < n - 1; x += 7) inside = std::max(inside, ColumnStep(c, x, x + 1));
    EXPECT_LE(ColumnStep(c, n - 1, 0), inside * 1.05f + 0.01f);
    // The detail's normal leans but still faces out of the surface: red and green near the middle.
    const Texture& d = *pair.detail;
    Color middle = d.GetPixel(n / 3, n / 3);
    EXPECT_NEAR(middle.r, 0.5f, 0.45f);
    EXPECT_NEAR(middle.g, 0.5f, 0.45f);
  }
}

TEST(SurfaceTextures, ConcreteHasDarkJointsBetweenItsSlabs) {
  SurfaceTexturePair pair = MakeSurfaceTextures(SurfaceLook::BrushedConcrete);
  const Texture& c = *pair.color;
  const int n = c.width();
  // Joints at the picture's edges and halfway: 2 m slabs on a 4 m picture.
  EXPECT_FLOAT_EQ(pair.metres, 4);
  float joint = 0, slab = 0;
  for (int y = 0; y < n; y += 3) {
    joint += Luma(c, n / 2, y) + Luma(c, 0, y);
    slab += Luma(c, n / 4, y) + Luma(c, 3 * n / 4, y);
  }
  EXPECT_LT(joint, slab * 0.8f);
}

TEST(SurfaceTextures, AreKeptInTheCacheAndADamagedOneIsDrawnAnew) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("plankrunner_surfaces_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  const SurfaceTexturePair drawn = MakeSurfaceTextures(SurfaceLook::Wood);
  {
    SurfaceTextureSet first(folder.string());
    EXPECT_EQ(first.Get(SurfaceLook::Wood).color->pixels(), drawn.color->pixels());
    EXPECT_EQ(&first.Get(SurfaceLook::Wood), &first.Get(SurfaceLook::Wood));  // drawn once per set
  }
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(folder)) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 2u);  // colour and detail, no part files left
  const fs::path colour = kept[0].string().find("colour") != std::string::npos ? kept[0] : kept[1];
  {
    SurfaceTextureSet again(folder.string());
    EXPECT_EQ(again.Get(SurfaceLook::Wood).detail->pixels(), drawn.detail->pixels());  // read back
  }
  for (const char* damage : {"not a picture", ""}) {
    SCOPED_TRACE(damage);
    std::ofstream(colour, std::ios::binary | std::ios::trunc) << damage;
    SurfaceTextureSet damaged(folder.string());
    EXPECT_EQ(damaged.Get(SurfaceLook::Wood).color->pixels(), drawn.color->pixels());
    Texture rewritten;
    std::ifstream in(colour, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(rewritten.LoadImage(bytes));
  }
  // A picture of the wrong size (another recipe's) is not used either.
  Texture small(8, 8);
  ASSERT_TRUE(small.SavePNG(colour.string()));
  SurfaceTextureSet resized(folder.string());
  EXPECT_EQ(resized.Get(SurfaceLook::Wood).color->width(), SurfaceTextureSize(SurfaceLook::Wood));
  fs::remove_all(folder);
}

std::string ParkText(const std::string& materials) {
  return R"({"materials": {)" + materials + R"(}, "elements": [{"kind": "spawn", "position": [0, 0, 0]},
    {"kind": "ground", "name": "Ground", "size": [20, 20], "material": "floor"},
    {"kind": "box", "name": "Bench", "position": [0, 0, 3], "size": [2, 0.5, 0.6], "material": "bench"},
    {"kind": "ramp", "name": "Kicker", "position": [5, 0, 3], "size": [2, 0.6, 2]}]})";
}

TEST(ParkLooks, MaterialsTakeTheLookTheyNameOrOneOfTheirSurface) {
  ParkFile park;
  std::string error;
  ASSERT_TRUE(ParkFile::Parse(ParkText(R"("floor": {"color": [0.6, 0.6, 0.6], "texture": "asphalt"},
      "bench": {"color": [0.5, 0.4, 0.3], "surface": "wood"},
      "handrail": {"color": [0.8, 0.2, 0.2], "surface": "metal"},
      "metal": {"color": [0.6, 0.6, 0.6]},
      "flat": {"color": [0.6, 0.6, 0.6], "texture": "plain"})"),
                              "looks.json", park, error))
      << error;
  EXPECT_EQ(park.FindMaterial("floor")->look, SurfaceLook::Asphalt);
  EXPECT_EQ(park.FindMaterial("bench")->look, SurfaceLook::Wood);
  EXPECT_EQ(park.FindMaterial("handrail")->look, SurfaceLook::PaintedMetal);
  EXPECT_EQ(park.FindMaterial("metal")->look, SurfaceLook::BareMetal);  // replaces the built-in, keeps its look
  EXPECT_EQ(park.FindMaterial("flat")->look, SurfaceLook::Plain);
  EXPECT_EQ(park.FindMaterial("grass")->look, SurfaceLook::Grass);
  EXPECT_EQ(park.skyline, Environment::Skyline::Hills);
}

class BuiltLooks : public ::testing::Test {
 protected:
  void Build(const std::string& text) {
    std::string error;
    ASSERT_TRUE(ParkFile::Parse(text, "looks.json", park_, error)) << error;
    engine_.RegisterScene(1, "looks", [this](Scene& s) { BuildPark(s, park_); });
    engine_.LoadSceneNow(1);
  }
  MeshRenderer* Renderer(const std::string& name) {
    GameObject* o = engine_.activeScene()->Find(name);
    return o ? o->GetComponent<MeshRenderer>() : nullptr;
  }
  // The light baked into the ground at (x, z), as the renderer reads it: the uv interpolated in
  // the triangle under the point, then the light map filtered linearly there.
  float GroundLight(float x, float z) {
    MeshRenderer* ground = Renderer("Ground");
    const Mesh& m = *ground->mesh;
    const TexturePtr& map = ground->material->lightMap;
    EXPECT_TRUE(map);
    EXPECT_EQ(m.uvs.size(), m.vertices.size());
    if (!map || m.uvs.size() != m.vertices.size()) return -1;
    const Vec3 at = ground->gameObject()->transform().InverseTransformPoint({x, 0, z});
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const uint32_t ia = m.indices[t], ib = m.indices[t + 1], ic = m.indices[t + 2];
      const Vec3 a = m.vertices[ia], b = m.vertices[ib], c = m.vertices[ic];
      const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
      const float wa = ((b.z - c.z) * (at.x - c.x) + (c.x - b.x) * (at.z - c.z)) / d;
      const float wb = ((c.z - a.z) * (at.x - c.x) + (a.x - c.x) * (at.z - c.z)) / d;
      const float wc = 1 - wa - wb;
      if (wa < -1e-5f || wb < -1e-5f || wc < -1e-5f) continue;
      const Vec2 uv = m.uvs[ia] * wa + m.uvs[ib] * wb + m.uvs[ic] * wc;
      // Texel centres at (i + 0.5) / size; the image's last row is v = 0.
      const float fx = std::clamp(uv.x * float(map->width()) - 0.5f, 0.0f, float(map->width() - 1));
      const float fy = std::clamp((1 - uv.y) * float(map->height()) - 0.5f, 0.0f, float(map->height() - 1));
      const int x0 = int(fx), y0 = int(fy), x1 = std::min(x0 + 1, map->width() - 1), y1 = std::min(y0 + 1, map->height() - 1);
      const float sx = fx - float(x0), sy = fy - float(y0);
      return (map->GetPixel(x0, y0).r * (1 - sx) + map->GetPixel(x1, y0).r * sx) * (1 - sy) +
             (map->GetPixel(x0, y1).r * (1 - sx) + map->GetPixel(x1, y1).r * sx) * sy;
    }
    ADD_FAILURE() << "no ground under " << x << ", " << z;
    return -1;
  }
  ParkFile park_;
  Engine engine_;
};

TEST_F(BuiltLooks, SurfacesAreLaidOnInWorldUnitsAndTheGroundKeepsTheLightItLosesAtObstacles) {
  Build(ParkText(R"("floor": {"color": [0.6, 0.6, 0.6], "texture": "brushed-concrete"},
                    "bench": {"color": [0.5, 0.4, 0.3], "surface": "wood"})"));
  MeshRenderer* ground = Renderer("Ground");
  MeshRenderer* bench = Renderer("Bench");
  MeshRenderer* kicker = Renderer("Kicker");
  ASSERT_TRUE(ground && bench && kicker);
  EXPECT_TRUE(ground->material->worldMapped);
  EXPECT_FLOAT_EQ(ground->material->textureScale, 0.25f);  // one 4 m picture of concrete
  EXPECT_TRUE(ground->material->detailTexture);
  EXPECT_EQ(bench->material->mainTexture->name, "wood colour");
  // Two materials of the same look share its pictures.
  EXPECT_EQ(kicker->material->mainTexture, ground->material->mainTexture);

  // The ground at the foot of the bench and of the kicker's high end is darker than open ground,
  // and the open ground is still two triangles: the light lives in the ground's own map.
  EXPECT_EQ(ground->mesh->indices.size(), 6u);
  EXPECT_FALSE(kicker->material->lightMap);
  const float open = GroundLight(-7, -7);
  EXPECT_GT(open, 0.97f);
  EXPECT_LT(GroundLight(0, 3 - 0.5f), open - 0.1f);  // beside the bench's long side
  EXPECT_LT(GroundLight(5, 4.5f), open - 0.07f);     // behind the kicker's tall end
  // The kicker's own slope is not darkened by itself, only where it meets the ground.
  const Mesh& k = *kicker->mesh;
  ASSERT_EQ(k.colors.size(), k.vertices.size());
  float brightestSlope = 0;
  for (size_t i = 0; i < k.vertices.size(); ++i)
    if (k.normals[i].y > 0.5f && k.normals[i].y < 0.99f) brightestSlope = std::max(brightestSlope, k.colors[i].r);
  EXPECT_GT(brightestSlope, 0.95f);
}

// The ground beyond a fence, or beyond four long walls, is drawn as grass or gravel; the ground
// is one slab to ride on all the same.
TEST_F(BuiltLooks, TheGroundBeyondTheFenceIsGrassOrGravel) {
  const std::string walls = R"(,
    {"kind": "box", "name": "Wall N", "position": [0, 0, 8], "size": [16.4, 1, 0.4]},
    {"kind": "box", "name": "Wall S", "position": [0, 0, -8], "size": [16.4, 1, 0.4]},
    {"kind": "box", "name": "Wall E", "position": [8, 0, 0], "size": [16, 1, 0.4], "yaw": 90},
    {"kind": "box", "name": "Wall W", "position": [-8, 0, 0], "size": [0.4, 1, 16]})";
  const struct {
    const char* what;
    std::string floorLook, enclosure;
    const char* outside;  // the outside's colour picture, or none
    float edge;           // the outline's half width in x and z
  } cases[] = {
      {"fence", "brushed-concrete",
       R"(, {"kind": "fence", "name": "Fence", "size": [16, 16], "height": 1.4, "thickness": 0.4})", "grass colour",
       8.4f},
      {"fence round a street park", "asphalt",
       R"(, {"kind": "fence", "name": "Fence", "size": [16, 16], "height": 1.4, "thickness": 0.4})",
       "gravel colour", 8.4f},
      {"four long walls", "street-concrete", walls, "gravel colour", 8.2f},
      {"three walls", "street-concrete", walls.substr(0, walls.rfind(",\n")), nullptr, 0},
      {"no fence", "brushed-concrete", "", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    park_ = {};
    Build(R"({"materials": {"floor": {"color": [0.6, 0.6, 0.6], "texture": ")" + c.floorLook +
          R"("}}, "elements": [{"kind": "spawn", "position": [0, 0, 0]},
          {"kind": "ground", "name": "Ground", "size": [20, 20], "material": "floor"})" +
          c.enclosure + "]}");
    if (HasFatalFailure()) return;
    MeshRenderer* inside = Renderer("Ground");
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->material->name, "floor");
    MeshRenderer* outside = Renderer("Ground Outside");
    auto extent = [](const Mesh& m) {
      float far = 0;
      for (Vec3 v : m.vertices) far = std::max({far, std::fabs(v.x), std::fabs(v.z)});
      return far;
    };
    if (!c.outside) {
      EXPECT_FALSE(outside);
      EXPECT_FLOAT_EQ(extent(*inside->mesh), 10);
      continue;
    }
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->material->mainTexture->name, c.outside);
    // The two meet under the fence's outer faces, with no gap and no overlap.
    EXPECT_NEAR(extent(*inside->mesh), c.edge, 1e-4f);
    float nearest = 1e9f;
    for (Vec3 v : outside->mesh->vertices) nearest = std::min(nearest, std::max(std::fabs(v.x), std::fabs(v.z)));
    EXPECT_NEAR(nearest, c.edge, 1e-4f);
    auto area = [](const Mesh& m) {
      float sum = 0;
      for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]], b = m.vertices[m.indices[i + 1]], d = m.vertices[m.indices[i + 2]];
        const Vec3 n = Vec3::Cross(b - a, d - a);
        EXPECT_GT(n.y, 0);  // facing up
        sum += n.Length() * 0.5f;
      }
      return sum;
    };
    EXPECT_NEAR(area(*inside->mesh), 4 * c.edge * c.edge, 1e-2f);
    EXPECT_NEAR(area(*inside->mesh) + area(*outside->mesh), 400, 1e-2f);
    EXPECT_EQ(outside->mesh->colors.size(), outside->mesh->vertices.size());  // light baked at the fence's foot
    EXPECT_FALSE(outside->gameObject()->GetComponent<Collider>());  // the slab's own collider carries the board
  }
}

TEST(BakedOcclusion, CornersAndFeetAreDarkerThanOpenFacesAndAHugeGroundStaysSmall) {
  // A 1 m cube on a flat floor.
  BakedOcclusion field({-5, -5}, {5, 5}, 0.1f);
  auto floor = Mesh::HeightField(10, 10, 2, 2, std::vector<float>(9, 0.0f));
  field.AddMesh(*floor, {}, {});
  auto cube = Mesh::Box({1, 1, 1});
  field.AddMesh(*cube, {0, 0.5f, 0}, {});
  EXPECT_NEAR(field.HeightAt(0, 0), 1, 1e-4f);
  EXPECT_NEAR(field.HeightAt(3, 3), 0, 1e-4f);
  const struct {
    const char* what;
    Vec3 point, normal;
    float lo, hi;
  } cases[] = {
      {"open floor", {3, 0, 3}, {0, 1, 0}, 0.99f, 1.0f},
      {"the cube's top", {0, 1, 0}, {0, 1, 0}, 0.99f, 1.0f},
      {"floor at the cube's foot", {0.6f, 0, 0}, {0, 1, 0}, 0.35f, 0.8f},
      {"the cube's face at its foot", {0.5f, 0.02f, 0}, {1, 0, 0}, 0.35f, 0.8f},
      {"the cube's face near its top", {0.5f, 0.95f, 0}, {1, 0, 0}, 0.95f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const float light = field.LightAt(c.point, c.normal);
    EXPECT_GE(light, c.lo);
    EXPECT_LE(light, c.hi);
  }
  // A slope sees the sky over its own plane: a ramp's face is not hidden by the ramp.
  BakedOcclusion ramp({-5, -5}, {5, 5}, 0.1f);
  ramp.AddMesh(*Mesh::Wedge({2, 1, 4}), {0, 0.5f, 0}, {});
  const Vec3 slopeNormal = Vec3{0, 4, -1}.Normalized();
  EXPECT_GT(ramp.LightAt({0, 0.5f, 0}, slopeNormal), 0.97f);

  // A ground of 20 km either way gets coarser cells, not billions of them.
  BakedOcclusion huge({-20000, -20000}, {20000, 20000}, 0.15f);
  huge.AddMesh(*Mesh::HeightField(40000, 40000, 2, 2, std::vector<float>(9, 0.0f)), {}, {});
  EXPECT_NEAR(huge.HeightAt(0, 0), 0, 1e-4f);
}

// The light of `m` at (x, z), interpolated in the triangle that holds the point; -1 outside all.
float LightOver(const Mesh& m, float x, float z) {
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]], c = m.vertices[m.indices[t + 2]];
    const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    const float wa = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
    const float wb = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
    const float wc = 1 - wa - wb;
    if (wa < -1e-5f || wb < -1e-5f || wc < -1e-5f) continue;
    return wa * m.colors[m.indices[t]].r + wb * m.colors[m.indices[t + 1]].r + wc * m.colors[m.indices[t + 2]].r;
  }
  return -1;
}

TEST(BakedOcclusion, EvenlyLitGroundMergesIntoFewTrianglesWithTheSameLightAndNoSeams) {
  // A 16 x 4 grid of 1 m cells with two missing (where a fence parts the ground), white but
  // for two darker corners, as baking leaves it.
  auto ground = Mesh::HeightField(16, 4, 16, 4, std::vector<float>(85, 0.5f));
  std::vector<float> xs, zs;
  for (int i = 0; i <= 16; ++i) xs.push_back(ground->vertices[size_t(i)].x);
  for (int i = 0; i <= 4; ++i) zs.push_back(ground->vertices[size_t(i) * 17].z);
  for (int cell : {1 * 16 + 11, 1 * 16 + 10})
    ground->indices.erase(ground->indices.begin() + cell * 6, ground->indices.begin() + cell * 6 + 6);
  ground->colors.assign(ground->vertices.size(), Color::White());
  ground->colors[2 * 17 + 3] = {0.5f, 0.5f, 0.5f, 1};
  ground->colors[0 * 17 + 12] = {0.8f, 0.8f, 0.8f, 1};
  const Mesh before = *ground;
  BakedOcclusion::MergeEvenCells(*ground, xs, zs);
  const Mesh& after = *ground;
  EXPECT_LT(after.indices.size(), before.indices.size() / 2);
  EXPECT_LT(after.vertices.size(), before.vertices.size());
  ASSERT_EQ(after.colors.size(), after.vertices.size());
  ASSERT_EQ(after.uvs.size(), after.vertices.size());
  // The same light everywhere, the whole ground covered once, every triangle facing up.
  for (float x = -7.95f; x < 8; x += 0.1f)
    for (float z = -1.95f; z < 2; z += 0.1f) ASSERT_NEAR(LightOver(after, x, z), LightOver(before, x, z), 1e-4f) << x << ", " << z;
  float area = 0;
  for (size_t t = 0; t + 2 < after.indices.size(); t += 3) {
    const Vec3 a = after.vertices[after.indices[t]], b = after.vertices[after.indices[t + 1]],
               c = after.vertices[after.indices[t + 2]];
    const Vec3 n = Vec3::Cross(b - a, c - a);
    EXPECT_GT(n.y, 0);
    area += n.Length() * 0.5f;
    // No vertex in the middle of an edge: seams there let pixels through.
    for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
      for (const Vec3& v : after.vertices) {
        const float along = Vec3::Dot(v - p, q - p) / (q - p).SqrLength();
        const Vec3 off = v - (p + (q - p) * along);
        EXPECT_FALSE(along > 1e-4f && along < 1 - 1e-4f && off.Length() < 1e-4f)
            << "a vertex at " << v.x << ", " << v.z << " lies inside an edge";
      }
  }
  EXPECT_NEAR(area, 62, 1e-3f);

  // Lit all alike (the light in a map of its own), rows over the same columns merge as well: the
  // full row below the gap, the row cut in two by it, the two full rows above as one.
  Mesh plain = before;
  plain.colors.assign(plain.vertices.size(), Color::White());
  BakedOcclusion::MergeEvenCells(plain, xs, zs);
  EXPECT_EQ(plain.indices.size(), 3u * (4 + 2 + 2 + 4));

  // A mesh off those grid lines is left as it is.
  std::vector<float> fewer(xs.begin(), xs.begin() + 8), shifted = zs;
  shifted[2] += 0.01f;
  for (auto [x, z] : {std::pair{fewer, zs}, std::pair{xs, shifted}}) {
    Mesh other = before;
    BakedOcclusion::MergeEvenCells(other, x, z);
    EXPECT_EQ(other.indices, before.indices);
  }
}

}  // namespace
