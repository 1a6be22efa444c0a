// A newcomer's first line in each of the shipped parks, ridden through the headless simulation
// with scripted sticks and buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SimRunner.h"

namespace {

TEST(ParkLines, TransitionParkRollsIntoTheBowlUpItsWallAndBack) {
  // Straight ahead of the spawn point: the bowl's open side, its floor from z 5.75 to 10.25,
  // then the wall curving up to 1.4 m.
  SimResult r = RunSim("--scene 2 --frames 600 --trace -", "{\"frames\": 120, \"push\": true}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  ASSERT_EQ(frames.size(), 600u);
  size_t top = 0;
  for (size_t i = 0; i < frames.size(); ++i)
    if (Y(frames[i]) > Y(frames[top])) top = i;
  EXPECT_GT(Y(frames[top]), 0.6) << "rides well up the wall";
  EXPECT_LT(Y(frames[top]), 1.4) << "and not over the lip";
  EXPECT_GT(Z(frames[top]), 10.25);
  // Rolled up, stopped and came back down the wall the way he went up.
  for (size_t i = 30; i < frames.size(); ++i) EXPECT_TRUE(frames[i]["grounded"].get<bool>()) << "frame " << i;
  EXPECT_NEAR(Y(frames.back()), 0.0, 0.05);
  EXPECT_LT(Z(frames.back()), Z(frames[top]) - 4) << "back out across the floor";
  EXPECT_GT(frames.back()["speed"].get<double>(), 2.0);
}

TEST(ParkLines, StreetSpotOllieOntoTheHubbaGrindsItDownBesideTheStairs) {
  // From the upper plaza towards the stair set: push, coast, pop just before the edge.
  SimResult r = RunSim("--scene 3 --frames 360 --trace -",
                       "{\"frames\": 90, \"push\": true}\n{\"frames\": 85}\n{\"frames\": 10, \"ry\": -1}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = Frames(r);
  auto grinding = [&](size_t i) { return frames[i]["grinding"].get<bool>(); };
  size_t first = 0;
  while (first < frames.size() && !grinding(first)) ++first;
  ASSERT_LT(first, frames.size()) << "never grinds";
  size_t last = first;
  while (last + 1 < frames.size() && grinding(last + 1)) ++last;
  // Along the hubba (z 10 down to 7.6, top 1.35 down to 0.45), going down all the way.
  EXPECT_LE(Z(frames[first]), 10.1);
  EXPECT_GT(Y(frames[first]), 0.9);
  for (size_t i = first + 1; i <= last; ++i) {
    EXPECT_LT(Z(frames[i]), Z(frames[i - 1])) << "frame " << i;
    EXPECT_LT(Y(frames[i]), Y(frames[i - 1]) + 1e-3) << "frame " << i;
    EXPECT_NEAR(frames[i]["pos"][0].get<double>(), 2.45, 0.3) << "frame " << i;
  }
  EXPECT_LT(Z(frames[last]), 8.0) << "down to the hubba's foot";
  // Off the end, down onto the street and rolling on.
  size_t land = last + 1;
  while (land < frames.size() && !frames[land]["grounded"].get<bool>()) ++land;
  ASSERT_LT(land, frames.size()) << "never landed";
  EXPECT_NEAR(Y(frames[land + 10]), 0.0, 0.05);
  EXPECT_LT(Z(frames[land]), 7.6);
  EXPECT_GT(frames.back()["speed"].get<double>(), 2.0);
  EXPECT_EQ(r.summary()["grinds"], 1);
}

}  // namespace
