#pragma once
// The board's trick animations: one clip per trick name, played by the board's own animation
// controller. The rest state "zero" has no clip, so between tricks the board's pose belongs to
// `Skateboard`; each trick clip turns the board and ends at rest, then goes back to "zero".
//
// Board axes: z along the board (nose at +z), y up, x towards the rider's toes. A flip rolls
// the board about z, a shove-it turns it about y; a nollie trick is the mirror image across
// the board's middle (the pop and the turn about y change sides, the roll stays).
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"

class BoardTricks {
 public:
  struct Motion {
    float roll = 0;   // degrees about the board's long axis over the trick
    float yaw = 0;    // degrees about the up axis
    float pitch = 0;  // pop tilt at the snap; negative raises the nose
  };

  // The 26 trick names, regular table first.
  static const std::vector<std::string>& TrickNames();
  // How the named trick turns the board; false for an unknown name.
  static bool MotionOf(const std::string& trickName, Motion& out);
  // The trick's clip on the board object itself ("" track), `length` seconds long, ending at
  // the identity rotation and zero position.
  static std::shared_ptr<engine::AnimationClip> MakeClip(const std::string& trickName, float length);
  // The board's trick controller: "zero" plus a state and a trigger per trick name. Clips run
  // for 90 % of `trickDuration` so the board is at rest when the stick pose takes over.
  static std::shared_ptr<engine::AnimatorController> MakeController(float trickDuration);
};
