/*
 * Checks how a Replay stores a run: one value per channel for each SaveValue call, a fixed number
 * of newest frames kept in order, and what Reset clears or leaves alone. The fixture builds a
 * scene holding one Replay, AppendFrame writes a sample computed from a number, and ExpectFrame
 * recomputes that sample to compare it with what a frame holds. ReplayFreq is a shared setting, so
 * the fixture puts it back after each test. The last test needs no scene and looks only at how the
 * frequency sets the sampling interval.
 */
#include "replay/Replay.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "profile/Settings.h"
#include "replay/CameraKeyFrame.h"

using engine::Quat;
using engine::Vec3;

// Places marker icons the way the replay editor does, so Reset can be seen removing them.
struct ReplayTestAccess {
  // Returns the vector itself and not a copy, so an icon added through it lands in the replay.
  static std::vector<engine::Ref<engine::Image>>& Icons(Replay& r) { return r.kficons; }
};

namespace {

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static, so a value set by one test would otherwise reach the tests after it.
    savedFreq = Settings::ReplayFreq;
    // The lambda runs on each load of scene 1, so loading again points replay and source at the
    // new components.
    engine.RegisterScene(1, "t", [this](engine::Scene& s) {
      engine::GameObject* o = s.CreateObject("ReplayPuppet");
      source = o->AddComponent<engine::AudioSource>();
      replay = o->AddComponent<Replay>();
    });
    engine.LoadSceneNow(1);
  }
  void TearDown() override { Settings::ReplayFreq = savedFreq; }

  // Frame i carries values derived from i in every channel, so any mix-up of channels or
  // of frame order shows.
  void AppendFrame(int i) {
    // Whole numbers this small are exact in a float (the largest used, 3 * 25002, is far below
    // 2^24), so ExpectFrame can compare without a tolerance.
    const float f = static_cast<float>(i);
    replay->SaveValue(f, {f, 2 * f, 3 * f}, Quat::Euler(0, float(i % 360), 0), i % 2 == 0, "t" + std::to_string(i),
                      Quat::Euler(float(i % 90), 0, 0), f * 0.5f, i % 3 == 0, i % 5 == 0,
                      Quat::Euler(0, 0, float(i % 45)), Quat::Euler(0, 0, -float(i % 45)), i % 7 == 0, {f, 0, 1},
                      {f, 0, -1});
  }
  // k is the position in the recording and i the number given to AppendFrame. They part once old
  // frames are dropped: after 10001 appends, frame 0 holds sample 1.
  void ExpectFrame(int k, int i) {
    SCOPED_TRACE("frame " + std::to_string(k) + " should hold sample " + std::to_string(i));
    const float f = static_cast<float>(i);
    EXPECT_EQ(replay->timeStamps[k], f);
    EXPECT_EQ(replay->positions[k], Vec3(f, 2 * f, 3 * f));
    EXPECT_EQ(replay->rotations[k], Quat::Euler(0, float(i % 360), 0));
    EXPECT_EQ(replay->isgrounded[k], i % 2 == 0);
    EXPECT_EQ(replay->triggers[k], "t" + std::to_string(i));
    EXPECT_EQ(replay->boardrotation[k], Quat::Euler(float(i % 90), 0, 0));
    EXPECT_EQ(replay->footik[k], f * 0.5f);
    EXPECT_EQ(replay->switchStance[k], i % 3 == 0);
    EXPECT_EQ(replay->crouch[k], i % 5 == 0);
    EXPECT_EQ(replay->ftruckrotation[k], Quat::Euler(0, 0, float(i % 45)));
    EXPECT_EQ(replay->btruckrotation[k], Quat::Euler(0, 0, -float(i % 45)));
    EXPECT_EQ(replay->isgrinding[k], i % 7 == 0);
    EXPECT_EQ(replay->frontfootpos[k], Vec3(f, 0, 1));
    EXPECT_EQ(replay->backfootpos[k], Vec3(f, 0, -1));
  }
  // Sizes are compared channel by channel because one that missed an append or a drop would shift
  // against the others.
  void ExpectAllChannelsHold(int n) {
    EXPECT_EQ(replay->frameCount(), n);
    for (int len :
         {replay->timeStamps.size(), replay->positions.size(), replay->rotations.size(), replay->isgrounded.size(),
          replay->switchStance.size(), replay->crouch.size(), replay->triggers.size(), replay->boardrotation.size(),
          replay->footik.size(), replay->ftruckrotation.size(), replay->btruckrotation.size(),
          replay->isgrinding.size(), replay->frontfootpos.size(), replay->backfootpos.size()})
      EXPECT_EQ(len, n);
  }

  engine::Engine engine;
  Replay* replay = nullptr;
  engine::AudioSource* source = nullptr;
  int savedFreq = 0;
};

TEST_F(ReplayTest, SaveValueAppendsEachArgumentToItsChannel) {
  AppendFrame(4);
  AppendFrame(9);
  ExpectAllChannelsHold(2);
  ExpectFrame(0, 4);
  ExpectFrame(1, 9);
}

TEST_F(ReplayTest, RecordingKeepsTheNewest10000FramesOldestFirst) {
  struct Case {
    int appended;
  };
  // Below the cap, at it, one past it (former frame 1 becomes frame 0) and after the ring
  // buffer has wrapped more than once.
  for (Case c : {Case{9999}, Case{10000}, Case{10001}, Case{25003}}) {
    SCOPED_TRACE("appended " + std::to_string(c.appended));
    // The cases share one replay, so each must start from an empty recording.
    replay->Reset();
    for (int i = 0; i < c.appended; ++i) AppendFrame(i);
    const int kept = std::min(c.appended, Replay::kMaxFrames);
    // With 25003 appended, 10000 are kept and the oldest is 15003, so frame 0 holds sample 15003
    // and frame 9999 holds 25002.
    const int oldest = c.appended - kept;
    ExpectAllChannelsHold(kept);
    for (int k : {0, 1, kept / 2, kept - 2, kept - 1}) ExpectFrame(k, oldest + k);
    EXPECT_EQ(replay->timeStamps.front(), float(oldest));
    EXPECT_EQ(replay->timeStamps.back(), float(c.appended - 1));
  }
}

TEST_F(ReplayTest, FullRecordingStaysWithinItsMemoryBound) {
  // Three times the cap, so memory that grew with frames appended instead of frames kept would
  // show. The bound allows about 150 bytes for each of the 10000 frames.
  for (int i = 0; i < 3 * Replay::kMaxFrames; ++i) AppendFrame(i % 30);  // 30 distinct trigger names
  EXPECT_LE(replay->RecordingBytes(), size_t(1500000));
}

TEST_F(ReplayTest, ResetEmptiesRecordingKeyFramesAndIcons) {
  engine::Scene& scene = *engine.activeScene();
  for (int i = 0; i < 12000; ++i) AppendFrame(i);
  engine::GameObject* keyObject = scene.CreateObject("Key");
  replay->CameraKeyFrames.emplace_back(keyObject->AddComponent<CameraKeyFrame>());
  engine::GameObject* iconObject = scene.CreateObject("Icon");
  ReplayTestAccess::Icons(*replay).emplace_back(iconObject->AddComponent<engine::Image>());
  // These refs follow the objects and turn false once they are destroyed, which shows that Reset
  // removes the objects and doesn't merely empty its lists.
  engine::Ref<engine::GameObject> keyRef(keyObject), iconRef(iconObject);
  // Each value here differs from its starting one, so both a field that is cleared and a field
  // that is kept can be told apart.
  replay->currentFrame = 17;
  replay->currentCameraKeyFrame = 1;
  replay->PreviewMode = true;
  replay->lastReplayKey = 3.5f;
  replay->playSpeed = 2;
  replay->isPlaying = true;

  replay->Reset();

  ExpectAllChannelsHold(0);
  EXPECT_TRUE(replay->CameraKeyFrames.empty());
  EXPECT_TRUE(replay->KeyFrameIcons().empty());
  EXPECT_FALSE(keyRef);
  EXPECT_FALSE(iconRef);
  EXPECT_EQ(replay->currentFrame, 0);
  EXPECT_EQ(replay->currentCameraKeyFrame, 0);
  EXPECT_FALSE(replay->PreviewMode);
  // The cadence and playback settings carry on.
  EXPECT_EQ(replay->lastReplayKey, 3.5f);
  EXPECT_EQ(replay->playSpeed, 2);
  EXPECT_TRUE(replay->isPlaying);

  // A recording that had wrapped starts again from frame 0.
  AppendFrame(50);
  AppendFrame(51);
  ExpectAllChannelsHold(2);
  ExpectFrame(0, 50);
  ExpectFrame(1, 51);
}

TEST_F(ReplayTest, StartTakesFrequencyFromSettingsAndFieldDefaults) {
  Settings::ReplayFreq = 30;
  // SetUp has already loaded the scene with the earlier frequency, so it takes a second load for a
  // new Replay to pick up 30.
  engine.LoadSceneNow(1);
  EXPECT_EQ(replay->Frequency, 30);
  EXPECT_EQ(replay->playSpeed, 1);
  EXPECT_FALSE(replay->isPlaying);
  EXPECT_EQ(replay->lastReplayKey, 0);
  EXPECT_TRUE(replay->timeStamps.empty());
}

TEST(ReplaySamplingInterval, FollowsFrequency) {
  struct Case {
    int frequency;
    float interval;
  };
  Replay r;
  // The expected values fall by 0.01 for each step of frequency from 0.5 at zero, so 30 gives 0.5
  // - 0.30 = 0.2.
  for (Case c : {Case{0, 0.5f}, Case{10, 0.4f}, Case{25, 0.25f}, Case{30, 0.2f}, Case{49, 0.01f}}) {
    r.Frequency = c.frequency;
    EXPECT_NEAR(r.SamplingInterval(), c.interval, 1e-6f) << "Frequency " << c.frequency;
  }
  // From 50 on every frame tick samples.
  for (int f : {50, 51, 100}) {
    r.Frequency = f;
    // Zero and negative intervals both pass, since either one is already over at the next tick.
    EXPECT_LE(r.SamplingInterval(), 0.0f) << "Frequency " << f;
  }
}

}  // namespace
