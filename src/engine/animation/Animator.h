#pragma once
// Runs an animation controller on its object: parameters, the current state of layer 0,
// clips sampled onto named child objects, a playback speed factor, and the foot-goal pass in
// which behaviours on the same object set goals that a two-bone solver applies to the legs.
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/animation/AnimatorController.h"

namespace engine {

class Scene;
class GameObject;

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1 };

// The bones of one leg for the solver: hip (upper leg), knee (lower leg) and foot objects.
struct LegChain {
  GameObject* upper = nullptr;
  GameObject* lower = nullptr;
  GameObject* foot = nullptr;
};

class Animator : public Component {
 public:
  explicit Animator(std::shared_ptr<AnimatorController> controller = nullptr);

  void SetController(std::shared_ptr<AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  float speed = 1;  // playback speed factor
  // When set, behaviours on this object get OnAnimatorIK and the solver runs.
  bool ikPass = false;
  LegChain legs[2];

  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;

  // Name of the current state of layer 0.
  const std::string& CurrentStateName() const;
  bool IsInState(const std::string& name) const { return CurrentStateName() == name; }
  // Seconds the current state has played (scaled by the speeds).
  float StateTime() const;
  // Jumps to a state at once.
  void Play(const std::string& stateName, float normalizedTime = 0);

  // Foot goals; valid during OnAnimatorIK, read by the solver right after.
  void SetIKPositionWeight(AvatarIKGoal goal, float w);
  void SetIKRotationWeight(AvatarIKGoal goal, float w);
  void SetIKPosition(AvatarIKGoal goal, Vec3 worldPosition);
  void SetIKRotation(AvatarIKGoal goal, Quat worldRotation);
  float GetIKPositionWeight(AvatarIKGoal goal) const;
  float GetIKRotationWeight(AvatarIKGoal goal) const;
  Vec3 GetIKPosition(AvatarIKGoal goal) const;
  Quat GetIKRotation(AvatarIKGoal goal) const;

  // Frame stages.
  void Evaluate(float deltaTime);  // transitions, then clips sampled onto the children
  void RunIK();                    // OnAnimatorIK on this object's behaviours, then the solver

  std::unique_ptr<Component> Clone() const override;
  void OnAttach() override;
  void OnDetach() override;

  struct State;
  std::shared_ptr<State> state_;  // implementation state
 private:
  std::shared_ptr<AnimatorController> controller_;
};

// The frame loop's animation stage over every active animator of a scene.
void UpdateAnimators(Scene& scene, float deltaTime);
void RunAnimatorIK(Scene& scene);

// Two-bone solve: turns the upper and lower bones so the foot reaches the goal (or points at it
// when out of reach), keeping the knee in the plane of the current bend.
void SolveTwoBoneIK(LegChain& leg, Vec3 goalPosition, float positionWeight, Quat goalRotation, float rotationWeight);

}  // namespace engine
