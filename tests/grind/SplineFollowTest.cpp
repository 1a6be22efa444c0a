#include "grind/SplineFollow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "GrindTestScene.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/graphics/ParticleBurst.h"

using engine::Quat;
using engine::Vec3;

namespace {

// Fraction of the first segment at which the follower took up the grind.
float EntryFraction(const GrindTestScene& s) { return (s.Now() - s.follower->timeStarted) / s.follower->duration; }

TEST(GrindEntry, DirectionAndFractionFollowTheHorizontalVelocity) {
  struct Case {
    const char* name;
    Vec3 velocity;
    bool forward;
    bool popped;  // more across the rail than along it: only out of a pop
  };
  // Rail from x = -2 to x = 2; the skater's box front face sits 2.45 m from point 0.
  const float along = 2.45f - Spline::kSweepRadius;
  const Case cases[] = {
      {"with the point order", {3, 0, 0}, true, false},
      {"against the point order", {-3, 0, 0}, false, false},
      {"slanted against the order", {-1, 0, 3}, false, true},
      {"slanted with the order", {1, 0, 3}, true, true},
      {"exactly across", {0, 0, 3}, true, true},
      {"no horizontal motion", {0, -3, 0}, true, true},
      {"with the order while falling: the height takes no part", {3, -2, 0}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GrindTestScene s;
    s.skater->poppedSinceLanding = c.popped;
    // A gesture under way when the rail takes the skater is dropped, and the entry is sampled.
    s.skater->RegularFirst = true;
    s.skater->R_minYAxis = -0.5f;
    const int frames = s.replay->frameCount();
    s.TouchWith(c.velocity);
    ASSERT_TRUE(s.follower->follow);
    EXPECT_FALSE(s.skater->RegularFirst);
    EXPECT_EQ(s.skater->R_minYAxis, 0);
    ASSERT_GT(s.replay->frameCount(), frames);
    EXPECT_TRUE(s.replay->isgrinding.back());
    EXPECT_TRUE(s.skater->IsGrinding);
    EXPECT_EQ(s.follower->Forward, c.forward);
    EXPECT_EQ(s.follower->currentPoint, c.forward ? 0 : 1);
    EXPECT_EQ(s.follower->nextPoint, c.forward ? 1 : -1);
    EXPECT_NEAR(EntryFraction(s), c.forward ? along / 4 : 1 - along / 4, 0.01f);
    EXPECT_FLOAT_EQ(s.follower->Speed, c.velocity.Length());
    // The contact is remembered as the body's place, so the body keeps its offset from the rail.
    EXPECT_EQ(s.follower->ContactPoint, Vec3(0.5f, 0, 0));
    EXPECT_NEAR(s.follower->offset.x, 0.05f, 0.015f);
  }
}

// A grind is taken only when it is meant: riding along the rail, or coming down onto it out of
// a pop with the board roughly level. Rising through a rail across it (straight up a coped wall
// and over the lip) never takes it, and leaves the gesture under way alone.
TEST(GrindEntry, TakenOnlyAlongTheRailOrComingDownOntoItFromAPop) {
  struct Case {
    const char* name;
    Vec3 velocity;
    bool popped;
    float roll;  // degrees the board leans over
    bool grinds;
  };
  const Case cases[] = {
      {"along, rolling", {3, 0.5f, 1}, false, 0, true},
      {"straight up across it", {0, 5, 0.5f}, false, 0, false},
      {"straight up across it after a pop", {0, 5, 0.5f}, true, 0, false},
      {"across, coming down, no pop", {0.5f, -1, 3}, false, 0, false},
      {"across, coming down from a pop", {0.5f, -1, 3}, true, 0, true},
      {"across, coming down from a pop on its side", {0.5f, -1, 3}, true, 70, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GrindTestScene::Layout layout;
    layout.skaterRot = Quat::Euler(0, 0, c.roll);
    GrindTestScene s(layout);
    s.skater->poppedSinceLanding = c.popped;
    s.skater->RegularFirst = true;
    s.TouchWith(c.velocity);
    EXPECT_EQ(s.follower->follow, c.grinds);
    EXPECT_EQ(s.skater->IsGrinding, c.grinds);
    EXPECT_EQ(s.skater->RegularFirst, !c.grinds) << "a rail passed by leaves the gesture alone";
  }
}

// The board sits on the rail: the body keeps where along and across the rail the sweep touched
// it, but rides at the height that puts the trucks (sliding across it, the deck) on the rail's
// surface, just below the path.
TEST(GrindEntry, TheBoardSitsOnTheRailWhereverTheSweepTouchedIt) {
  struct Case {
    const char* name;
    float yaw;
    float seat;
  };
  const Case cases[] = {{"along it: on the trucks", 90, 0.014f}, {"across it: on the deck", 0, 0.08f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GrindTestScene::Layout layout;
    layout.skaterPos = {0.5f, 0.04f, 0.03f};  // 4 cm over the path's line, 3 cm beside it
    layout.skaterRot = Quat::Euler(0, c.yaw, 0);
    GrindTestScene s(layout);
    s.skater->poppedSinceLanding = true;
    s.TouchWith({3, 0, 0});
    ASSERT_TRUE(s.follower->follow);
    s.Frame();
    const Vec3 p = s.body->transform().position();
    EXPECT_NEAR(p.y, -(Spline::kPathClearance + c.seat), 1e-4f);
    EXPECT_NEAR(p.z, 0.03f, 1e-4f) << "keeps its place across the rail";
    EXPECT_NEAR(s.follower->offset.x, 0.05f, 0.015f) << "and along it";
  }
}

TEST(GrindEntry, BodyIsPlacedAtTheContactAndKeepsTheContactRotation) {
  GrindTestScene::Layout layout;
  layout.skaterRot = Quat::Euler(0, 30, 0);
  GrindTestScene s(layout);
  s.TouchWith({3, 0, 0});
  EXPECT_LT(Quat::Angle(s.follower->OldRot, layout.skaterRot), 0.01f);
  s.Frame();
  ASSERT_TRUE(s.follower->follow);
  // One frame of travel at 3 m/s beyond the contact, and the body's motion zeroed.
  EXPECT_NEAR(s.body->transform().position().x, 0.5f + 3 * GrindTestScene::kFrame, 0.015f);
  // Sat on the rail: 60 degrees across it, the board slides on its deck.
  EXPECT_NEAR(s.body->transform().position().y, -(Spline::kPathClearance + s.follower->DeckSeat), 1e-4f);
  EXPECT_EQ(s.body->velocity(), Vec3::Zero());
  EXPECT_LT(Quat::Angle(s.body->transform().rotation(), layout.skaterRot), 0.01f);
}

TEST(GrindEntry, SpeedIsClampedAndSlowedOnSlowRails) {
  struct Case {
    float entrySpeed;
    int layer;
    float speed;
  };
  const float maxSpeed = 6.5f;  // the settings' default top speed
  const Case cases[] = {
      {0.3f, 0, 1},           {4, 0, 4},          {20, 0, maxSpeed}, {0.3f, 12, 1.0f / 6}, {4, 12, 4.0f / 6},
      {20, 12, maxSpeed / 6}, {20, 10, maxSpeed}, {20, 9, maxSpeed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("entry " + std::to_string(c.entrySpeed) + " on layer " + std::to_string(c.layer));
    GrindTestScene::Layout layout;
    layout.railLayer = c.layer;
    GrindTestScene s(layout);
    ASSERT_EQ(s.skater->MaxSpeed, maxSpeed);
    s.TouchWith({c.entrySpeed, 0, 0});
    ASSERT_TRUE(s.follower->follow);
    EXPECT_NEAR(s.follower->Speed, c.speed, 1e-5f);
    EXPECT_NEAR(s.follower->duration, 4 / c.speed, 1e-4f);
  }
}

TEST(GrindEntry, RailLayerPicksTheGrindSound) {
  struct Case {
    int layer;
    const char* clip;  // null: the source is left alone
  };
  for (Case c : {Case{10, "rail"}, Case{9, "concrete"}, Case{12, nullptr}, Case{0, nullptr}}) {
    SCOPED_TRACE("layer " + std::to_string(c.layer));
    GrindTestScene::Layout layout;
    layout.railLayer = c.layer;
    GrindTestScene s(layout);
    s.TouchWith({3, 0, 0});
    ASSERT_TRUE(s.follower->follow);
    if (c.clip) {
      ASSERT_TRUE(s.audio->clip());
      EXPECT_EQ(s.audio->clip()->name, c.clip);
      EXPECT_TRUE(s.audio->isPlaying());
    } else {
      EXPECT_FALSE(s.audio->clip());
      EXPECT_FALSE(s.audio->isPlaying());
    }
  }
}

// What the path is made of picks the grind's sound and whether the trucks throw sparks, on any
// layer; a path that names nothing grinds by its layer. The layer alone sets the speed.
TEST(GrindEntry, WhatThePathIsMadeOfAndHowTheBoardMeetsItPickTheSoundAndTheSparks) {
  struct Case {
    const char* name;
    int layer;
    std::optional<Surface> surface;  // unset: the layer's
    bool across;                     // the board meets the rail across it: a slide
    const char* clip;                // "": the skater's sound is left as it was
    bool clank;                      // the trucks' strike on metal
    bool sparks;
  };
  const Case cases[] = {
      {"metal rail", 10, std::nullopt, false, "rail", true, true},
      {"metal rail slid", 10, std::nullopt, true, "slide metal", false, true},
      {"concrete ledge", 9, std::nullopt, false, "concrete", false, false},
      {"concrete ledge slid", 9, std::nullopt, true, "slide concrete", false, false},
      {"wooden bench", 9, Surface::Wood, false, "wood", false, false},
      {"wooden bench slid", 9, Surface::Wood, true, "slide wood", false, false},
      {"metal ledge", 9, Surface::Metal, false, "rail", true, true},
      {"concrete-topped rail", 10, Surface::Concrete, false, "concrete", false, false},
      {"wooden rail", 10, Surface::Wood, false, "wood", false, false},
      {"slow rail", 12, std::nullopt, false, "", false, false},
      {"slow metal rail", 12, Surface::Metal, false, "rail", true, true},
      {"slow wooden rail slid", 12, Surface::Wood, true, "slide wood", false, false},
      {"metal path on another layer", 0, Surface::Metal, false, "rail", true, true},
      {"path on another layer", 0, std::nullopt, false, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GrindTestScene::Layout layout;
    layout.railLayer = c.layer;
    // The rail runs along x: facing +x the board rides along it, facing +z across it.
    if (!c.across) layout.skaterRot = engine::Quat::Euler(0, 90, 0);
    layout.extra = [](engine::Scene& scene) { scene.CreateObject("Sparks")->AddComponent<engine::ParticleBurst>(); };
    GrindTestScene s(layout);
    s.skater->grind_wood = {GrindTestScene::Clip("wood")};
    s.skater->slides = {{GrindTestScene::Clip("slide concrete")},
                        {GrindTestScene::Clip("slide wood")},
                        {GrindTestScene::Clip("slide metal")}};
    s.rail->surface = c.surface;
    std::vector<std::string> oneShots;
    struct Recorder : engine::SilentAudioDevice {
      std::vector<std::string>* out;
      void PlayOneShot(engine::AudioSource&, engine::AudioClipPtr clip, float) override { out->push_back(clip->name); }
    };
    auto recorder = std::make_unique<Recorder>();
    recorder->out = &oneShots;
    s.engine.SetAudioDevice(std::move(recorder));
    s.TouchWith({3, 0, 0});
    ASSERT_TRUE(s.follower->follow);
    EXPECT_EQ(s.follower->sliding(), c.across);
    EXPECT_EQ(s.audio->clip() ? s.audio->clip()->name : "", c.clip);
    EXPECT_EQ(oneShots, c.clank ? std::vector<std::string>{"rail_land"} : std::vector<std::string>{});
    EXPECT_FLOAT_EQ(s.follower->Speed, c.layer == 12 ? 3.0f / SplineFollow::kSlowRailDivisor : 3.0f);
    for (int i = 0; i < 8; ++i) s.Frame();
    ASSERT_TRUE(s.follower->follow);
    auto* sparks = engine::ParticleBurst::Named(*s.engine.activeScene(), "Sparks");
    EXPECT_EQ(sparks->alive() > 0, c.sparks) << sparks->alive();
  }
}

TEST(GrindDelay, StartsOnlyHalfASecondAfterTheLastGrindEnded) {
  struct Case {
    double warmUp;  // game clock before the touching frame
    float gap;      // seconds from the end of the last grind to the touch; < 0: no grind yet
    bool accepted;
  };
  const Case cases[] = {
      {0.75, 0.4f, false}, {0.75, 0.5f, true},
      {0.75, 0.6f, true},  {0.25, -1, false},  // the clock has not reached half a second yet
      {0.5, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("clock " + std::to_string(c.warmUp) + ", gap " + std::to_string(c.gap));
    GrindTestScene s({}, c.warmUp);
    ASSERT_EQ(s.engine.time().time, c.warmUp);
    const float touch = static_cast<float>(c.warmUp) + GrindTestScene::kFrame;
    if (c.gap >= 0) s.follower->lastGrindTime = touch - c.gap;
    s.TouchWith({3, 0, 0});
    ASSERT_EQ(s.Now(), touch);
    EXPECT_EQ(s.follower->follow, c.accepted);
    EXPECT_EQ(s.skater->IsGrinding, c.accepted);
    // Every touch that finds the skater off the rail is sampled, refused or not: the frame's
    // cadence sample, then the grind entry.
    ASSERT_EQ(s.replay->frameCount(), 2);
    EXPECT_EQ(s.replay->timeStamps[1], touch);
    EXPECT_EQ(s.replay->isgrinding[1], c.accepted);
  }
}

TEST(GrindDelay, TouchWhileGrindingIsIgnored) {
  GrindTestScene s;
  s.TouchWith({3, 0, 0});
  ASSERT_TRUE(s.follower->follow);
  const float started = s.follower->timeStarted;
  const int frames = s.replay->frameCount();
  s.skater->StartFollow(0, 1, s.rail, 0.1f, {-1.9f, 0, 0});
  EXPECT_EQ(s.follower->timeStarted, started);
  EXPECT_EQ(s.follower->currentPoint, 0);
  EXPECT_EQ(s.replay->frameCount(), frames);
}

TEST(GrindExit, AtThePathEndLaunchesAlongTheLastSegment) {
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    Vec3 skaterPos;
    Vec3 velocity;
    float maxSpeed;
    int lastPoint;
    Vec3 exitVelocity;
    float exitYaw;  // the skater turns with the rail, keeping his entry angle to it
  };
  const Case cases[] = {
      {"forward off the last point", {{-2, 0, 0}, {2, 0, 0}}, {1.5f, 0, 0}, {4, 0, 0}, 6.5f, 1, {4, 0, 0}, 30},
      {"backward off the first point", {{-2, 0, 0}, {2, 0, 0}}, {-1.5f, 0, 0}, {-4, 0, 0}, 6.5f, 0, {-4, 0, 0}, 30},
      {"slow exit is pushed at 1 m/s", {{-2, 0, 0}, {2, 0, 0}}, {1.7f, 0, 0}, {0.2f, 0, 0}, 6.5f, 1, {1, 0, 0}, 30},
      {"fast exit is pushed at 7 m/s", {{-2, 0, 0}, {2, 0, 0}}, {0.5f, 0, 0}, {9, 0, 0}, 10, 1, {7, 0, 0}, 30},
      {"round a corner, out along the last segment",
       {{-2, 0, 0}, {0, 0, 0}, {0, 0, 2}},
       {-1, 0, 0},
       {3, 0, 0},
       6.5f,
       2,
       {0, 0, 3},
       300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GrindTestScene::Layout layout;
    layout.railPoints = c.points;
    layout.skaterPos = c.skaterPos;
    layout.skaterRot = Quat::Euler(10, 30, 5);
    GrindTestScene s(layout);
    s.skater->MaxSpeed = c.maxSpeed;
    s.TouchWith(c.velocity);
    ASSERT_TRUE(s.follower->follow);
    engine::LogCapture log;
    s.RunUntilGrindEnds();
    ASSERT_FALSE(s.follower->follow);
    EXPECT_FALSE(s.skater->IsGrinding);
    EXPECT_TRUE(log.Contains("Stop Follow"));
    EXPECT_EQ(s.follower->currentPoint + s.follower->nextPoint, c.lastPoint);
    EXPECT_LT(Vec3::Distance(s.body->transform().position() - s.follower->offset, c.points[c.lastPoint]), 0.1f);
    EXPECT_EQ(s.follower->lastGrindTime, s.Now());
    // Launched along the last segment; pitch and roll dropped, heading as the rail left it.
    EXPECT_LT(Vec3::Distance(s.body->velocity(), c.exitVelocity), 1e-3f);
    const Vec3 euler = s.body->transform().eulerAngles();
    EXPECT_NEAR(euler.y, c.exitYaw, 0.01f);
    EXPECT_LT(Quat::Angle(s.body->transform().rotation(), Quat::Euler(0, euler.y, 0)), 0.01f);
    // Right after the exit the rail touches the skater again but the re-grind delay refuses it.
    s.Frame();
    EXPECT_FALSE(s.follower->follow);
  }
}

TEST(GrindExit, CornerIsTakenAtTheInnerPoint) {
  GrindTestScene::Layout layout;
  layout.railPoints = {{-2, 0, 0}, {0, 0, 0}, {0, 0, 2}};
  layout.skaterPos = {-1, 0, 0};
  GrindTestScene s(layout);
  s.TouchWith({3, 0, 0});
  engine::LogCapture log;
  while (s.follower->follow && s.follower->currentPoint == 0) s.Frame();
  ASSERT_TRUE(s.follower->follow);
  EXPECT_EQ(s.follower->currentPoint, 1);
  // The new segment is timed from the moment the corner was reached, within the last frame, and
  // the body already went on past it by the time left over.
  EXPECT_LE(s.follower->timeStarted, s.Now());
  EXPECT_GT(s.follower->timeStarted, s.Now() - GrindTestScene::kFrame);
  const float carried = (s.Now() - s.follower->timeStarted) * 3;
  const Vec3 onPath = s.body->transform().position() - s.follower->offset;
  EXPECT_NEAR(onPath.z, carried, 1e-4f);
  EXPECT_NEAR(onPath.x, 0, 1e-4f);
  EXPECT_NEAR(s.follower->duration, 2.0f / 3, 1e-5f);
  EXPECT_TRUE(log.Contains("NextPoint: 2"));
  // Entering along +x while facing +z, the skater keeps that angle to the rail after the turn.
  EXPECT_NEAR(s.skater->transform().eulerAngles().y, 270, 0.01f);
  s.Frame();
  EXPECT_GT(s.body->transform().position().z - s.follower->offset.z, carried);
}

TEST(GrindExit, PopEndsTheGrindBeforeItsOwnForce) {
  GrindTestScene s;
  s.TouchWith({3, 0, 0});
  s.Frame();
  ASSERT_TRUE(s.follower->follow);
  s.skater->transform().SetRotation(Quat::Euler(30, 0, 25));  // tipped over on the rail
  s.skater->Pop();
  EXPECT_FALSE(s.follower->follow);
  EXPECT_FALSE(s.skater->IsGrinding);
  EXPECT_EQ(s.follower->lastGrindTime, s.Now());
  // The exit push along the rail.
  EXPECT_NEAR(s.body->velocity().x, 3, 1e-3f);
  // Further frames leave the body to physics.
  const Vec3 before = s.body->transform().position();
  s.Frame();
  s.Frame();
  EXPECT_GT(s.body->transform().position().x, before.x);
  // The pop goes along the skater's up as the grind's end left it, level: straight up.
  EXPECT_NEAR(s.body->velocity().x, 3, 1e-3f);
  EXPECT_NEAR(s.body->velocity().z, 0, 1e-3f);
  EXPECT_GT(s.body->velocity().y, 1);
}

TEST(GrindExit, RespawnEndsTheGrindAndStopFollowIsIdempotent) {
  GrindTestScene s;
  s.TouchWith({3, 0, 0});
  s.Frame();
  ASSERT_TRUE(s.follower->follow);
  s.skater->MoveToSpawnPoint();
  EXPECT_FALSE(s.follower->follow);
  EXPECT_FALSE(s.skater->IsGrinding);
  const float ended = s.follower->lastGrindTime;
  s.Frame();
  s.follower->StopFollow();
  EXPECT_EQ(s.follower->lastGrindTime, ended);
}

TEST(GrindFollow, StandsStillWhileTheClockStops) {
  GrindTestScene::Layout layout;
  layout.railPoints = {{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}, {4, 0, 0}};
  layout.skaterPos = {-1, 0, 0};
  GrindTestScene s(layout);
  s.TouchWith({2, 0, 0});
  s.Frame();
  ASSERT_TRUE(s.follower->follow);
  s.engine.time().timeScale = 0;
  const Vec3 held = s.body->transform().position();
  for (int i = 0; i < 5; ++i) s.Frame();
  EXPECT_EQ(s.body->transform().position(), held);
  s.engine.time().timeScale = 1;
  s.Frame();
  EXPECT_NE(s.body->transform().position(), held) << "moves on with the clock";
}

}  // namespace

TEST(GrindAway, AGrindUnderWayWhileTheSkaterIsAwayResumesWhereItWas) {
  // The replay editor takes the skater away mid-grind; the clock runs on meanwhile.
  GrindTestScene::Layout layout;
  layout.railPoints = {{-4, 0, 0}, {4, 0, 0}};
  layout.skaterPos = {-3, 0, 0};
  GrindTestScene s(layout);
  s.TouchWith({2, 0, 0});
  ASSERT_TRUE(s.follower->follow);
  for (int i = 0; i < 16; ++i) s.Frame();
  const Vec3 before = s.body->transform().position();
  s.skater->gameObject()->SetActive(false);
  for (int i = 0; i < 128; ++i) s.Frame();  // two seconds away: long enough to reach the end
  s.skater->gameObject()->SetActive(true);
  s.Frame();
  ASSERT_TRUE(s.follower->follow);
  EXPECT_LT(Vec3::Distance(s.body->transform().position(), before), 0.1f);
}
