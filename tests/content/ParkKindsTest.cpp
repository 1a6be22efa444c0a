// The park builder's shapes for transitions and street spots: each builds into a solid of the
// shape its keys describe, with its grind paths on their layers, and every shipped park keeps
// the skater inside its walls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <nlohmann/json.hpp>
#include <vector>

#include "content/GameScenes.h"
#include "content/ParkBuilder.h"
#include "content/ParkFile.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "grind/Spline.h"

using namespace engine;

namespace {

// Everything but the skater (layer 11) and what casts ignore.
constexpr uint32_t kSolidLayers = kDefaultRaycastLayers & ~(1u << 11);

// Turns park text into a running scene and measures it with rays from above. The scene's build
// function keeps a pointer to this object, so a BuiltPark must stay where it was made.
class BuiltPark {
 public:
  explicit BuiltPark(const std::string& text) {
    std::string error;
    // The text comes from memory, and "test.json" serves just as the file name. GoogleTest's
    // ASSERT macros cannot be used in a constructor, so a bad text is reported as a failure and
    // the constructor carries on.
    ok_ = ParkFile::Parse(text, "test.json", park_, error);
    EXPECT_TRUE(ok_) << error;
    // The park is parsed before this, and the function reads park_ when the scene is built.
    engine_.RegisterScene(1, "test", [this](Scene& s) { BuildPark(s, park_); });
    engine_.LoadSceneNow(1);
    engine_.RunFrame(1.0 / 60);
  }
  Scene& scene() { return *engine_.activeScene(); }
  // Height of the highest solid surface under (x, z), or -100 when there is none.
  float SurfaceAt(float x, float z) {
    // The ray covers heights from 30 down to -30. The value for no hit, -100, lies below that
    // range and cannot be mistaken for a surface.
    RaycastHit hit = scene().physics().Raycast({x, 30, z}, {0, -1, 0}, 60, kSolidLayers);
    return hit.hit ? hit.point.y : -100;
  }
  // What the solid surface under (x, z) is made of, as its collider says.
  Surface SurfaceUnder(float x, float z) {
    RaycastHit hit = scene().physics().Raycast({x, 30, z}, {0, -1, 0}, 60, kSolidLayers);
    EXPECT_TRUE(hit.hit && hit.collider);
    // A miss has already been recorded as a failure. Concrete is returned just so that the test
    // can go on without following a null collider.
    return hit.collider ? SurfaceFromNumber(hit.collider->material.surface) : Surface::Concrete;
  }
  // Null means either no object of that name or one without a Spline. The path belongs to the
  // scene, so it must not be used after this BuiltPark is gone.
  const Spline* Path(const std::string& name) {
    GameObject* o = scene().Find(name);
    return o ? o->GetComponent<Spline>() : nullptr;
  }

 private:
  // Declared before the engine, so it is destroyed after it. The scene's build function refers to
  // this park.
  ParkFile park_;
  Engine engine_;
  bool ok_ = false;
};

// The spawn point is 20 behind the origin, which leaves the middle free for the shape under test.
// The comma is already written, so `element` must not be empty.
std::string ParkWith(const std::string& element) {
  return R"({"elements": [{"kind": "ground", "size": [60, 60]}, {"kind": "spawn", "position": [0, 0.05, -20]}, )" +
         element + "]}";
}

TEST(ParkKinds, EachColliderCarriesTheSurfaceOfItsMaterial) {
  // Built-in materials by their names, a file's own material by its "surface", and a file's
  // material without one by its name.
  BuiltPark p(R"({"materials": {"deck": {"color": [0.5, 0.4, 0.3], "surface": "wood"},
                                "steel": {"color": [0.6, 0.6, 0.6], "surface": "metal"},
                                "wood": {"color": [0.7, 0.5, 0.3]}},
                  "elements": [{"kind": "ground", "size": [60, 60]}, {"kind": "spawn", "position": [0, 0.05, -20]},
                               {"kind": "box", "position": [0, 0, 0], "size": [2, 0.5, 2], "material": "deck"},
                               {"kind": "box", "position": [5, 0, 0], "size": [2, 0.5, 2], "material": "steel"},
                               {"kind": "ramp", "position": [10, 0, 0], "size": [2, 0.5, 2], "material": "wood"},
                               {"kind": "box", "position": [15, 0, 0], "size": [2, 0.5, 2], "material": "metal"},
                               {"kind": "box", "position": [20, 0, 0], "size": [2, 0.5, 2], "material": "tiles"}]})");
  // The boxes are 2 wide and 5 apart, so each ray meets just the one it is aimed at. "deck" is
  // wood by its "surface" key, while the ramp's "wood", redefined without that key, is wood by its
  // name.
  EXPECT_EQ(p.SurfaceUnder(0, 0), Surface::Wood);
  EXPECT_EQ(p.SurfaceUnder(5, 0), Surface::Metal);
  EXPECT_EQ(p.SurfaceUnder(10, 0.5f), Surface::Wood);
  EXPECT_EQ(p.SurfaceUnder(15, 0), Surface::Metal);
  EXPECT_EQ(p.SurfaceUnder(20, 0), Surface::Concrete);
  EXPECT_EQ(p.SurfaceUnder(0, 10), Surface::Concrete) << "the asphalt ground";
}

TEST(ParkKinds, BowlCurvesUpFromItsFloorLeavesItsOpenSideFlatAndCarriesCoping) {
  // Floor 4 x 4 around (0, 0, 5), walls of radius 2 up to 1.2, open towards -z.
  BuiltPark p(ParkWith(R"({"kind": "bowl", "name": "Bowl", "position": [0, 0, 5], "size": [4, 4], "radius": 2,
                           "height": 1.2, "deck": 1, "open": "back"})"));
  // `reach` is how far the lip lies outside the floor's edge. For a radius of 2 and a height of
  // 1.2 it is sqrt(4 - 0.64), about 1.83.
  const float r = 2, h = 1.2f, reach = std::sqrt(r * r - (r - h) * (r - h));
  // The height of the arc `s` outside the floor's edge, where the wall starts out level. One metre
  // out it is 2 - sqrt(3), about 0.27.
  auto wall = [&](float s) { return r - std::sqrt(r * r - s * s); };
  EXPECT_NEAR(p.SurfaceAt(0, 5), 0, 0.01f) << "the floor is the ground";
  EXPECT_NEAR(p.SurfaceAt(0, 7 + 1), wall(1), 0.03f) << "front wall";
  EXPECT_NEAR(p.SurfaceAt(2 + 1, 5), wall(1), 0.03f) << "right wall";
  EXPECT_NEAR(p.SurfaceAt(-2 - 1, 5), wall(1), 0.03f) << "left wall";
  // The corner curves round the floor's corner, so the distance from that point counts: 0.7 each
  // way is 0.99, which gives a height of about 0.26.
  EXPECT_NEAR(p.SurfaceAt(2 + 0.7f, 7 + 0.7f), wall(std::hypot(0.7f, 0.7f)), 0.05f) << "rounded corner";
  EXPECT_NEAR(p.SurfaceAt(0, 7 + reach + 0.5f), h, 0.01f) << "deck";
  // A wall on this side would stand about 0.27 high here.
  EXPECT_NEAR(p.SurfaceAt(0, 3 - 1), 0, 0.01f) << "the open side has no wall";

  const Spline* coping = p.Path("Bowl Coping");
  ASSERT_NE(coping, nullptr);
  EXPECT_EQ(p.scene().Find("Bowl Coping")->layer(), 10);
  // Cutting straight across both corners would take just 6 points, so more than 8 shows that the
  // path follows the curve.
  ASSERT_GT(coping->points.size(), 8u) << "round both corners";
  for (const Vec3& q : coping->points) EXPECT_NEAR(q.y, h + kGrindPathClearance, 1e-4f);
  // From the left wall's open end round the back to the right wall's open end.
  EXPECT_NEAR(coping->points.front().x, -2 - reach, 1e-3f);
  EXPECT_NEAR(coping->points.front().z, 3, 1e-3f);
  EXPECT_NEAR(coping->points.back().x, 2 + reach, 1e-3f);
  EXPECT_NEAR(coping->points.back().z, 3, 1e-3f);
}

TEST(ParkKinds, QuarterPipeCopingRunsAlongItsLip) {
  // The height equals the radius, so the arc is a full quarter and its lip lies a whole radius
  // out. A lower pipe would have its lip closer, like the bowl's.
  BuiltPark p(ParkWith(R"({"kind": "quarterpipe", "name": "QP", "position": [0, 0, 0], "yaw": 90, "width": 6,
                           "radius": 2, "height": 2, "coping": true})"));
  const Spline* coping = p.Path("QP Coping");
  ASSERT_NE(coping, nullptr);
  EXPECT_EQ(p.scene().Find("QP Coping")->layer(), 10);
  ASSERT_EQ(coping->points.size(), 2u);
  for (const Vec3& q : coping->points) {
    EXPECT_NEAR(q.x, 2, 1e-3f) << "turned to face +x, the lip lies a radius out";
    EXPECT_NEAR(q.y, 2 + kGrindPathClearance, 1e-4f);
  }
  // The test leaves open which end comes first, hence the absolute value. The distance is the
  // pipe's width.
  EXPECT_NEAR(std::fabs(coping->points[0].z - coping->points[1].z), 6, 1e-3f);
  EXPECT_EQ(BuiltPark(ParkWith(R"({"kind": "quarterpipe", "name": "QP", "position": [0, 0, 0], "width": 6,
                                   "radius": 2, "height": 2})"))
                .Path("QP Coping"),
            nullptr)
      << "no coping unless asked for";
}

TEST(ParkKinds, PyramidBanksMeetInHips) {
  // Top 2 x 2 at height 1, banks of 2 m on the front and right only.
  BuiltPark p(ParkWith(R"({"kind": "pyramid", "name": "Hip", "position": [0, 0, 0], "size": [2, 1, 2], "run": 2,
                           "sides": ["front", "right"]})"));
  EXPECT_NEAR(p.SurfaceAt(0, 0), 1, 0.01f);
  EXPECT_NEAR(p.SurfaceAt(0, 1 + 1), 0.5f, 0.01f) << "front bank";
  EXPECT_NEAR(p.SurfaceAt(1 + 1, 0), 0.5f, 0.01f) << "right bank";
  // Both banks are 1 m out here and agree on 0.5.
  EXPECT_NEAR(p.SurfaceAt(1 + 1, 1 + 1), 0.5f, 0.01f) << "on the hip's ridge";
  // 1.5 out to the right but only 0.5 to the front. The bank that has fallen further decides: 1 -
  // 1.5 / 2 = 0.25.
  EXPECT_NEAR(p.SurfaceAt(1 + 1.5f, 1 + 0.5f), 0.25f, 0.01f) << "the right bank's side of the hip";
  // A bank on this side would still be 0.9 high 0.2 m from the top's edge.
  EXPECT_NEAR(p.SurfaceAt(-1.2f, 0), 0, 0.01f) << "the left side is a straight wall";
  EXPECT_NEAR(p.SurfaceAt(0, -1.2f), 0, 0.01f) << "so is the back";
}

TEST(ParkKinds, HubbaRisesAlongItsLengthWithItsGrindPath) {
  BuiltPark p(ParkWith(R"({"kind": "hubba", "name": "Hubba", "position": [3, 0, 0], "size": [0.5, 0.4, 3],
                           "rise": 0.9})"));
  // The length of 3 is centred, so it starts at z -1.5 and this point is 0.1 along it: 0.4 + 0.03
  // = 0.43.
  EXPECT_NEAR(p.SurfaceAt(3, -1.4f), 0.4f + 0.9f * 0.1f / 3, 0.01f);
  EXPECT_NEAR(p.SurfaceAt(3, 0), 0.4f + 0.45f, 0.01f);
  EXPECT_NEAR(p.SurfaceAt(3.4f, 0), 0, 0.01f) << "only as wide as it says";
  const Spline* path = p.Path("Hubba");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(p.scene().Find("Hubba")->layer(), 9);
  ASSERT_EQ(path->points.size(), 2u);
  // The path starts at the low end, and its other end is higher by the full rise: 0.4 + 0.9 = 1.3.
  EXPECT_NEAR(path->points[0].y, 0.4f + kGrindPathClearance, 1e-4f);
  EXPECT_NEAR(path->points[1].y, 1.3f + kGrindPathClearance, 1e-4f);
  EXPECT_NEAR(path->points[1].z - path->points[0].z, 3, 1e-4f);
}

TEST(ParkKinds, FenceWallsStandRoundItsRectangle) {
  BuiltPark p(ParkWith(R"({"kind": "fence", "name": "Fence", "size": [20, 30], "height": 1.5, "thickness": 0.4})"));
  const Vec3 centre{0, 0.5f, 0};
  // The size is measured between the inner faces, so the walls are half of it away: 10 to the
  // sides and 15 to the ends.
  const std::pair<Vec3, float> rays[] = {{{1, 0, 0}, 10}, {{-1, 0, 0}, 10}, {{0, 0, 1}, 15}, {{0, 0, -1}, 15}};
  for (const auto& [direction, distance] : rays) {
    RaycastHit hit = p.scene().physics().Raycast(centre, direction, 40, kSolidLayers);
    ASSERT_TRUE(hit.hit);
    EXPECT_NEAR(hit.distance, distance, 0.01f);
  }
  // The wall stands outside the rectangle, from 15 to 15.4, and this is the middle of its
  // thickness.
  EXPECT_NEAR(p.SurfaceAt(0, 15.2f), 1.5f, 0.01f);
  EXPECT_NEAR(p.SurfaceAt(10.2f, 15.2f), 1.5f, 0.01f) << "closed at the corners";
}

// Whether the skater can get from the spawn point to the ground's edge, climbing less than
// `step` at a time (an ollie's height) and dropping any height: a walk over a grid of the
// surfaces' heights.
bool EdgeReachable(BuiltPark& p, const ParkFile& park, float cell, float step) {
  const ParkElement* ground = nullptr;
  for (const ParkElement& e : park.elements)
    if (e.kind == ParkElement::Kind::Ground && !ground) ground = &e;
  // A park without ground has no edge that walls could guard, so it counts as open.
  if (!ground) return true;
  // Rounded down: 60 / 0.35 gives 171 cells, which end 0.15 short of the far edge.
  const int nx = int(ground->size.x / cell), nz = int(ground->size.z / cell);
  const float x0 = ground->position.x - ground->size.x * 0.5f, z0 = ground->position.z - ground->size.z * 0.5f;
  // Stored row by row, with the cell (ix, iz) at iz * nx + ix. Each height is taken at the cell's
  // centre, so a wall square to the grid is sure to be noticed only if it is at least one cell
  // thick.
  std::vector<float> height(size_t(nx) * nz);
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix)
      height[size_t(iz) * nx + ix] = p.SurfaceAt(x0 + (ix + 0.5f) * cell, z0 + (iz + 0.5f) * cell);
  std::vector<bool> seen(height.size());
  std::deque<std::pair<int, int>> open;
  // The spawn point has to lie on the ground, because these numbers index the grid without a
  // check.
  int sx = int((park.spawnPosition.x - x0) / cell), sz = int((park.spawnPosition.z - z0) / cell);
  open.push_back({sx, sz});
  seen[size_t(sz) * nx + sx] = true;
  while (!open.empty()) {
    auto [ix, iz] = open.front();
    open.pop_front();
    // Leaving at the border also means that the neighbours looked up below are inside the grid.
    if (ix == 0 || iz == 0 || ix == nx - 1 || iz == nz - 1) return true;
    const float here = height[size_t(iz) * nx + ix];
    for (auto [dx, dz] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      size_t next = size_t(iz + dz) * nx + (ix + dx);
      // Only the climb is limited. With a step of 1, a rise of 0.9 passes and one of 1.5 does not,
      // while a drop is negative and passes at any depth.
      if (seen[next] || height[next] - here >= step) continue;
      // Marked when queued and not when visited, so a cell enters the queue once and the walk
      // ends.
      seen[next] = true;
      open.push_back({ix + dx, iz + dz});
    }
  }
  return false;
}

TEST(ShippedParks, KeepTheSkaterInsideTheirWalls) {
  const std::string folder = std::string(PLANKRUNNER_SOURCE_DIR) + "/data/parks";
  const std::vector<std::string> files = ListParkFiles(folder);
  // An empty list, say from a wrong folder, would skip the loop and look like success.
  ASSERT_EQ(files.size(), 3u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ParkFile park;
    std::string error;
    ASSERT_TRUE(ParkFile::Load(file, park, error)) << error;
    std::string text = *engine::files::ReadAllText(file);
    // The park is needed in both forms: as text to build the scene, and parsed for the ground and
    // spawn point the walk starts from.
    BuiltPark built(text);
    EXPECT_FALSE(EdgeReachable(built, park, 0.35f, 1.0f)) << "the skater can ride off the world";
  }
  // The walk does find a way out where there is one: the first park without its walls.
  ParkFile park;
  std::string error;
  // Taken from the file with its walls. That makes no difference, since the walk uses just the
  // ground and the spawn point from it.
  ASSERT_TRUE(ParkFile::Load(files[0], park, error));
  nlohmann::json open = nlohmann::json::parse(*engine::files::ReadAllText(files[0]));
  auto& elements = open["elements"];
  // There is no step in the loop's head because erase already returns the next element. Elements
  // without a name read as "" and stay.
  for (auto it = elements.begin(); it != elements.end();)
    it = it->value("name", "").rfind("Wall", 0) == 0 ? elements.erase(it) : it + 1;
  BuiltPark unwalled(open.dump());
  // Shows that the refusals above come from the walls and not from a walk that never gets
  // anywhere.
  EXPECT_TRUE(EdgeReachable(unwalled, park, 0.35f, 1.0f));
}

}  // namespace
