#pragma once
// Counts the yaw the skater turns between leaving the ground (or a rail) and coming down, and
// names the spin: "Frontside 180", "Backside 360", ... A turn counts as the next half turn once it
// is within 45 degrees of it, so a 150-degree turn is a 180 and a 320-degree one a 360.
//
// Frontside and backside follow the rider's body: for a regular rider (left foot at the nose,
// chest towards the board's right) a turn to the left, anticlockwise seen from above, opens the
// chest to the way he goes and is frontside; a goofy rider is the mirror image. Riding fakie does
// not change the sense: the body turns the same way.
#include <string>

class SpinCounter {
 public:
  static constexpr float kHalfTurnLeniency = 45;  // degrees short of a half turn that still count

  // Starts counting from the heading `yawDegrees` (0..360, as the transform reads it back).
  void Start(float yawDegrees);
  // Adds the turn from the last heading to this one, taking the shorter way round.
  void Track(float yawDegrees);
  // Signed degrees turned since Start: positive clockwise seen from above (a right turn).
  float Turned() const { return turned_; }

  // Half turns a signed turn amounts to (always >= 0).
  static int HalfTurns(float degrees);
  // "Frontside 180", "Backside 540"; empty below a half turn.
  static std::string Label(float degrees, bool goofy);
  // Points for the rotation alone: 10 for a 180, 30 for a 360, 60 for a 540, 100 for a 720, ...
  static int Points(float degrees);
  // The name of a trick with its spin: the spin before the flip ("Backside 360 Kickflip"), after
  // a nollie ("Nollie Frontside 180 Kickflip"), alone for a plain ollie or a pop without a trick
  // ("Frontside 180"). Without a half turn the trick keeps its name.
  static std::string TrickName(const std::string& trick, float degrees, bool goofy);

 private:
  float turned_ = 0;
  float last_ = 0;
};
