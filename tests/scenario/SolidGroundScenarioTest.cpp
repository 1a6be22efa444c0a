// Solid ground in the shipped parks: walls and fences hold at full speed without the rider
// sinking at their foot, nothing ends inside an obstacle, and a rider left lying on a wall gets
// back on his wheels without the Respawn button. Each ride is a fixed input script that, before
// the obstacles were made solid, leaked through or stranded the rider.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "SimRunner.h"

namespace {

// One stretch of scripted input: frames of push and turns, or a pop (right stick down).
struct Stretch {
  int frames;
  bool push = false;
  const char* turn = nullptr;  // "left", "right" or none
  bool pop = false;
};

std::string Script(const std::vector<Stretch>& stretches) {
  std::ostringstream s;
  for (const Stretch& p : stretches) {
    s << "{\"frames\": " << p.frames;
    if (p.push) s << ", \"push\": true";
    if (p.turn) s << ", \"" << p.turn << "\": true";
    if (p.pop) s << ", \"ry\": -1";
    s << "}\n";
  }
  return s.str();
}

int TotalFrames(const std::vector<Stretch>& stretches) {
  int n = 0;
  for (const Stretch& p : stretches) n += p.frames;
  return n;
}

struct WallRun {
  const char* name;
  int scene;
  std::vector<Stretch> input;
  double inside;  // the wall's inner face: |x| and |z| stay below it
};

class WallHit : public testing::TestWithParam<WallRun> {};

// Pushed at full speed into the edge of the park: he stays inside it and on top of the ground.
TEST_P(WallHit, HoldsAtFullSpeedAndNobodySinksAtItsFoot) {
  const WallRun& run = GetParam();
  const int frames = TotalFrames(run.input);
  SimResult r = RunSim("--scene " + std::to_string(run.scene) + " --frames " + std::to_string(frames) + " --trace -",
                       Script(run.input));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto trace = Frames(r);
  ASSERT_EQ(trace.size(), size_t(frames));
  double fastest = 0, nearest = 0, lowest = 1;
  for (const auto& f : trace) {
    fastest = std::max(fastest, Speed(f));
    const double out = std::max(std::fabs(X(f)), std::fabs(Z(f)));
    nearest = std::max(nearest, out);
    if (out > run.inside - 1) lowest = std::min(lowest, Y(f));  // by the wall's foot
  }
  EXPECT_GT(fastest, 6.0) << "reaches full speed";
  // The skater's origin is the middle of his board, half a board's width at least off the face.
  EXPECT_LT(nearest, run.inside - 0.05) << "into or through the wall";
  EXPECT_GT(lowest, -0.02) << "sank into the ground at the wall's foot";
}

INSTANTIATE_TEST_SUITE_P(
    Parks, WallHit,
    testing::Values(
        // Push, turn round while pushing, push on into the plaza's south wall (inner face z = -29.7).
        WallRun{"PlazaSouthWall", 1, {{43, true}, {99, true, "left"}, {296, true}, {200}}, 29.7},
        // Off the street's upper plaza, turned while pushing, head-on into its east fence (inner
        // face 28 m out).
        WallRun{"StreetFenceEast", 3, {{79, true}, {45, true, "left"}, {295, true}, {100}}, 28.0},
        WallRun{"StreetFenceEastLater", 3, {{97, true}, {50, true, "left"}, {397, true}, {100}}, 28.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The street's hubba: its footprint and its top, rising from 0.45 m at z 7.6 to 1.35 m at z 10.
bool InsideHubba(const nlohmann::json& f) {
  const double top = 0.45 + 0.9 * (Z(f) - 7.6) / 2.4;
  return std::fabs(X(f) - 2.45) < 0.22 && std::fabs(Z(f) - 8.8) < 1.17 && Y(f) < top - 0.1;
}

// Ollies at the hubba from the upper plaza with the pop a little early or late: whatever
// happens to the grind, once off it he is never inside the ledge for more than the couple of
// frames it takes to push him out (the grind carries the body along its path, at the height it
// has there, and may leave him overlapping the ledge's low end).
TEST(SolidGround, HubbaApproachesNeverEndInsideTheHubba) {
  for (int coast : {65, 70, 75}) {
    const std::vector<Stretch> input{{90, true}, {coast}, {10, false, nullptr, true}, {240}};
    SimResult r = RunSim("--scene 3 --frames " + std::to_string(TotalFrames(input)) + " --trace -", Script(input));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trace = Frames(r);
    int run = 0, longest = 0;
    for (const auto& f : trace) {
      run = !f["grinding"].get<bool>() && InsideHubba(f) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 3) << "coasting " << coast << " frames before the pop: " << longest
                          << " frames inside the hubba";
    EXPECT_FALSE(InsideHubba(trace.back())) << "coasting " << coast << " frames before the pop";
  }
}

// The transition park's west quarter pipe: its wall rises from x = -12 towards -x.
bool OnWestWall(const nlohmann::json& f) { return X(f) < -12.3 && Y(f) > 0.15 && Y(f) < 1.7; }

// A pop on the west quarter pipe's wall that leaves him lying on it; nobody touches the sticks
// afterwards. Within a few seconds he is off the wall, back on his wheels, with no Respawn.
TEST(SolidGround, RiderLeftLyingOnAQuarterPipeWallGetsBackWithoutRespawn) {
  for (int wait : {20, 84}) {
    const std::vector<Stretch> input{{140, true}, {43, false, "left"},        {20, true},
                                     {wait},      {10, false, nullptr, true}, {1200}};
    SimResult r = RunSim("--scene 2 --frames " + std::to_string(TotalFrames(input)) + " --trace -", Script(input));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trace = Frames(r);
    int run = 0, longest = 0;
    for (const auto& f : trace) {
      run = OnWestWall(f) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 5 * 60) << "popping after " << wait << " frames: on the wall for " << longest / 60.0 << " s";
    EXPECT_FALSE(OnWestWall(trace.back())) << "popping after " << wait << " frames: still on the wall at the end";
    EXPECT_TRUE(trace.back()["grounded"].get<bool>()) << "popping after " << wait << " frames";
  }
}

}  // namespace
