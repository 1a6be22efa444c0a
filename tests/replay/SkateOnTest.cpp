// Skating on from a frame of the editor: the frames and key frames after it go, the kept ones
// move on to the clock of now, and a full (wrapped) recording records on in order.
#include <gtest/gtest.h>

#include "ReplayEditorRig.h"
#include "VecExpect.h"

using engine::Vec3;

namespace {

using SkateOn = ReplayEditorRig;

TEST_F(SkateOn, DropsTheFramesAndKeyFramesAfterTheFrameShownAndShiftsTheRestToNow) {
  for (int i = 0; i < 10; ++i) Record({float(i)});
  replay->EnterReplay();
  for (int k : {3, 5, 7}) {  // one on the frame shown: it stays
    timeline->SetValue(float(k));
    replay->AddCameraKeyFrame();
  }
  engine::Ref<engine::GameObject> laterKey(replay->CameraKeyFrames[2]->gameObject());
  engine::Ref<engine::GameObject> laterIcon(replay->CameraKeyFrames[2]->icon->gameObject());
  timeline->SetValue(5);
  SetClock(100);
  ASSERT_TRUE(replay->SkateOn());
  EXPECT_FALSE(replay->InReplayEditor());
  EXPECT_TRUE(skater->activeSelf());
  ExpectNear(skater->transform().position(), Vec3(5, 0, 0), 1e-6f);
  EXPECT_EQ(replay->frameCount(), 6);
  EXPECT_FLOAT_EQ(replay->timeStamps.back(), 100);
  EXPECT_FLOAT_EQ(replay->timeStamps.front(), 95);
  ASSERT_EQ(replay->CameraKeyFrames.size(), 2u);
  EXPECT_FLOAT_EQ(replay->CameraKeyFrames[0]->time, 98);
  EXPECT_FLOAT_EQ(replay->CameraKeyFrames[1]->time, 100);
  engine.activeScene()->FreeDestroyed();
  EXPECT_FALSE(laterKey);
  EXPECT_FALSE(laterIcon);
}

TEST_F(SkateOn, AWrappedRecordingKeepsItsOrderAndRecordsOnAfterTheFrame) {
  for (int i = 0; i < Replay::kMaxFrames + 50; ++i) Record({float(i), true, false, "none", 1, {float(i), 0, 0}});
  ASSERT_EQ(replay->positions[0].x, 50);
  replay->DropFramesAfter(100);
  ASSERT_EQ(replay->frameCount(), 101);
  for (int i : {0, 60, 100}) EXPECT_EQ(replay->positions[i].x, float(50 + i)) << i;
  Record({500, true, false, "none", 1, {-1, 0, 0}});
  EXPECT_EQ(replay->frameCount(), 102);
  EXPECT_EQ(replay->positions[100].x, 150);
  EXPECT_EQ(replay->positions[101].x, -1);
  EXPECT_EQ(replay->triggers[101], "none");
}

TEST_F(SkateOn, TheVelocityComesFromTheNeighbouringFrames) {
  Record({0, true, false, "none", 1, {1, 0, 0}});
  Record({0.5f, true, false, "none", 1, {2, 0, 1}});
  Record({1, true, false, "none", 1, {4, 0, 2}});
  ExpectNear(replay->RecordedVelocity(1), Vec3(3, 0, 2), 1e-5f);  // both sides
  ExpectNear(replay->RecordedVelocity(0), Vec3(2, 0, 2), 1e-5f);  // the first frame looks ahead
  ExpectNear(replay->RecordedVelocity(2), Vec3(4, 0, 2), 1e-5f);  // the last looks back
}

}  // namespace

namespace {

// The minute spent in the editor leaves no gap: frames recorded after it follow the last one.
TEST_F(SkateOn, LeavingTheEditorRecordsOnFromTheLastStampAndSkatingOnFromTheClock) {
  RecordTimes({0, 0.5f, 1});
  SetClock(1);
  replay->EnterReplay();
  SetClock(61);
  replay->ExitReplay();
  EXPECT_FLOAT_EQ(replay->RecordingClock(), 1);
  SetClock(61.25);
  EXPECT_FLOAT_EQ(replay->RecordingClock(), 1.25f);

  replay->EnterReplay();
  timeline->SetValue(1);
  SetClock(200);
  ASSERT_TRUE(replay->SkateOn());
  EXPECT_FLOAT_EQ(replay->timeStamps.back(), 200);
  EXPECT_FLOAT_EQ(replay->RecordingClock(), 200);
}

}  // namespace
