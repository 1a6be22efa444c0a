/*
 * Components reach their scene and engine through owner_, which must be set before these accessors
 * run.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
Engine& Component::engine() const { return owner_->scene().engine(); }

// The flag changes before the hook, so OnEnabledChanged sees the new state.
void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  OnEnabledChanged();
}

bool Behaviour::IsActiveAndEnabled() const {
  return IsAlive() && enabled() && gameObject() && gameObject()->IsAlive() && gameObject()->activeInHierarchy();
}

}  // namespace engine
