#pragma once
// The board under the skater's feet. While a board trick runs its own animator plays the trick
// and its colliders are off; otherwise every physics step poses the board and the character's
// body from the stick factors: at rest on the ground, tilted and turned towards the sticks'
// target in the air and on a rail.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "skater/SkaterTuning.h"

class IKFootPlacement;
class SkController;

class Skateboard : public engine::Behaviour {
 public:
  // The tuning starts at the game's (skater/SkaterTuning.h); the scene sets it again.
  float TrickDuration = kGameTuning.TrickDuration;    // s a board trick runs before the stick pose takes over
  float TrickStartTime = 0;                           // s, game clock when the current or last trick started
  float BoneAngle = kGameTuning.BoneAngle;            // degrees of board pitch (and character roll) at full BoneFactor
  int MaxFeetRotation = kGameTuning.MaxFeetRotation;  // degrees of board yaw at full RotateFactor
  engine::Ref<engine::Animator> SkateAnimator;        // the board's trick animator, found at start
  engine::Ref<IKFootPlacement> FootPlacement;
  engine::Ref<engine::GameObject> Character;  // the character's body, turned with the pose
  float BoneFactor = 0;                       // -1..1, from the sticks' vertical values
  float RotateFactor = 0;                     // -1..1, from the sticks' horizontal values
  bool Trick = false;                         // a board trick is running
  bool IsGrounded = true;                     // the skater's flags, mirrored every frame by trick recognition
  bool IsGrinding = false;
  engine::Ref<SkController> Controller;                  // the skater, found at start
  float zRot = 0;                                        // roll of the pose; the trucks write it on a rail
  std::vector<engine::Ref<engine::Collider>> colliders;  // off while a trick runs

  void Start() override;
  void FixedUpdate() override;

  // Starts a board trick; ignored while one is still running.
  void PerformTrick(const std::string& trickName);
  // The board's pose for the replay: identity while a trick animation owns the board.
  engine::Quat GetLocalRot() const;
  void SetGround(bool b) { IsGrounded = b; }
  void SetGrinding(bool b) { IsGrinding = b; }
  void SetBoneFactor(float f);
  void SetRotateFactor(float f);

 private:
  void SetFootWeight(float w);
  void EnableColliders(bool on);
  bool ControllerGrinding() const;
};
