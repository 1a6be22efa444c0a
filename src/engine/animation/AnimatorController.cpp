/*
 * Builds an animator's state machine through chained Add calls and looks its parts up by name.
 * Nothing is checked on adding, so a transition may name a state that is added later.
 */
#include "engine/animation/AnimatorController.h"

namespace engine {

AnimatorController& AnimatorController::AddBool(const std::string& n, bool def) {
  parameters.push_back({n, ParameterKind::Bool, def});
  return *this;
}

AnimatorController& AnimatorController::AddTrigger(const std::string& n) {
  parameters.push_back({n, ParameterKind::Trigger, false});
  return *this;
}

AnimatorController& AnimatorController::AddState(const std::string& n, std::shared_ptr<AnimationClip> clip,
                                                 float speed) {
  states.push_back({n, std::move(clip), speed});
  return *this;
}

AnimatorController& AnimatorController::AddTransition(AnimatorTransition t) {
  transitions.push_back(std::move(t));
  return *this;
}

// With duplicate names the first added wins. The pointer leads into the vector, so a later
// AddState can invalidate it.
const AnimatorState* AnimatorController::FindState(const std::string& n) const {
  for (const auto& s : states)
    if (s.name == n) return &s;
  return nullptr;
}

const AnimatorParameter* AnimatorController::FindParameter(const std::string& n) const {
  for (const auto& p : parameters)
    if (p.name == n) return &p;
  return nullptr;
}

}  // namespace engine
