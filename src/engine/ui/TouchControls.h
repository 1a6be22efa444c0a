#pragma once
// Drives the scene's on-screen controls (every FingerControl: VirtualJoystick, HoldButton,
// OnScreenStick, DragField) from touch fingers and the mouse, which counts as one more
// finger. A finger belongs to the topmost control it went down on until it lifts, so several
// controls can be held at once, each by its own finger. Positions are window pixels, y down.
#include <map>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Scene;
class Widget;

class TouchControls {
 public:
  static constexpr int kMouseFinger = 0;

  void FingerDown(Scene* scene, int finger, Vec2 position, Vec2 screen);
  void FingerMove(Scene* scene, int finger, Vec2 position, Vec2 screen);
  void FingerUp(Scene* scene, int finger);
  // Once a frame before the game reads the controls: sets each drag field's delta for this
  // frame and lets go of controls whose finger is gone or which were hidden.
  void BeginFrame(Scene* scene, Vec2 screen);
  bool FingerHeld(int finger) const { return fingers_.count(finger) > 0; }

 private:
  struct FingerState {
    Vec2 position;
    Vec2 dragThisFrame;  // pixels moved since the last BeginFrame
  };
  std::map<int, FingerState> fingers_;
  std::vector<Widget*> widgets_;
};

}  // namespace engine
