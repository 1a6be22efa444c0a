// The replay editor: entering and leaving, camera key frames with their names and marker icons,
// the preview along the key frames while scrubbing and the camera path during playback.
#include <gtest/gtest.h>

#include "ReplayEditorRig.h"
#include "VecExpect.h"
#include "engine/Log.h"

using engine::Quat;
using engine::Vec3;

namespace {

struct ReplayEditor : ReplayEditorRig {
  // Frames every second from 0 to `last`, the puppet 1 m further along x each.
  void RecordSeconds(int last) {
    for (int i = 0; i <= last; ++i) Record({float(i)});
  }
  // Places the free camera, scrubs to the frame and adds a key frame there.
  void KeyAt(int frame, Vec3 pos, float fieldOfView = 68) {
    timeline->SetValue(float(frame));
    replay->GoToFrame(frame);
    freeCamObject->transform().SetPositionAndRotation(pos, Quat::Euler(0, pos.x * 10, 0));
    freeCamera->fieldOfView = fieldOfView;
    replay->AddCameraKeyFrame();
  }
  std::vector<float> KeyTimes() const {
    std::vector<float> out;
    for (auto& k : replay->CameraKeyFrames) out.push_back(k->time);
    return out;
  }
  std::vector<std::string> KeyNames() const {
    std::vector<std::string> out;
    for (auto& k : replay->CameraKeyFrames) out.push_back(k->gameObject()->name);
    return out;
  }
};

TEST_F(ReplayEditor, EnterShowsThePuppetAndFreeCameraBehindTheOldestFrameAndHidesTheSkater) {
  Record({0, true, false, "none", 1, {3, 0, 5}});
  Record({1});
  replay->GoToFrame(1);
  replay->EnterReplay();
  EXPECT_TRUE(replay->InReplayEditor());
  EXPECT_EQ(replay->currentFrame, 0);
  EXPECT_EQ(timeline->maxValue(), 2);
  for (auto* o : {gui, controls, player, freeCamObject}) EXPECT_TRUE(o->activeSelf()) << o->name;
  for (auto* o : {skater, gameplayCamera}) EXPECT_FALSE(o->activeSelf()) << o->name;
  ExpectNear(freeCamObject->transform().position(), Vec3(3, 1, 3), 1e-5f);
  ExpectNear(freeCamObject->transform().forward(), Vec3(0, -1, 2).Normalized(), 1e-4f);

  replay->ExitReplay();
  EXPECT_FALSE(replay->InReplayEditor());
  for (auto* o : {gui, controls, player, freeCamObject}) EXPECT_FALSE(o->activeSelf()) << o->name;
  for (auto* o : {skater, gameplayCamera}) EXPECT_TRUE(o->activeSelf()) << o->name;
}

TEST_F(ReplayEditor, AnEmptyRecordingKeepsTheEditorClosed) {
  replay->EnterReplay();
  EXPECT_FALSE(replay->InReplayEditor());
  EXPECT_FALSE(player->activeSelf());
  EXPECT_TRUE(skater->activeSelf());
}

TEST_F(ReplayEditor, KeyFramesAreSortedNamedAndReplacedWithOneIconPerPlacing) {
  RecordSeconds(9);
  replay->EnterReplay();
  KeyAt(5, {5, 1, 0});
  KeyAt(2, {2, 1, 0});
  KeyAt(8, {8, 1, 0});
  EXPECT_EQ(KeyTimes(), (std::vector<float>{2, 5, 8}));
  EXPECT_EQ(KeyNames(), (std::vector<std::string>{"cam_keyframe_1", "cam_keyframe_0", "cam_keyframe_2"}));
  EXPECT_EQ(keyText->text, "Edit Keyframe");

  engine::GameObject* replaced = replay->CameraKeyFrames[1]->gameObject();
  KeyAt(5, {5, 2, 0}, 90);
  EXPECT_EQ(KeyTimes(), (std::vector<float>{2, 5, 8}));
  EXPECT_EQ(replay->CameraKeyFrames[1]->gameObject()->name, "cam_keyframe_2");
  ExpectNear(replay->CameraKeyFrames[1]->pos, Vec3(5, 2, 0), 1e-6f);
  EXPECT_EQ(replay->CameraKeyFrames[1]->fov, 90);
  // The replaced key frame's object stays, without its key frame and out of sight.
  ASSERT_TRUE(replaced->IsAlive());
  EXPECT_EQ(replaced->GetComponent<CameraKeyFrame>(), nullptr);
  EXPECT_FALSE(replaced->activeSelf());

  ASSERT_EQ(replay->KeyFrameIcons().size(), 4u);
  for (auto& icon : replay->KeyFrameIcons()) {
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->gameObject()->parent(), timeline->gameObject());
    EXPECT_TRUE(icon->visible());
  }
  // Each icon sits on the handle where its key frame was placed (frame 2 of a 0..10 timeline).
  EXPECT_EQ(replay->KeyFrameIcons()[1]->offset, timeline->HandleOffsetAt(2));
  EXPECT_EQ(replay->KeyFrameIcons()[1]->anchor, timeline->anchor);
}

TEST_F(ReplayEditor, FramesSharingATimeStampShareTheirKeyFrame) {
  RecordTimes({0, 1, 1, 2});
  replay->EnterReplay();
  KeyAt(1, {1, 0, 0});
  replay->GoToFrame(3);
  EXPECT_EQ(keyText->text, "Add Keyframe");
  replay->GoToFrame(2);
  EXPECT_EQ(keyText->text, "Edit Keyframe");
  KeyAt(2, {9, 0, 0});
  EXPECT_EQ(replay->CameraKeyFrames.size(), 1u);
}

TEST_F(ReplayEditor, ReorganizeKeepsEqualTimesInListOrder) {
  RecordSeconds(3);
  replay->EnterReplay();
  KeyAt(3, {3, 0, 0});
  KeyAt(1, {1, 0, 0});
  // Two key frames on one time stamp cannot come from the editor; the sort still must not swap them.
  replay->CameraKeyFrames[1]->time = 1;
  replay->ReorganizeCamFrames();
  ASSERT_EQ(replay->CameraKeyFrames.size(), 2u);
  EXPECT_EQ(KeyNames(), (std::vector<std::string>{"cam_keyframe_1", "cam_keyframe_0"}));
}

struct PreviewCase {
  int frame;
  float p;
  Vec3 camera;
};

TEST_F(ReplayEditor, PreviewPlacesTheCameraAlongTheKeyFramesAndExtrapolatesBeforeTheFirst) {
  RecordSeconds(9);
  Record({6.5f});  // frame 10
  replay->EnterReplay();
  KeyAt(2, {2, 0, 0}, 30);
  KeyAt(5, {5, 0, 0}, 70);
  KeyAt(8, {8, 3, 0}, 100);
  replay->SwitchPreviewMode();
  const PreviewCase cases[] = {{10, 0.5f, {6.5f, 1.5f, 0}}, {9, 1, {8, 3, 0}}, {1, -0.3333333f, {1, 0, 0}}};
  for (const auto& c : cases) {
    engine::LogCapture log;
    replay->GoToFrame(c.frame);
    std::vector<std::string> lines;
    for (const auto& l : log.Lines())
      if (l.text.rfind("p: ", 0) == 0) lines.push_back(l.text);
    ASSERT_EQ(lines.size(), 1u) << c.frame;
    EXPECT_NEAR(std::stof(lines[0].substr(3)), c.p, 1e-6f) << lines[0];
    ExpectNear(freeCamObject->transform().position(), c.camera, 1e-4f);
    EXPECT_EQ(anim->speed, replay->playSpeed);
  }
  // Before the first key frame the rotation stays on it; the field of view would extrapolate
  // to 16.7 degrees but keeps within the slider's range.
  ExpectSameRotation(freeCamObject->transform().rotation(), Quat::Euler(0, 20, 0), 1e-5f);
  EXPECT_EQ(freeCamera->fieldOfView, fov->minValue());
}

TEST_F(ReplayEditor, WithOneKeyFramePreviewAlwaysSitsOnIt) {
  RecordSeconds(4);
  replay->EnterReplay();
  KeyAt(2, {2, 5, 0});
  replay->SwitchPreviewMode();
  freeCamObject->transform().SetPosition({0, 0, 0});
  for (int f : {0, 3, 4}) {
    replay->GoToFrame(f);
    ExpectNear(freeCamObject->transform().position(), Vec3(2, 5, 0), 1e-5f);
  }
}

TEST_F(ReplayEditor, ThePathCarriesTheCameraBetweenKeyFramesOnThePlaybackClockThenLetsGo) {
  RecordSeconds(6);
  replay->EnterReplay();
  KeyAt(2, {0, 0, 0}, 60);
  KeyAt(4, {4, 0, 0}, 80);
  replay->GoToFrame(2);  // the first key frame is current
  speed->SetValue(0.5f);
  SetClock(100);
  replay->Play();
  // Playback at half speed from time stamp 2: time stamp 3 is due 2 s after Play, 4 after 4 s.
  TickAt(102);
  ExpectNear(freeCamObject->transform().position(), Vec3(2, 0, 0), 1e-3f);
  EXPECT_NEAR(freeCamera->fieldOfView, 70, 1e-3f);
  EXPECT_EQ(replay->currentCameraKeyFrame, 0);
  TickAt(103.99);
  EXPECT_EQ(replay->currentCameraKeyFrame, 0);
  TickAt(104.0);
  EXPECT_EQ(replay->currentCameraKeyFrame, 1);
  ExpectNear(freeCamObject->transform().position(), Vec3(4, 0, 0), 1e-3f);
  // The last key frame is current: the player has the camera again.
  freeCamObject->transform().SetPosition({9, 9, 9});
  TickAt(104.5);
  ExpectNear(freeCamObject->transform().position(), Vec3(9, 9, 9), 1e-6f);
}

TEST_F(ReplayEditor, PlayingFromBeforeTheFirstKeyFrameHoldsTheCameraThereUntilItIsDue) {
  RecordSeconds(6);
  replay->EnterReplay();
  KeyAt(2, {0, 0, 0});
  KeyAt(4, {4, 0, 0});
  replay->GoToFrame(0);
  SetClock(10);
  replay->Play();
  TickAt(11);  // time stamp 1
  ExpectNear(freeCamObject->transform().position(), Vec3(0, 0, 0), 1e-4f);
  TickAt(13);  // time stamp 3, halfway between the key frames
  ExpectNear(freeCamObject->transform().position(), Vec3(2, 0, 0), 1e-3f);
}

TEST_F(ReplayEditor, FieldOfViewSliderAndFisheyeSetTheCameras) {
  RecordSeconds(1);
  replay->EnterReplay();
  fov->SetValue(90);
  EXPECT_EQ(freeCamera->fieldOfView, 90);
  EXPECT_EQ(fovText->text, "FOV: 90");
  Settings::FisheyeCam = false;
  replay->ToggleFisheye();
  EXPECT_TRUE(Settings::FisheyeCam);
  EXPECT_EQ(freeCamera->fieldOfView, 120);
  EXPECT_EQ(mainCam->fieldOfView, 120);
  EXPECT_EQ(fovText->text, "FOV: 90");  // the slider's caption keeps its value
  replay->ToggleFisheye();
  EXPECT_FALSE(Settings::FisheyeCam);
  EXPECT_EQ(freeCamera->fieldOfView, 68);
  EXPECT_EQ(mainCam->fieldOfView, 68);
}

TEST_F(ReplayEditor, HideUIHidesOnlyTheEditingControls) {
  RecordSeconds(1);
  replay->EnterReplay();
  replay->HideUI();
  EXPECT_FALSE(controls->activeSelf());
  EXPECT_TRUE(gui->activeSelf());
}

TEST_F(ReplayEditor, ARespawnRemovesKeyFramesIconsAndPreview) {
  RecordSeconds(3);
  replay->EnterReplay();
  KeyAt(1, {1, 0, 0});
  KeyAt(2, {2, 0, 0});
  replay->SwitchPreviewMode();
  engine::GameObject* keyObject = replay->CameraKeyFrames[0]->gameObject();
  engine::GameObject* iconObject = replay->KeyFrameIcons()[0]->gameObject();
  replay->ExitReplay();
  replay->Reset();
  EXPECT_TRUE(replay->CameraKeyFrames.empty());
  EXPECT_TRUE(replay->KeyFrameIcons().empty());
  EXPECT_FALSE(replay->PreviewMode);
  EXPECT_FALSE(keyObject->IsAlive());
  EXPECT_FALSE(iconObject->IsAlive());
}

TEST_F(ReplayEditor, ReopeningPutsTheHandleOnTheFrameShown) {
  RecordSeconds(9);
  replay->EnterReplay();
  timeline->SetValue(5);
  ASSERT_EQ(replay->currentFrame, 5);
  replay->ExitReplay();
  replay->EnterReplay();
  EXPECT_EQ(replay->currentFrame, 0);
  EXPECT_EQ(timeline->value(), 0);
  // The old place is a scrub like any other.
  timeline->SetValue(5);
  EXPECT_EQ(replay->currentFrame, 5);
  // A request at the maximum keeps the frame, and the handle comes back to it.
  timeline->SetValue(10);
  EXPECT_EQ(replay->currentFrame, 5);
  EXPECT_EQ(timeline->value(), 5);
}

TEST_F(ReplayEditor, ExitStopsPlaybackAndThePuppetsSound) {
  RecordSeconds(5);
  replay->EnterReplay();
  SetClock(20);
  replay->Play();
  TickAt(21.5);
  ASSERT_TRUE(replay->isPlaying);
  ASSERT_TRUE(source->isPlaying());
  replay->ExitReplay();
  EXPECT_FALSE(replay->isPlaying);
  EXPECT_FALSE(source->isPlaying());
  const int frame = replay->currentFrame;
  TickAt(23);
  EXPECT_EQ(replay->currentFrame, frame);
}

TEST_F(ReplayEditor, EveryWayPlaybackStopsBringsTheEditingControlsBack) {
  RecordTimes({0, 0.25f, 0.5f});
  replay->EnterReplay();
  SetClock(5);
  replay->Play();
  EXPECT_FALSE(controls->activeSelf());
  replay->Play();  // paused (a button, Space or the pad's A: all call Play)
  EXPECT_TRUE(controls->activeSelf());
  replay->Play();
  TickAt(5.3);
  TickAt(5.6);
  ASSERT_EQ(replay->currentFrame, 2);
  EXPECT_FALSE(controls->activeSelf());
  TickAt(5.7);  // the end of the recording
  EXPECT_TRUE(controls->activeSelf());
  // Stopped at the end, the player may still hide them.
  replay->HideUI();
  TickAt(5.8);
  EXPECT_FALSE(controls->activeSelf());
}

}  // namespace
