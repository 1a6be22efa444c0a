// Whole rides through the headless simulation: transitions up and back, and the game clock
// under long frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SimRunner.h"

namespace {

const std::string kParks = std::string(PLANKRUNNER_SOURCE_DIR) + "/tests/scenario/parks/";
// Park 1's quarter pipe (2.6 m radius, 1.8 m high) with its foot at z = 6, the spawn 15 m before it.
const std::string kQuarterPipePark = kParks + "quarterpipe.json";
constexpr double kPipeFoot = 6.0;
constexpr double kGravity = 9.81;

struct PipeRun {
  const char* name;
  int pushFrames;  // pushing from the spawn point, then rolling in
  double minSpeedIn;
};

class QuarterPipeRide : public testing::TestWithParam<PipeRun> {};

// Up the transition and back down riding fakie, wheels on the surface all the way: only rolling
// friction and drag take speed, so the skater climbs most of the height his speed allows and
// comes back out nearly as fast as he went in.
TEST_P(QuarterPipeRide, UpAndBackDownFakieOnItsWheels) {
  const PipeRun& run = GetParam();
  SimResult r = RunSim("--scene 1 --park " + kQuarterPipePark + " --frames 600 --trace -",
                       "{\"frames\": " + std::to_string(run.pushFrames) + ", \"push\": true}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  size_t in = 0;
  while (in < frames.size() && Z(frames[in]) < kPipeFoot) ++in;
  ASSERT_LT(in, frames.size()) << "never reached the quarter pipe";
  const double speedIn = Speed(frames[in]);
  EXPECT_GT(speedIn, run.minSpeedIn);

  size_t top = in;
  for (size_t i = in; i < frames.size(); ++i)
    if (Y(frames[i]) > Y(frames[top])) top = i;
  size_t out = top;
  while (out < frames.size() && Z(frames[out]) >= kPipeFoot) ++out;
  ASSERT_LT(out, frames.size()) << "never came back down";

  const double reachable = std::min(speedIn * speedIn / (2 * kGravity), 1.8);
  EXPECT_GT(Y(frames[top]), 0.8 * reachable) << "peaked at " << Y(frames[top]) << " m";
  for (size_t i = in; i <= out; ++i) {
    EXPECT_TRUE(frames[i]["grounded"].get<bool>()) << "left the surface at frame " << i;
    EXPECT_LT(std::fabs(X(frames[i])), 0.5) << "slid sideways at frame " << i;
  }
  EXPECT_TRUE(frames[out]["fakie"].get<bool>()) << "comes back down riding backwards";
  EXPECT_GT(Speed(frames[out]), 0.8 * speedIn) << "in at " << speedIn << " m/s, out at " << Speed(frames[out]);
  EXPECT_LT(Z(frames.back()), kPipeFoot - 3) << "rolls away from the ramp";
  EXPECT_EQ(r.summary()["bails"], 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, QuarterPipeRide,
                         testing::Values(PipeRun{"About3mps", 100, 2.7}, PipeRun{"About6mps", 165, 5.8}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FrameTime {
  const char* name;
  double dt;
};

class LongFrames : public testing::TestWithParam<FrameTime> {};

// The same push and ollie at 60 frames a second and with frames far longer than the physics
// step cap: the ollie lasts as long on the game clock, the skater lands and rolls on.
TEST_P(LongFrames, OllieKeepsItsTimingOnTheGameClock) {
  const double dt = GetParam().dt;
  const double cappedFrame = std::min(dt, 8 * 0.02);  // game time a frame advances at most
  auto framesFor = [&](double seconds) { return std::max(1, static_cast<int>(std::lround(seconds / cappedFrame))); };
  const std::string input = "{\"frames\": " + std::to_string(framesFor(1.6)) + ", \"push\": true}\n" +
                            "{\"frames\": " + std::to_string(framesFor(0.16)) + ", \"ry\": -1}\n";
  const int total = framesFor(4.0);
  SimResult r =
      RunSim("--scene 1 --frames " + std::to_string(total) + " --dt " + std::to_string(dt) + " --trace -", input);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  ASSERT_EQ(frames.size(), static_cast<size_t>(total));
  EXPECT_NEAR(r.summary()["time"].get<double>(), total * cappedFrame, 0.03) << "the clock follows the capped steps";

  size_t pop = 0;
  while (pop < frames.size() && frames[pop]["trick"].is_null()) ++pop;
  ASSERT_LT(pop, frames.size()) << "no ollie";
  EXPECT_EQ(frames[pop]["trick"], "Ollie");
  size_t land = pop;
  while (land < frames.size() && !frames[land]["grounded"].get<bool>()) ++land;
  ASSERT_LT(land, frames.size()) << "never grounded again after the pop";
  const double airtime = frames[land]["time"].get<double>() - frames[pop]["time"].get<double>();
  EXPECT_GT(airtime, 0.7);
  EXPECT_LT(airtime, 1.1);
  for (size_t i = land; i < frames.size(); ++i) EXPECT_TRUE(frames[i]["grounded"].get<bool>()) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, LongFrames,
                         testing::Values(FrameTime{"SixtyPerSecond", 1.0 / 60}, FrameTime{"QuarterSecond", 0.25},
                                         FrameTime{"OneSecond", 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Riding off the edge of an open platform: whoever falls below the level comes back at the
// spawn point, counted as a bail, and rides on.
TEST(Bail, FallingOffTheLevelRespawnsAtTheSpawnPoint) {
  SimResult r = RunSim("--scene 1 --park " + kParks + "ledge-drop.json --frames 420 --trace -",
                       "{\"frames\": 120, \"push\": true}\n{\"frames\": 200}\n{\"frames\": 60, \"push\": true}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  size_t back = 1;
  while (back < frames.size() && !(Z(frames[back]) < Z(frames[back - 1]) - 5)) ++back;
  ASSERT_LT(back, frames.size()) << "never came back";
  double lowest = 10;
  for (size_t i = 0; i < back; ++i) lowest = std::min(lowest, Y(frames[i]));
  EXPECT_LT(lowest, -4) << "fell off the platform first";
  EXPECT_GT(lowest, -8) << "and was caught soon below it";
  EXPECT_NEAR(Z(frames[back]), -4, 0.1);
  EXPECT_NEAR(Y(frames[back]), 1.05, 0.1);
  EXPECT_EQ(r.summary()["bails"], 1);
  EXPECT_GT(Z(frames.back()), Z(frames[back]) + 1) << "rides on after the respawn";
  EXPECT_TRUE(frames.back()["grounded"].get<bool>());
}

// The ground's edges are walled in, unseen: full speed at the edge of a 12 m yard, and an
// ollie there, keep the skater inside it.
TEST(Bail, TheGroundsEdgeHoldsTheSkaterIn) {
  SimResult r =
      RunSim("--scene 1 --park " + kParks + "small-yard.json --frames 400 --trace -",
             "{\"frames\": 120, \"push\": true}\n{\"frames\": 10, \"ry\": -1}\n{\"frames\": 200, \"push\": true}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& f : Frames(r)) {
    EXPECT_LT(std::fabs(X(f)), 6.1) << "frame " << f["frame"];
    EXPECT_LT(std::fabs(Z(f)), 6.1) << "frame " << f["frame"];
    EXPECT_GT(Y(f), -0.5) << "frame " << f["frame"];
  }
  EXPECT_EQ(r.summary()["bails"], 0);
}

// A 180 in the air: held right turn through the ollie, the skater lands facing back the way
// he came and rolls on riding fakie.
TEST(Fakie, LandingAfterAHalfTurnInTheAirRidesFakie) {
  // 36 physics steps of 5 degrees: 0.72 s of held turn, started with the pop.
  SimResult r =
      RunSim("--scene 1 --frames 260 --trace -",
             "{\"frames\": 90, \"push\": true}\n{\"frames\": 10, \"ry\": -1}\n{\"frames\": 43, \"right\": true}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  size_t pop = 0;
  while (pop < frames.size() && frames[pop]["trick"].is_null()) ++pop;
  ASSERT_LT(pop, frames.size());
  EXPECT_FALSE(frames[pop - 1]["fakie"].get<bool>());
  size_t land = pop;
  while (land < frames.size() && !frames[land]["grounded"].get<bool>()) ++land;
  ASSERT_LT(land + 60, frames.size()) << "never landed";
  for (size_t i = land; i < land + 60; ++i) {
    EXPECT_TRUE(frames[i]["fakie"].get<bool>()) << "frame " << i;
    EXPECT_NEAR(frames[i]["yaw"].get<double>(), 180, 15) << "frame " << i;
    EXPECT_GT(Z(frames[i + 6]), Z(frames[i])) << "still rolling the old way, backwards, at frame " << i;
  }
  EXPECT_GT(Speed(frames[land + 60]), 2);
  EXPECT_EQ(r.summary()["bails"], 0);
}

struct RailSpacing {
  const char* name;
  const char* park;
};

class KinkedRail : public testing::TestWithParam<RailSpacing> {};

// The fixture's rail runs 4 m straight ahead, then bends 26.6 degrees to the right for 4.5 m,
// its points 6 cm or 50 cm apart. The grind runs at the clamped entry speed whatever the
// spacing, without jumps at the points, and the skater faces along each part of the rail.
TEST_P(KinkedRail, GrindsAtTheClampedSpeedFacingAlongTheRail) {
  SimResult r = RunSim("--scene 1 --park " + kParks + GetParam().park + " --frames 300 --trace -",
                       "{\"frames\": 90, \"push\": true}\n{\"frames\": 10, \"ry\": -1}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  const auto [first, last] = FirstGrind(frames);
  ASSERT_LT(first, frames.size()) << "never grinds";
  ASSERT_GT(last, first + 30);

  const double railSpeed = Speed(frames[first]);  // the follower's speed: entry speed clamped
  EXPECT_GT(railSpeed, 3);
  EXPECT_LE(railSpeed, 6.5);
  const double bendYaw = std::atan2(2.0, 4.0) * 180 / M_PI;
  for (size_t i = first + 1; i <= last; ++i) {
    const double dt = frames[i]["time"].get<double>() - frames[i - 1]["time"].get<double>();
    const double moved = std::hypot(X(frames[i]) - X(frames[i - 1]), Z(frames[i]) - Z(frames[i - 1]));
    EXPECT_NEAR(moved / dt, railSpeed, 0.03 * railSpeed) << "frame " << i;
    const double yaw = frames[i]["yaw"].get<double>();
    const double heading = std::fmod(yaw + 540, 360) - 180;  // -180..180
    if (Z(frames[i]) < 8.5) {
      EXPECT_NEAR(heading, 0, 3) << "frame " << i;
    }
    if (Z(frames[i]) > 9.8) {
      EXPECT_NEAR(heading, bendYaw, 3) << "frame " << i;
    }
  }
  EXPECT_EQ(r.summary()["grinds"], 1);
}

INSTANTIATE_TEST_SUITE_P(Spacings, KinkedRail,
                         testing::Values(RailSpacing{"PointsSixCentimetresApart", "rail-fine.json"},
                                         RailSpacing{"PointsHalfAMetreApart", "rail-coarse.json"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RespawnCase {
  const char* name;
  int frame;  // the one frame the button is down
};

class OneFrameRespawn : public testing::TestWithParam<RespawnCase> {};

// One frame of "Respawn", in a frame with a physics step or without one (at 60 frames a second
// every sixth frame runs none), on the ground or in the middle of a grind: the skater stands at
// the spawn point at rest, with no launch from the rail he left.
TEST_P(OneFrameRespawn, PutsTheSkaterAtRestAtTheSpawnPoint) {
  const RespawnCase& c = GetParam();
  const std::string press = "{\"frames\": 1, \"buttons\": [\"Respawn\"]}\n";
  const std::string input = c.frame < 90
                                ? "{\"frames\": " + std::to_string(c.frame) + ", \"push\": true}\n" + press
                                : "{\"frames\": 90, \"push\": true}\n{\"frames\": 10, \"ry\": -1}\n{\"frames\": " +
                                      std::to_string(c.frame - 100) + "}\n" + press;
  SimResult r =
      RunSim("--scene 1 --park " + kParks + "rail.json --frames " + std::to_string(c.frame + 60) + " --trace -", input);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  if (c.frame > 100) {
    ASSERT_TRUE(frames[c.frame - 1]["grinding"].get<bool>()) << "the press must come mid-grind";
  }
  EXPECT_GT(std::hypot(X(frames[c.frame - 1]), Z(frames[c.frame - 1])), 1) << "the skater had left the spawn point";
  for (size_t i = c.frame + 1; i < frames.size(); ++i) {
    EXPECT_LT(std::hypot(X(frames[i]), Z(frames[i])), 0.05) << "frame " << i;
    // The spawn point stands 5 cm above the ground: the skater only settles down from it.
    EXPECT_LT(Y(frames[i]), 0.06) << "lifted off at frame " << i;
    EXPECT_FALSE(frames[i]["grinding"].get<bool>()) << "frame " << i;
  }
  EXPECT_LT(Speed(frames.back()), 0.1) << "at rest";
}

INSTANTIATE_TEST_SUITE_P(Presses, OneFrameRespawn,
                         testing::Values(RespawnCase{"OnTheGround", 61},
                                         RespawnCase{"OnTheGroundInAFrameWithoutAStep", 60},
                                         RespawnCase{"MidGrind", 151},
                                         RespawnCase{"MidGrindInAFrameWithoutAStep", 150}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
