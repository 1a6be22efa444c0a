// Transitions, coping, handrails and the camera, ridden through the headless simulation as a
// player rides them: straight up a coped wall and over, a pop on a quarter pipe's wall, an
// ollie onto a handrail from straight behind it, and standing with the back to a wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SimRunner.h"

namespace {

const std::string kParks = std::string(PLANKRUNNER_SOURCE_DIR) + "/tests/scenario/parks/";
// A 2.2 m radius quarter pipe, 1.4 m high with coping along its lip, its foot at z = 6 and its
// lip at z = 8.05; the spawn 15 m before it.
const std::string kCopingPark = kParks + "coping.json";
constexpr double kFootZ = 6, kLipZ = 8.05;
constexpr double kFrame = 1.0 / 60;

std::string Script(int pushFrames, int coastFrames, int popFrames = 0) {
  std::string s = "{\"frames\": " + std::to_string(pushFrames) + ", \"push\": true}\n";
  if (coastFrames > 0) s += "{\"frames\": " + std::to_string(coastFrames) + "}\n";
  if (popFrames > 0) s += "{\"frames\": " + std::to_string(popFrames) + ", \"ry\": -1}\n";
  return s;
}

class CopingStraightUp : public testing::TestWithParam<int> {};

// Riding straight up the wall to the lip and over it: the board crosses the coping going up
// (and coming back down) and never takes it.
TEST_P(CopingStraightUp, UpAndOverTheLipNeverGrabsTheCoping) {
  SimResult r = RunSim("--scene 1 --park " + kCopingPark + " --frames 420 --trace -", Script(GetParam(), 0));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  double top = 0;
  for (const auto& f : frames) {
    EXPECT_FALSE(f["grinding"].get<bool>()) << "took the coping at frame " << f["frame"];
    EXPECT_LT(std::fabs(X(f)), 0.5) << "carried sideways at frame " << f["frame"];
    top = std::max(top, Y(f));
  }
  EXPECT_GT(top, 1.3) << "up to the coping";
  EXPECT_EQ(r.summary()["grinds"], 0);
  EXPECT_EQ(r.summary()["bails"], 0);
}

// Pushing this many frames reaches about 5.4 and 6 m/s at the wall's foot: up to the lip, and
// over it onto the deck.
INSTANTIATE_TEST_SUITE_P(Speeds, CopingStraightUp, testing::Values(140, 165));

class QuarterPipeWallPop : public testing::TestWithParam<int> {};

// A pop while riding up the wall is an air: up and off the wall a little, back down into the
// ramp (never flung out across the flat, nor over the lip onto the deck), with no bail.
TEST_P(QuarterPipeWallPop, GoesUpAndComesBackDownIntoTheRamp) {
  const int coast = GetParam();
  SimResult r = RunSim("--scene 1 --park " + kCopingPark + " --frames 600 --trace -", Script(150, coast, 8));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  const size_t pop = 150 + coast + 8;  // the stick comes back: the pop
  ASSERT_GT(Y(frames[pop]), 0.5) << "pops on the wall";
  ASSERT_LT(Y(frames[pop]), 1.3) << "below the lip";
  // Off the wall a little, as a wall ollie, not thrown out across the flat.
  const double away = (Z(frames[pop]) - Z(frames[pop + 6])) / (6 * kFrame);
  EXPECT_LT(away, 2.5) << "m/s away from the wall";
  for (const auto& f : frames) {
    EXPECT_LT(Z(f), kLipZ) << "onto the deck at frame " << f["frame"];
    EXPECT_FALSE(f["grinding"].get<bool>()) << "took the coping at frame " << f["frame"];
  }
  size_t top = pop;
  for (size_t i = pop; i < frames.size(); ++i)
    if (Y(frames[i]) > Y(frames[top])) top = i;
  EXPECT_GT(Y(frames[top]), Y(frames[pop]) + 0.5) << "up";
  EXPECT_LT(Y(frames.back()), Y(frames[pop])) << "and back down into the ramp";
  EXPECT_EQ(r.summary()["bails"], 0);
}

// Coasting this many frames after a 150-frame push pops at 0.65, 0.97, 1.25 m up the wall.
INSTANTIATE_TEST_SUITE_P(Heights, QuarterPipeWallPop, testing::Values(78, 84, 90));

class HandrailHeadOn : public testing::TestWithParam<int> {};

// From the platform, straight along the handrail: an ollie onto its top end grinds it down the
// stairs with the trucks on the rail (the body 3.4 cm under the path: 2 cm to the rail's top
// and 1.4 cm from the wheels' bottom to the hangers), and he rides away.
TEST_P(HandrailHeadOn, OllieOntoItsTopEndGrindsItDownTheStairs) {
  const int coast = GetParam();
  SimResult r = RunSim("--scene 1 --park " + kParks + "handrail.json --frames 360 --trace -", Script(60, coast, 8));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  const auto [first, last] = FirstGrind(frames);
  ASSERT_LT(first, frames.size()) << "never grinds";
  for (size_t i = first; i <= last; ++i) {
    // The path's height under the body: 1.7 m to z = 4, then down to 0.8 m at z = 1.7; the
    // board spans its kinks for a moment.
    const double z = Z(frames[i]);
    if (std::fabs(z - 4) < 0.3 || std::fabs(z - 1.7) < 0.3) continue;
    const double path = z >= 4 ? 1.7 : z <= 1.7 ? 0.8 : 0.8 + 0.9 * (z - 1.7) / 2.3;
    EXPECT_NEAR(Y(frames[i]), path - 0.034, 0.02) << "frame " << i << " at z " << z;
    EXPECT_NEAR(X(frames[i]), 0, 0.15) << "frame " << i;
  }
  EXPECT_LT(Z(frames[last]), 1.0) << "down to the rail's end";
  EXPECT_EQ(r.summary()["grinds"], 1);
  EXPECT_EQ(r.summary()["bails"], 0);
}

// Popping 1.7 to 1.1 m before the rail's end: on main the first bails off it and the others
// ride it from 1.5 cm inside to 5 cm above it.
INSTANTIATE_TEST_SUITE_P(Timings, HandrailHeadOn, testing::Values(44, 49, 54, 59, 64));

// Standing with his back 0.4 m from a wall, the camera cannot sit behind him: it rises over the
// wall and looks down at him from a sensible distance, never closing in on his chest.
TEST(CameraNearAWall, BackToTheWallTheCameraStaysASensibleDistanceFromTheRider) {
  SimResult r = RunSim("--scene 1 --park " + kParks + "wall-behind.json --frames 120 --trace -");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& f : Frames(r)) {
    ASSERT_TRUE(f["camera"].is_object());
    const auto& c = f["camera"]["pos"];
    const double dx = c[0].get<double>() - X(f), dy = c[1].get<double>() - (Y(f) + 1.1), dz = c[2].get<double>() - Z(f);
    EXPECT_GT(std::sqrt(dx * dx + dy * dy + dz * dz), 1.5) << "frame " << f["frame"];
    // Not inside the wall (z -1.4 to -0.8, 1.2 m high).
    EXPECT_FALSE(c[2].get<double>() < -0.8 && c[2].get<double>() > -1.4 && c[1].get<double>() < 1.2)
        << "frame " << f["frame"];
  }
}

}  // namespace
