#pragma once
// The rider: a jointed figure of simple shapes (hips, spine, chest, head, two arms, two legs of
// thigh, shin and foot) with its animation controller. The figure faces its own +z and stands
// sideways on the board: with the rest turn of 90 degrees its left side points to the nose,
// so the left foot is the front foot.
//
// Controller: bools "IsGrounded", "Crouch", "Switch", "IsGrinding"; triggers "PopOllie",
// "PopFlip", "PopHeel"; states "Ride", "Crouch", "Switch", "Air", "PopOllie", "PopFlip",
// "PopHeel", "Grind".
//
// The figure wears the outfit's top (spine, chest, upper arms), bottom (hips, legs), shoes and
// skin (neck, head, forearms, hands), and carries the hair models on its head with a `Haircut`
// that shows the chosen one. The menu's character is the same figure, standing.
#include <memory>
#include <string>

#include "engine/animation/AnimatorController.h"

namespace engine {
class Animator;
class GameObject;
class Scene;
}  // namespace engine
class Haircut;
class SkaterOutfit;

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
  Haircut* haircut = nullptr;  // on the root; its models hang on the head

  // Builds the rider under `parent` with the shared controller; the legs are handed to the
  // animator's foot solver (legs[0] left, legs[1] right) and the foot-goal pass is on.
  static CharacterRig Build(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                            const SkaterOutfit& outfit);
  // The same figure standing at ease and facing its own +z (no rest turn, no foot solver), with
  // an idle controller: the main menu's character.
  static CharacterRig BuildStanding(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                                    const SkaterOutfit& outfit);
  // The character controller, made once and shared by every rider (live skater and puppet).
  static std::shared_ptr<engine::AnimatorController> Controller();

 private:
  static CharacterRig BuildFigure(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                                  const SkaterOutfit& outfit);
};
