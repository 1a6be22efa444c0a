// Naming what the pop tricks' table does not: spins by the yaw turned in the air, grinds and
// slides by how the board sits on the rail, grabs by stick and side, and manual balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/DeviceInput.h"
#include "grind/GrindNamer.h"
#include "skater/GrabTracker.h"
#include "skater/ManualBalance.h"
#include "skater/SpinCounter.h"

using engine::Vec3;

namespace {

struct SpinCase {
  float degrees;  // signed, positive clockwise from above
  bool goofy;
  const char* trick;
  const char* name;
  int spinPoints;
};

const SpinCase kSpins[] = {
    {0, false, "Kickflip", "Kickflip", 0},
    {134, false, "Ollie", "Ollie", 0},  // short of the half turn's leniency
    {-135, false, "Ollie", "Frontside 180", 10},
    {135, false, "Ollie", "Backside 180", 10},
    {135, true, "Ollie", "Frontside 180", 10},  // goofy turns the other way round
    {-360, false, "Kickflip", "Frontside 360 Kickflip", 30},
    {330, false, "Kickflip", "Backside 360 Kickflip", 30},
    {-540, false, "Heelflip", "Frontside 540 Heelflip", 60},
    {180, false, "", "Backside 180", 10},  // a pop without a trick, or a roll off a lip
    {-180, false, "Nollie", "Nollie Frontside 180", 10},
    {180, false, "NollieKickflip", "Nollie Backside 180 Kickflip", 10},
    {-720, false, "TreFlip", "Frontside 720 TreFlip", 100},
};

TEST(SpinCounter, NamesAndScoresTheTurn) {
  for (const SpinCase& c : kSpins) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SpinCounter::TrickName(c.trick, c.degrees, c.goofy), c.name);
    EXPECT_EQ(SpinCounter::Points(c.degrees), c.spinPoints);
  }
}

TEST(SpinCounter, CountsTheTurnAcrossTheHeadingsWrap) {
  SpinCounter spin;
  spin.Start(350);
  for (float yaw : {10.0f, 40.0f, 100.0f, 170.0f, 250.0f, 330.0f, 20.0f}) spin.Track(yaw);
  EXPECT_NEAR(spin.Turned(), 390, 1e-3);
  spin.Start(20);
  for (float yaw : {0.0f, 300.0f, 200.0f}) spin.Track(yaw);
  EXPECT_NEAR(spin.Turned(), -180, 1e-3);
  EXPECT_EQ(SpinCounter::Label(spin.Turned(), false), "Frontside 180");
}

struct GrindCase {
  const char* name;
  float boardYaw;      // degrees from the rail (the rail runs along +z)
  float contactAlong;  // where the rail crosses the board: +1 front truck, -1 back truck
  Vec3 approach;
  int tip;
};

GrindPose Pose(const GrindCase& c) {
  GrindPose p;
  p.railDirection = {0, 0, 1};
  const float r = c.boardYaw * engine::kDeg2Rad;
  p.boardForward = {std::sin(r), 0, std::cos(r)};
  const Vec3 centre{0.3f, 0.1f, 4};
  p.frontTruck = centre + p.boardForward * 0.2f;
  p.backTruck = centre - p.boardForward * 0.2f;
  // The rail point under the skater: on the rail (x = 0) where the board's axis meets it, then
  // moved along the board to the asked place.
  p.contact = centre + p.boardForward * (0.2f * c.contactAlong) + Vec3{0, -0.1f, 0};
  p.approach = c.approach;
  p.tip = c.tip;
  return p;
}

const GrindCase kGrinds[] = {
    {"50-50", 0, 0, {0, 0, 3}, 0},
    {"50-50", 180, 0, {0, 0, 3}, 0},  // riding the rail fakie
    {"50-50", 24, 0.3f, {0.5f, 0, 3}, 0},
    {"5-0", 5, 0, {0, 0, 3}, 1},
    {"Nosegrind", -5, 0, {0, 0, 3}, -1},
    {"Crooked", 40, 0.6f, {1, 0, 3}, 0},
    {"Crooked", 140, 0.2f, {1, 0, 3}, 0},
    {"Feeble", 40, -0.6f, {1, 0, 3}, 0},
    {"Noseslide", 90, 0.7f, {1, 0, 3}, 0},
    {"Tailslide", 90, -0.7f, {1, 0, 3}, 0},
    {"Tailslide", 70, -0.9f, {-1, 0, 3}, 1},  // across the rail the tip does not count
    // Across, the rail between the trucks: the nose points the way he moved across (the front
    // truck went over) for a boardslide, the other way for a lipslide.
    {"Boardslide", 90, 0, {1, 0, 3}, 0},
    {"Boardslide", 270, 0.2f, {-1, 0, 3}, 0},
    {"Lipslide", 90, 0, {-1, 0, 3}, 0},
    {"Lipslide", -90, -0.4f, {1, 0, 3}, 0},
};

TEST(GrindNamer, NamesTheGrindFromTheBoardOnTheRail) {
  for (const GrindCase& c : kGrinds) {
    SCOPED_TRACE(std::string(c.name) + " yaw " + std::to_string(c.boardYaw));
    EXPECT_STREQ(GrindNamer::Name(Pose(c)), c.name);
  }
  EXPECT_EQ(GrindNamer::PointsPerSecond("50-50"), 10);
  EXPECT_EQ(GrindNamer::PointsPerSecond("Crooked"), 20);
}

TEST(GrabTracker, EachStickAndSideGrabsAfterAMoment) {
  struct Case {
    float lx, rx;
    const char* grab;
  } cases[] = {{0, 0.8f, "Indy"}, {0, -0.8f, "Tail grab"}, {-0.8f, 0, "Melon"}, {0.8f, 0, "Nose grab"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grab);
    GrabTracker g;
    g.TakeOff();
    EXPECT_FALSE(g.Track(0, 0, 0, 0, 0.02f));
    for (int i = 0; i < 4; ++i) g.Track(c.lx, 0, c.rx, 0, 0.02f);
    EXPECT_FALSE(g.Holding()) << "not before the grab's moment";
    for (int i = 0; i < 20; ++i) g.Track(c.lx, 0, c.rx, 0, 0.02f);
    ASSERT_TRUE(g.Holding());
    EXPECT_EQ(g.Name(), c.grab);
    EXPECT_NEAR(g.Seconds(), 0.48f, 1e-3);
    EXPECT_TRUE(g.Track(0, 0, 0, 0, 0.02f)) << "letting go ends the grab";
    EXPECT_EQ(g.LastName(), c.grab);
    EXPECT_FALSE(g.Holding());
  }
  EXPECT_EQ(GrabTracker::Points("Indy", 0.5f), 5 + 7);
  EXPECT_EQ(GrabTracker::Points("Tail grab", 1.0f), 6 + 15);
}

TEST(GrabTracker, TheFlickStillHeldAtTakeOffDoesNotGrab) {
  GrabTracker g;
  g.TakeOff();
  for (int i = 0; i < 50; ++i) g.Track(-0.9f, 0, 0, 0, 0.02f);  // a kickflip's flick, held
  EXPECT_FALSE(g.Holding());
  g.Track(0, 0, 0, 0, 0.02f);  // back near the centre, then out again: now it grabs
  for (int i = 0; i < 10; ++i) g.Track(-0.9f, 0, 0, 0, 0.02f);
  EXPECT_EQ(g.Name(), "Melon");
  // A stick pushed up or down as much as sideways is no grab.
  g.TakeOff();
  for (int i = 0; i < 20; ++i) g.Track(0, 0, 0.7f, -0.7f, 0.02f);
  EXPECT_FALSE(g.Holding());
}

// Manual balance, one frame at a time (50 a second) with the back stick at `ry`.
struct ManualRun {
  ManualBalance m;
  ManualBalance::Change Step(float ry, float ly = 0, float speed = 4, bool ground = true) {
    return m.Track(ground, speed, ly, ry, 0.02f);
  }
};

TEST(ManualBalance, AStickHeldPartWayTipsTheBoardUpAfterAMoment) {
  ManualRun r;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(r.Step(-0.5f), ManualBalance::Change::None);
  EXPECT_EQ(r.Step(-0.5f), ManualBalance::Change::Started);
  EXPECT_EQ(r.m.Name(), "Manual");
  EXPECT_GT(r.m.TiltDegrees(), 0);
  EXPECT_EQ(r.Step(-0.5f), ManualBalance::Change::None);
  EXPECT_EQ(r.Step(0), ManualBalance::Change::Ended) << "letting go ends it cleanly";
  EXPECT_NEAR(r.m.LastSeconds(), 0.02f, 1e-4);

  // The front stick pushed up part-way: a nose manual, the tail up.
  ManualRun n;
  for (int i = 0; i < 13; ++i) n.Step(0, 0.45f);
  EXPECT_EQ(n.m.Name(), "Nose manual");
  EXPECT_LT(n.m.TiltDegrees(), 0);
}

TEST(ManualBalance, TheKeyboardPlaysItWithShiftHeld) {
  // Down alone pulls the back stick all the way (an ollie's pull), never into the band; with
  // Shift the same key holds it part-way, and W with Shift is a nose manual.
  const float fullDown = engine::DeviceInput::KeyStick(true, false, false);
  const float lightDown = engine::DeviceInput::KeyStick(true, false, true);
  const float lightUp = engine::DeviceInput::KeyStick(false, true, true);
  ManualRun full, light, nose;
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(full.Step(fullDown), ManualBalance::Change::None);
    light.Step(lightDown);
    nose.Step(0, lightUp);
  }
  EXPECT_EQ(light.m.Name(), "Manual");
  EXPECT_EQ(nose.m.Name(), "Nose manual");
  EXPECT_EQ(engine::DeviceInput::KeyStick(true, true, true), 0) << "both keys cancel";
}

TEST(ManualBalance, NoManualWhereAPopIsLoadedOrNothingRolls) {
  // An ollie's pull passes through the band in a few frames and goes on past it.
  ManualRun pull;
  for (float ry :
       {-0.2f, -0.4f, -0.6f, -0.8f, -0.9f, -0.9f, -0.9f, -0.9f, -0.9f, -0.9f, -0.9f, -0.9f, -0.9f, -0.9f, 0.0f})
    EXPECT_EQ(pull.Step(ry), ManualBalance::Change::None);
  // Standing still, in the air, or with the other stick loading the nollie.
  ManualRun still, air, both;
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(still.Step(-0.5f, 0, 0.2f), ManualBalance::Change::None);
    EXPECT_EQ(air.Step(-0.5f, 0, 4, false), ManualBalance::Change::None);
    EXPECT_EQ(both.Step(-0.5f, 0.5f), ManualBalance::Change::None);
  }
}

TEST(ManualBalance, UnsteeredItFallsSteeredItLastsUntilTooLong) {
  ManualRun idle;
  for (int i = 0; i < 13; ++i) idle.Step(-0.475f);
  ASSERT_TRUE(idle.m.Active());
  int frames = 0;
  ManualBalance::Change c = ManualBalance::Change::None;
  while (c == ManualBalance::Change::None && frames < 2000) c = idle.Step(-0.475f), ++frames;
  EXPECT_EQ(c, ManualBalance::Change::Fell);
  EXPECT_LT(frames, 5 * 50) << "held still at the band's middle the drift topples it within seconds";

  // A rider who steers against the balance (deeper when it drops, shallower when it tips up)
  // holds it to the longest manual.
  ManualRun held;
  for (int i = 0; i < 13; ++i) held.Step(-0.475f);
  frames = 0;
  c = ManualBalance::Change::None;
  while (c == ManualBalance::Change::None && frames < 2000) {
    const float depth = 0.475f - 0.225f * std::clamp(held.m.Balance() * 4, -1.0f, 1.0f);
    c = held.Step(-depth);
    ++frames;
  }
  EXPECT_EQ(c, ManualBalance::Change::Fell);
  EXPECT_NEAR(frames * 0.02f, ManualBalance::kLongest, 0.05f);
  EXPECT_EQ(ManualBalance::Points(2.5f), 2 + 30);
}

}  // namespace
