// Park runs through the headless simulation with scripted sticks and buttons: what a player
// would see of pushing, popping, flipping and grinding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "SimRunner.h"

namespace {

const std::string kRailPark = std::string(PLANKRUNNER_SOURCE_DIR) + "/tests/scenario/parks/rail.json";
// The fixture's rail: straight ahead of the spawn point, then bending to the right.
const std::vector<std::array<double, 3>> kRailPath = {{0, 0.35, 5}, {0, 0.35, 9}, {2, 0.35, 13}};
const double kRailLength = 4 + std::hypot(2.0, 4.0);

constexpr double kMaxSpeed = 6.5;  // the settings' default
// The cap acts at the end of a physics step and the trace reads the body after the next one, so a
// held push shows up to one step of push on top (190 N / 60 kg * 0.02 s = 0.06 m/s).
constexpr double kCapSlack = 0.1;

// Push up to about 4 m/s, load the tail for 10 frames, let go.
const std::string kPushThenPop = "{\"frames\": 90, \"push\": true}\n{\"frames\": 10, \"ry\": -1}\n";

// Seen from above: the distance to the rail and how far along it the nearest point lies.
struct PathPlace {
  double distance, along;
};
PathPlace PlaceOnRail(double x, double z) {
  PathPlace best{1e9, 0};
  double start = 0;
  for (size_t i = 0; i + 1 < kRailPath.size(); ++i) {
    const double ax = kRailPath[i][0], az = kRailPath[i][2];
    const double dx = kRailPath[i + 1][0] - ax, dz = kRailPath[i + 1][2] - az;
    const double length = std::hypot(dx, dz);
    const double t = std::clamp(((x - ax) * dx + (z - az) * dz) / (length * length), 0.0, 1.0);
    const double d = std::hypot(x - (ax + dx * t), z - (az + dz * t));
    if (d < best.distance) best = {d, start + t * length};
    start += length;
  }
  return best;
}

TEST(SkaterScenario, HeldPushReachesTopSpeedAndStaysCapped) {
  // 3.5 s of push on park 1's open plaza in front of the spawn point.
  SimResult r = RunSim("--scene 1 --frames 210 --trace -", "{\"frames\": 210, \"push\": true}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  ASSERT_EQ(frames.size(), 210u);
  // The skater waits at the spawn point until the ground probe first finds the ground.
  size_t start = 0;
  while (start < frames.size() && !frames[start]["grounded"].get<bool>()) ++start;
  ASSERT_LT(start, 30u) << "never stood on the ground";
  for (size_t i = start; i < frames.size(); ++i) {
    ASSERT_TRUE(frames[i]["grounded"].get<bool>()) << "frame " << i;
    EXPECT_LE(frames[i]["speed"].get<double>(), kMaxSpeed + kCapSlack) << "frame " << i;
  }
  // It takes a few kicks, not one: still slow after half a second, at the cap after three.
  EXPECT_LT(frames[30]["speed"].get<double>(), 2.0);
  for (size_t i = 180; i < frames.size(); ++i)
    EXPECT_NEAR(frames[i]["speed"].get<double>(), kMaxSpeed, kCapSlack) << "frame " << i;
  EXPECT_GT(Z(frames.back()) - Z(frames.front()), 10.0) << "the skater rolls forward (+z)";
}

struct PopCase {
  const char* name;
  std::string input;
  const char* trick;
  int points;
};
void PrintTo(const PopCase& c, std::ostream* os) { *os << c.name; }

class SkaterPop : public ::testing::TestWithParam<PopCase> {};

TEST_P(SkaterPop, LeavesTheGroundScoresTheTrickAndLands) {
  const PopCase& c = GetParam();
  SimResult r = RunSim("--scene 1 --frames 200 --trace -", c.input);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  ASSERT_EQ(frames.size(), 200u);

  const auto tricks = TrickFrames(r);
  ASSERT_EQ(tricks.size(), 1u) << r.out;
  const int popFrame = tricks[0]["frame"].get<int>();
  EXPECT_EQ(tricks[0]["trick"], c.trick);
  EXPECT_EQ(frames[popFrame - 1]["points"], 0);
  EXPECT_EQ(tricks[0]["points"], c.points);
  // The release frame itself pops: the skater is off the ground from then on.
  EXPECT_TRUE(frames[popFrame - 1]["grounded"].get<bool>());
  EXPECT_FALSE(tricks[0]["grounded"].get<bool>());

  int landFrame = -1;
  double apex = 0;
  for (int i = popFrame; i < static_cast<int>(frames.size()); ++i) {
    if (frames[i]["grounded"].get<bool>()) {
      landFrame = i;
      break;
    }
    apex = std::max(apex, Y(frames[i]));
  }
  ASSERT_GE(landFrame, 0) << "never landed";
  EXPECT_GT(apex, 0.7) << "an ollie clears a curb";
  const double airtime = (landFrame - popFrame) / 60.0;
  EXPECT_GT(airtime, 0.6);
  EXPECT_LT(airtime, 1.2);
  // Landed on the flat and rolled away, still scored once.
  for (int i = landFrame; i < static_cast<int>(frames.size()); ++i) {
    EXPECT_TRUE(frames[i]["grounded"].get<bool>()) << "bounced off at frame " << i;
    EXPECT_EQ(frames[i]["points"], c.points);
  }
  EXPECT_NEAR(Y(frames.back()), 0.0, 0.05);
  EXPECT_GT(frames.back()["speed"].get<double>(), 2.0);
  EXPECT_GT(Z(frames.back()), Z(frames[landFrame]));

  EXPECT_EQ(r.summary()["points"], c.points);
  EXPECT_EQ(r.summary()["tricks"], nlohmann::json::array({c.trick}));
}

INSTANTIATE_TEST_SUITE_P(SkaterScenario, SkaterPop,
                         ::testing::Values(PopCase{"Ollie", kPushThenPop, "Ollie", 1},
                                           // The left stick flicked left at the release picks the kickflip.
                                           PopCase{"Kickflip", kPushThenPop + "{\"frames\": 3, \"lx\": -0.6}\n",
                                                   "Kickflip", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SkaterScenario, OllieOntoARailGrindsAlongItAndHopsOffAtItsEnd) {
  SimResult r = RunSim("--scene 1 --park " + kRailPark + " --frames 300 --trace -", kPushThenPop);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  auto grinding = [&](size_t i) { return frames[i]["grinding"].get<bool>(); };
  size_t first = 0;
  while (first < frames.size() && !grinding(first)) ++first;
  ASSERT_LT(first, frames.size()) << "never grinds";
  size_t last = first;
  while (last + 1 < frames.size() && grinding(last + 1)) ++last;
  ASSERT_LT(last + 1, frames.size()) << "still grinding at the end of the run";

  // Came down onto the first segment from an ollie.
  EXPECT_FALSE(frames[first - 1]["grounded"].get<bool>());
  EXPECT_GT(Y(frames[first - 1]), Y(frames[first]));
  EXPECT_GT(Z(frames[first]), 5.0);
  EXPECT_LT(Z(frames[first]), 9.0);

  const double height = Y(frames[first]);
  EXPECT_NEAR(height, 0.35, 0.1) << "rides on the rail's top line";
  double along = -1;
  bool throughBend = false;
  for (size_t i = first; i <= last; ++i) {
    const PathPlace place = PlaceOnRail(X(frames[i]), Z(frames[i]));
    EXPECT_LT(place.distance, 0.3) << "off the rail at frame " << i;
    EXPECT_NEAR(Y(frames[i]), height, 0.01) << "frame " << i;
    // The body rides its contact offset ahead of the path, so near the end it runs past the
    // path's last point while still on the rail.
    if (place.along < kRailLength - 0.3) {
      EXPECT_GT(place.along, along) << "not moving along the rail at frame " << i;
    }
    along = place.along;
    if (X(frames[i]) > 1.0) throughBend = true;
  }
  EXPECT_TRUE(throughBend) << "the skater must follow the rail's bend, not keep his heading";
  const double toEnd = std::hypot(X(frames[last]) - 2.0, Z(frames[last]) - 13.0);
  EXPECT_LT(toEnd, 0.4) << "left the rail before its end";

  // Leaves with a hop beyond the end, lands and grinds no more.
  double hop = height;
  size_t land = last + 1;
  while (land < frames.size() && !frames[land]["grounded"].get<bool>()) hop = std::max(hop, Y(frames[land++]));
  ASSERT_LT(land, frames.size()) << "never landed after the rail";
  EXPECT_GT(hop, height + 0.1);
  for (size_t i = last + 1; i < frames.size(); ++i) ASSERT_FALSE(grinding(i)) << "frame " << i;
  EXPECT_GT(Z(frames[land]), 13.0);
  EXPECT_GT(X(frames[land]), 2.0);
  EXPECT_EQ(r.summary()["grinds"], 1);
  EXPECT_EQ(r.summary()["tricks"], nlohmann::json::array({"Ollie"}));
}

}  // namespace
