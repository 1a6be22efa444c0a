#pragma once
// The rider: a jointed figure of simple shapes (hips, spine, chest, head, two arms, two legs of
// thigh, shin and foot) with its animation controller. The figure faces its own +z and stands
// sideways on the board: with the rest turn of 90 degrees its left side points to the nose,
// so the left foot is the front foot.
//
// Controller: bools "IsGrounded", "Crouch", "Switch", "IsGrinding"; triggers "PopOllie",
// "PopFlip", "PopHeel"; states "Ride", "Crouch", "Switch", "Air", "PopOllie", "PopFlip",
// "PopHeel", "Grind".
#include <memory>
#include <string>

#include "engine/animation/AnimatorController.h"

namespace engine {
class Animator;
class GameObject;
class Scene;
}  // namespace engine

class CharacterRig {
 public:
  // Heights above the wheels' contact with the ground.
  static constexpr float kHipsHeight = 1.05f;
  static constexpr float kThighLength = 0.44f, kShinLength = 0.44f;
  static constexpr float kAnkleHeight = 0.07f;  // ankle joint above the sole

  engine::GameObject* root = nullptr;  // the character object (carries the Animator)
  engine::Animator* animator = nullptr;
  engine::GameObject* hips = nullptr;
  engine::GameObject* head = nullptr;
  engine::GameObject* leftFoot = nullptr;
  engine::GameObject* rightFoot = nullptr;

  // Builds the figure under `parent` with the shared controller; the legs are handed to the
  // animator's foot solver (legs[0] left, legs[1] right) and the foot-goal pass is on.
  static CharacterRig Build(engine::Scene& scene, engine::GameObject* parent, const std::string& name);
  // The character controller, made once and shared by every rider (live skater and puppet).
  static std::shared_ptr<engine::AnimatorController> Controller();
};
