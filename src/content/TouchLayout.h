#pragma once
// The park's on-screen controls (a stick per foot, push, turn left, turn right) and the
// behaviour that lays them out for the window's shape: wide screens keep the turn buttons
// beside the sticks, 4:3 stacks them above push between the sticks, square and portrait
// screens put the three buttons in a row above the two sticks. The top-right corner stays free
// for the pause button.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

class TouchLayout : public engine::Behaviour {
 public:
  engine::Ref<engine::VirtualJoystick> LeftStick, RightStick;
  engine::Ref<engine::HoldButton> PushButton, LeftButton, RightButton;

  // Where one control goes: anchor, offset and size in reference pixels.
  struct Place {
    engine::Anchor anchor;
    engine::Vec2 offset, size;
  };
  struct Arrangement {
    Place leftStick, rightStick, push, turnLeft, turnRight;
  };
  // The arrangement for a window of `screen` pixels.
  static Arrangement Arrange(engine::Vec2 screen);
  // The controls under a "Controls" object, named "LeftStick", "RightStick", "PushButton",
  // "LeftButton" and "RightButton", with the layout behaviour on that object.
  static TouchLayout* Build(engine::Scene& scene);

  void Start() override { Apply(); }
  void Update() override { Apply(); }

 private:
  // Places the controls again when the window's size changed.
  void Apply();
  engine::Vec2 laidOutFor_{};
};
