#pragma once
// How much of the window's resolution the 3D scene is drawn at (widgets always draw at the
// full resolution), the device's default, and the automatic mode that follows the frame time.

namespace engine {

// The scene's share of the window's pixels along each side.
inline constexpr float kMinRenderScale = 0.4f, kMaxRenderScale = 1.0f;

float ClampRenderScale(float scale);

// The device's own default for `pixelRatio` window pixels per layout pixel (a browser's device
// pixel ratio; 1 on a desktop): the whole window on an ordinary screen, and about 1.5 scene
// pixels per layout pixel on a dense one, where more is hard to see and costs the square.
float DefaultRenderScale(float pixelRatio);

// The lowest scale the automatic mode goes to on a window of `windowPixelRatio` window pixels
// per layout pixel on a screen of `devicePixelRatio`: kMinRenderScale of the screen's own
// pixels, so a window drawn with fewer pixels than the screen has (a browser's canvas kept
// below a very dense screen's ratio) does not also draw a coarser scene.
float AutoRenderScaleFloor(float windowPixelRatio, float devicePixelRatio);

// The multisample count worth its cost for a quality level's `samples`: none on a dense screen
// (1.5 scene pixels or more per layout pixel), where an edge's steps are too small to see, and
// 4 or none otherwise, since 2 costs software and tiled renderers about as much as 4.
int MultisamplesThatPay(int samples, float scenePixelsPerLayoutPixel);

// Lowers the scale while frames run long and raises it when there is room, deciding at most
// once a second from the frames of that second. After lowering it waits a few seconds before
// raising, and a scale that ran long is not tried again for a while, so that it settles.
class AutoRenderScale {
 public:
  static constexpr float kTargetFrameSeconds = 1.0f / 60;
  static constexpr float kStep = 0.05f;          // a raise, and the smallest lowering
  static constexpr float kDecisionSeconds = 1;   // never two changes within this
  static constexpr float kRaiseHoldSeconds = 3;  // after a lowering, before the next raise
  static constexpr float kRetrySeconds = 20;     // before a scale that ran long is tried again

  // Starts at `scale` (clamped) with nothing measured.
  explicit AutoRenderScale(float scale = kMaxRenderScale);
  // One frame of `frameSeconds` (present to present); returns the scale to draw the next one
  // at, never above `ceiling` nor below `floor` (kMinRenderScale at least). A lone frame longer
  // than a quarter second (loading) is not counted, nor any over a second.
  float Update(float frameSeconds, float ceiling, float floor = kMinRenderScale);
  float scale() const { return scale_; }
  // A fresh start at `scale`, forgetting what ran long (a new window size, a new quality).
  void Reset(float scale);

 private:
  float scale_;
  float elapsed_ = 0;  // seconds of counted frames since the last decision
  int frames_ = 0;
  float sinceLowered_ = 1e9f;
  float tooSlowScale_ = 2;  // the lowest scale that ran long lately
  float sinceTooSlow_ = 1e9f;
  bool previousSlow_ = false;  // the last frame ran over a quarter second
};

}  // namespace engine
