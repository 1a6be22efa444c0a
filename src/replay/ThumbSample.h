#pragma once
// What the player's thumbs did in one recorded frame: both sticks (each reading with its
// configured axis added, as the skater reads them) and the held buttons. Recorded beside the
// replay's channels for the editor's input overlay; it never changes them.
#include <cstdint>

#include "engine/Math.h"

namespace engine {
class GameObject;
}

struct ThumbSample {
  enum Button : uint8_t { Push = 1, TurnLeft = 2, TurnRight = 4 };
  engine::Vec2 left{}, right{};  // -1..1
  uint8_t buttons = 0;

  bool held(Button b) const { return (buttons & b) != 0; }
  bool operator==(const ThumbSample& o) const { return left == o.left && right == o.right && buttons == o.buttons; }
  // The sticks and buttons of the skater object's controller this frame; all zero without one.
  static ThumbSample Read(const engine::GameObject* skater);
};
