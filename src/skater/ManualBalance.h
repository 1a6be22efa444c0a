#pragma once
// Manuals: rolling on the back wheels (a "Manual") or the front wheels (a "Nose manual").
//
// A manual is held with a stick part-way along the way it pops, short of the pop's travel, so
// it never loads a pop: the back foot's stick (right) pulled down between 0.25 and 0.7 for a
// quarter of a second starts a manual, the front foot's stick (left) pushed up as far starts a
// nose manual. The other stick must rest near the centre. Once in, the balance drifts and grows
// more restless the longer it lasts; the stick's depth inside its band steers it (deeper tips
// the board further). The balance reaching either end, or the manual lasting `kLongest`, drops
// the board back onto four wheels (a fall); letting the stick back ends it cleanly. Pulling on
// past the pop's travel and letting go pops out of the manual as from flat ground.
#include <string>

class ManualBalance {
 public:
  enum class Kind { None, Manual, Nose };
  enum class Change { None, Started, Ended, Fell };

  static constexpr float kBandNear = 0.25f;    // part-way: from here ...
  static constexpr float kBandFar = 0.7f;      // ... to here (the pop needs 0.75)
  static constexpr float kLetGo = 0.15f;       // a stick back inside this ends the manual cleanly
  static constexpr float kOtherStick = 0.25f;  // the other stick's vertical value must stay inside this to start
  static constexpr float kEntryHold = 0.25f;   // seconds in the band before the board tips up
  static constexpr float kMinSpeed = 1.0f;     // m/s: slower than this there is nothing to roll on
  static constexpr float kLongest = 12;        // seconds: the longest manual
  static constexpr float kSteer = 2.2f;        // balance per second at the band's far end
  static constexpr float kTopple = 0.6f;       // balance per second per unit of balance (it runs away)
  static constexpr float kWobble = 0.35f;      // balance per second of the drift, at the start ...
  static constexpr float kTiring = 0.12f;      // ... growing by this fraction every second
  static constexpr float kTilt = 11;           // degrees the board tips at even balance
  static constexpr float kTiltSwing = 6;       // more or less at either end of the balance

  // One frame: whether the skater rolls on the ground (not grinding, not in the air), his
  // speed, the front (left) and back (right) sticks' vertical values and the frame's length.
  Change Track(bool onGround, float speed, float frontY, float backY, float dt);
  // Ends a manual under way without a fall (a pop, a rail): true when one was under way.
  bool Stop();

  Kind kind() const { return kind_; }
  bool Active() const { return kind_ != Kind::None; }
  // "Manual" or "Nose manual"; empty when none.
  std::string Name() const;
  static const char* NameOf(Kind k);
  // -1..1: 0 in balance, towards +1 tipping further up, towards -1 dropping back.
  float Balance() const { return balance_; }
  float Seconds() const { return seconds_; }
  // How far the board tips nose up (a manual, > 0) or tail up (a nose manual, < 0), degrees.
  float TiltDegrees() const;
  // The manual that ended last: kind, seconds.
  Kind LastKind() const { return lastKind_; }
  float LastSeconds() const { return lastSeconds_; }

  // Combo points of a manual held this long: 2 plus 12 a second.
  static int Points(float seconds);

 private:
  // The stick's depth along the way it pops for kind k (positive away from the centre).
  static float Depth(Kind k, float frontY, float backY);
  float Drift() const;
  void End(Change how);

  Kind kind_ = Kind::None;
  Kind entering_ = Kind::None;
  float enteringFor_ = 0;
  float balance_ = 0;
  float seconds_ = 0;
  Kind lastKind_ = Kind::None;
  float lastSeconds_ = 0;
};
