// The recording as the live skater feeds it: cadence samples from the skater's frame tick and
// the fresh recording at every respawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/physics/RigidBody.h"
#include "grind/SplineFollow.h"
#include "profile/Settings.h"
#include "replay/Replay.h"
#include "skater/SkController.h"

namespace {

constexpr float kFrame = 1.0f / 64;  // binary-exact frame length

class ReplayCadenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedReplay = Settings::Replay;
    engine.RegisterScene(0, "empty", [](engine::Scene&) {});
    engine.RegisterScene(1, "t", [this](engine::Scene& s) {
      s.CreateObject("Spawn")->tag = "SpawnPoint";
      replay = s.CreateObject("ReplayPuppet")->AddComponent<Replay>();
      engine::GameObject* p = s.CreateObject("Skater");
      p->tag = "Player";
      p->AddComponent<engine::RigidBody>()->useGravity = false;
      skater = p->AddComponent<SkController>();
      skater->replay.Reset(replay);
      p->AddComponent<SplineFollow>();
    });
    // The level starts with the game clock already running, as after the main menu.
    engine.LoadSceneNow(0);
    while (engine.time().time < 1.0) engine.RunFrame(kFrame);
    engine.LoadSceneNow(1);
  }
  void TearDown() override { Settings::Replay = savedReplay; }

  engine::Engine engine;
  Replay* replay = nullptr;
  SkController* skater = nullptr;
  bool savedReplay = true;
};

TEST_F(ReplayCadenceTest, SamplesWhenMoreThanTheIntervalHasPassed) {
  for (int frequency : {0, 10, 25, 30, 50}) {
    SCOPED_TRACE("Frequency " + std::to_string(frequency));
    replay->Frequency = frequency;
    replay->lastReplayKey = 0;
    replay->Reset();
    const float interval = replay->SamplingInterval();
    // Frames between samples: the first frame count whose time is strictly beyond the interval.
    const int every = interval <= 0 ? 1 : static_cast<int>(std::floor(interval / kFrame)) + 1;
    const float start = engine.time().Now();
    for (int i = 0; i < 100; ++i) engine.RunFrame(kFrame);
    ASSERT_GT(replay->frameCount(), 1);
    // The first frame tick samples at once, since the clock has run long before the level.
    EXPECT_EQ(replay->timeStamps[0], start + kFrame);
    for (int k = 1; k < replay->frameCount(); ++k) {
      EXPECT_FLOAT_EQ(replay->timeStamps[k] - replay->timeStamps[k - 1], every * kFrame) << "frame " << k;
      EXPECT_EQ(replay->triggers[k], "none");
    }
    EXPECT_EQ(replay->frameCount(), 1 + (100 - 1) / every);
  }
}

TEST_F(ReplayCadenceTest, StoppedClockSamplesOnlyFromFrequency51) {
  struct Case {
    int frequency;
    bool clockMovedSinceTheLastSample;
    int frames;  // over five frames with the clock standing still
  };
  engine.RunFrame(kFrame);
  for (Case c : {Case{50, false, 0}, Case{50, true, 1}, Case{51, false, 5}}) {
    SCOPED_TRACE("Frequency " + std::to_string(c.frequency) + (c.clockMovedSinceTheLastSample ? ", clock moved" : ""));
    replay->Reset();
    replay->Frequency = c.frequency;
    if (c.clockMovedSinceTheLastSample) replay->lastReplayKey = engine.time().Now() - 0.1f;
    engine.time().timeScale = 0;
    for (int i = 0; i < 5; ++i) engine.RunFrame(kFrame);
    engine.time().timeScale = 1;
    EXPECT_EQ(replay->frameCount(), c.frames);
  }
}

TEST_F(ReplayCadenceTest, ReplaySettingOffRecordsNothing) {
  Settings::Replay = false;
  replay->Frequency = 60;
  for (int i = 0; i < 10; ++i) engine.RunFrame(kFrame);
  skater->SaveReplayValue("Kickflip");
  EXPECT_EQ(replay->frameCount(), 0);
}

TEST_F(ReplayCadenceTest, RespawnStartsAFreshRecordingOnTheUsualSchedule) {
  for (int i = 0; i < 40; ++i) engine.RunFrame(kFrame);
  ASSERT_GT(replay->frameCount(), 0);
  const float lastKey = replay->lastReplayKey;
  skater->MoveToSpawnPoint();
  EXPECT_EQ(replay->frameCount(), 0);
  EXPECT_EQ(replay->lastReplayKey, lastKey);
  // The next cadence sample comes one interval after the last one, not at once.
  const int every = static_cast<int>(std::floor(replay->SamplingInterval() / kFrame)) + 1;
  int frames = 0;
  while (replay->frameCount() == 0 && frames < 100) {
    engine.RunFrame(kFrame);
    ++frames;
  }
  ASSERT_EQ(replay->frameCount(), 1);
  EXPECT_FLOAT_EQ(replay->timeStamps[0], lastKey + every * kFrame);
}

}  // namespace
