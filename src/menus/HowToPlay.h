#pragma once
// The main menu's "How to play" page: every gesture with a small diagram of the two sticks
// (and the buttons) that plays the gesture over and over while the page is shown.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

class HowToPlay : public engine::Behaviour {
 public:
  // One moment of a gesture: the sticks' positions (x right, y up) and the buttons held.
  struct Key {
    float t;  // 0..1 of the gesture's cycle
    engine::Vec2 left, right;
    unsigned held = 0;  // bit 0 push, 1 turn left, 2 turn right
  };
  struct Gesture {
    std::string name, how;
    std::vector<Key> keys;  // in time order; the sticks move in straight lines between them
  };
  static const std::vector<Gesture>& Gestures();
  // The sticks and buttons of a gesture at `t` (0..1) of its cycle.
  static Key At(const Gesture& g, float t);

  std::vector<engine::Ref<engine::InputOverlay>> diagrams;  // one per gesture, in order
  float cycleSeconds = 2.2f;
  float trailSeconds = 0.4f;

  void Update() override;

 private:
  float clock_ = 0;
};
