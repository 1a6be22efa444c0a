// The input overlay: the thumbs of the frame shown, with the trail of the half second before
// it, while scrubbing and during playback.
#include <gtest/gtest.h>

#include "ReplayEditorRig.h"

using engine::Vec2;

namespace {

// Records eight frames whose thumb values tell which frame they came from, then enters the replay,
// so the tests can read frame numbers off the overlay.
struct InputOverlayView : ReplayEditorRig {
  engine::InputOverlay* overlay = nullptr;
  void SetUp() override {
    ReplayEditorRig::SetUp();
    overlay = engine.activeScene()->CreateObject("InputOverlayDisplay", gui)->AddComponent<engine::InputOverlay>();
    replay->inputOverlay = overlay;
    // A frame every quarter second; the left stick's x carries the frame's index.
    for (int i = 0; i < 8; ++i) {
      ThumbSample s;
      s.left = {0.1f * float(i), 0};
      s.right = {0, -0.1f * float(i)};
      s.buttons = i % 2 ? ThumbSample::Push : ThumbSample::TurnLeft | ThumbSample::TurnRight;
      // The sample has to be handed over before Record, which adds the frame it belongs to.
      replay->SetNextThumbs(s);
      Record({0.25f * float(i)});
    }
    replay->EnterReplay();
  }
  std::vector<float> TrailX() const {
    std::vector<float> out;
    for (Vec2 v : overlay->left.trail) out.push_back(v.x);
    return out;
  }
  std::vector<bool> Held() const {
    std::vector<bool> out;
    for (auto& b : overlay->buttons) out.push_back(b.held);
    return out;
  }
};

TEST_F(InputOverlayView, ScrubbingShowsTheFramesThumbsAndTheHalfSecondBefore) {
  struct Case {
    int frame;
    std::vector<float> trail;
    std::vector<bool> held;  // push, left, right
  };
  // The trail leaves out the shown frame and includes one exactly half a second older. Frame 5 is
  // at 1.25 s, so the trail starts at 0.75 s with frames 3 and 4; frame 1 has only frame 0 before
  // it.
  for (const Case& c : {Case{0, {}, {false, true, true}}, Case{1, {0.0f}, {true, false, false}},
                        Case{5, {0.3f, 0.4f}, {true, false, false}}, Case{6, {0.4f, 0.5f}, {false, true, true}}}) {
    replay->GoToFrame(c.frame);
    EXPECT_FLOAT_EQ(overlay->left.value.x, 0.1f * float(c.frame)) << c.frame;
    EXPECT_FLOAT_EQ(overlay->right.value.y, -0.1f * float(c.frame)) << c.frame;
    EXPECT_EQ(TrailX(), c.trail) << c.frame;
    EXPECT_EQ(overlay->right.trail.size(), c.trail.size()) << c.frame;
    EXPECT_EQ(Held(), c.held) << c.frame;
  }
  EXPECT_EQ(overlay->buttons[0].label, "Push");
}

TEST_F(InputOverlayView, PlaybackMovesTheOverlayWithTheFrames) {
  replay->GoToFrame(2);
  SetClock(10);
  replay->Play();
  // Playback starts from frame 2 at 0.5 s. After 0.26 s it stands at 0.76 s, just past frame 3 at
  // 0.75 s.
  TickAt(10.26);
  EXPECT_EQ(replay->currentFrame, 3);
  EXPECT_FLOAT_EQ(overlay->left.value.x, 0.3f);
  EXPECT_EQ(TrailX(), (std::vector<float>{0.1f, 0.2f}));
}

TEST_F(InputOverlayView, AHiddenOverlayIsLeftAlone) {
  overlay->gameObject()->SetActive(false);
  replay->GoToFrame(4);
  // Frame 4 would show 0.4, so the 0 proves that GoToFrame passed over the inactive overlay.
  EXPECT_EQ(overlay->left.value.x, 0);
  overlay->gameObject()->SetActive(true);
  // ShowThumbs draws the current frame again without moving the replay, which lets the overlay
  // catch up once it is visible.
  replay->ShowThumbs();
  EXPECT_FLOAT_EQ(overlay->left.value.x, 0.4f);
}

}  // namespace
