#pragma once
// Runs an animation controller on its object: parameters, the current state of layer 0,
// clips sampled onto named child objects, a playback speed factor, and the foot-goal pass in
// which behaviours on the same object set goals that a two-bone solver applies to the legs.
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/animation/AnimatorController.h"

namespace engine {

class Scene;
class GameObject;

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1 };

// The bones of one leg for the solver: hip (upper leg), knee (lower leg) and foot objects,
// each a child (not necessarily direct) of the one before. Safe handles: a destroyed bone
// reads null and the solver leaves that leg alone.
struct LegChain {
  Ref<GameObject> upper;
  Ref<GameObject> lower;
  Ref<GameObject> foot;
};

class Animator : public Component {
 public:
  explicit Animator(std::shared_ptr<AnimatorController> controller = nullptr);

  void SetController(std::shared_ptr<AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  float speed = 1;  // playback speed factor: multiplies clip time and cross-fade time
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
  // Jumps to a state at once (no cross-fade); normalizedTime is a fraction of its clip.
  void Play(const std::string& stateName, float normalizedTime = 0);

  // Foot goals; valid during OnAnimatorIK, read by the solver right after. Before each
  // OnAnimatorIK the weights are 0 and the goals sit on the animated feet. Weights clamp to 0..1.
  void SetIKPositionWeight(AvatarIKGoal goal, float w);
  void SetIKRotationWeight(AvatarIKGoal goal, float w);
  void SetIKPosition(AvatarIKGoal goal, Vec3 worldPosition);
  void SetIKRotation(AvatarIKGoal goal, Quat worldRotation);
  float GetIKPositionWeight(AvatarIKGoal goal) const;
  float GetIKRotationWeight(AvatarIKGoal goal) const;
  Vec3 GetIKPosition(AvatarIKGoal goal) const;
  Quat GetIKRotation(AvatarIKGoal goal) const;

  // Frame stages.
  // At most one transition (taken on the parameters and times the last frame left), then the
  // clock advances by deltaTime x speed x state speed and the clip is sampled onto the children.
  void Evaluate(float deltaTime);
  void RunIK();  // OnAnimatorIK on this object's behaviours, then the solver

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

// Two-bone solve in world space: turns the upper and lower bones so the foot reaches the goal
// blended from the foot by positionWeight (or the straight leg points at it when out of reach),
// keeping the knee in the plane of the current bend; then slerps the foot's world rotation to
// goalRotation by rotationWeight. Weights 0 leave the pose alone.
void SolveTwoBoneIK(LegChain& leg, Vec3 goalPosition, float positionWeight, Quat goalRotation, float rotationWeight);

}  // namespace engine
