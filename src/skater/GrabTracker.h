#pragma once
// Grabs in the air. Holding a stick out sideways grabs the board with that foot's hand: the back
// foot's stick (right) to the right is an "Indy" (back hand on the toe edge), to the left a
// "Tail grab"; the front foot's stick (left) to the left is a "Melon" (front hand on the heel
// edge), to the right a "Nose grab". A stick still out from the flick at take-off does not grab:
// it has to come back near the centre in the air first. Letting the stick back ends the grab.
#include <string>

class GrabTracker {
 public:
  static constexpr float kReach = 0.6f;        // sideways past this grabs ...
  static constexpr float kHold = 0.1f;         // ... once held this long
  static constexpr float kLetGo = 0.4f;        // a grab ends when the stick is back inside this
  static constexpr float kCentre = 0.3f;       // a stick inside this in the air may grab afterwards
  static constexpr float kMostUpright = 0.5f;  // a stick pushed further up or down is no grab

  // Which grab, and which hand holds it.
  enum class Hand { None, Front, Back };

  // Take-off: nothing held, neither stick armed until it has been near the centre.
  void TakeOff();
  // One frame in the air with this frame's stick values and length. True when a grab ended
  // this frame with the stick let back (the grab then is in LastName and LastSeconds).
  bool Track(float lx, float ly, float rx, float ry, float dt);
  // Coming down ends the tracking; the grab still held, if any, stays in Name until TakeOff.
  bool Holding() const { return !name_.empty(); }
  const std::string& Name() const { return name_; }
  float Seconds() const { return seconds_; }
  Hand HoldingHand() const { return hand_; }
  const std::string& LastName() const { return lastName_; }
  float LastSeconds() const { return lastSeconds_; }

  // The name a stick position grabs, or empty: (x, y) of the left (front) or right (back) stick.
  static std::string GrabFor(bool frontStick, float x, float y);
  // Combo points of a grab held this long: its own points plus 15 a second.
  static int Points(const std::string& name, float seconds);

 private:
  struct StickState {
    bool armed = false;  // has been near the centre since take-off
    float outFor = 0;    // seconds held out at a grab position
    std::string aiming;  // the grab it is held out at
  };
  void Aim(StickState& s, bool front, float x, float y, float dt);

  StickState front_, back_;
  std::string name_;
  float seconds_ = 0;
  Hand hand_ = Hand::None;
  std::string lastName_;
  float lastSeconds_ = 0;
};
