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

double X(const nlohmann::json& l) { return l["pos"][0].get<double>(); }
double Y(const nlohmann::json& l) { return l["pos"][1].get<double>(); }
double Z(const nlohmann::json& l) { return l["pos"][2].get<double>(); }
double Speed(const nlohmann::json& l) { return l["speed"].get<double>(); }

std::vector<nlohmann::json> Frames(const SimResult& r) {
  return {r.lines.begin(), r.lines.end() - (r.lines.empty() ? 0 : 1)};
}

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
  SimResult r = RunSim("--scene 1 --frames " + std::to_string(total) + " --dt " + std::to_string(dt) + " --trace -", input);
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

}  // namespace
