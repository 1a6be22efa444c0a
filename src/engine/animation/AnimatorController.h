#pragma once
// The state machine an Animator runs: parameters (bools and triggers), named states with an
// optional clip and speed, and transitions between them. Shared by every Animator using it.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"

namespace engine {

enum class ParameterKind { Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  ParameterKind kind = ParameterKind::Bool;
  bool defaultValue = false;
};

// A transition's condition: a bool equal to `value`, or a trigger that is set (and consumed
// when the transition is taken).
struct TransitionCondition {
  std::string parameter;
  bool value = true;
};

// Each frame the animator takes the first transition whose conditions hold: any-state ones
// first, then those of the current state, each group in the order added. An any-state
// transition into the current state is taken only when a trigger asks for it (it restarts the
// state); otherwise a bool condition would hold the state at its start for ever.
struct AnimatorTransition {
  std::string from;  // state name, or "" for any state
  std::string to;
  std::vector<TransitionCondition> conditions;  // all must hold
  // With an exit time the transition waits until the source state's clip has played this
  // fraction of its length (1 = its end); negative means no exit time. A state without a clip
  // (or with an empty one) has reached any exit time.
  float exitTime = -1;
  float duration = 0.1f;  // cross-fade in seconds (of animator time); 0 switches at once
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;  // may be null: the state only holds the pose
  float speed = 1;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;  // states[0] is the entry state unless defaultState is set
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;

  AnimatorController& AddBool(const std::string& n, bool def = false);
  AnimatorController& AddTrigger(const std::string& n);
  AnimatorController& AddState(const std::string& n, std::shared_ptr<AnimationClip> clip = nullptr, float speed = 1);
  AnimatorController& AddTransition(AnimatorTransition t);

  const AnimatorState* FindState(const std::string& n) const;
  const AnimatorParameter* FindParameter(const std::string& n) const;
};

}  // namespace engine
