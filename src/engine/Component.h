#pragma once
// Components live on scene objects. Behaviours are the components the game writes: the engine
// calls them at creation (Awake), at scene start (Start), every frame (Update, LateUpdate),
// every physics step (FixedUpdate), in the animation's foot-goal pass (OnAnimatorIK) and at
// application quit.
#include <memory>
#include <string>

#include "engine/Ref.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Engine;

class Component {
 public:
  Component() = default;
  Component(const Component&) = default;
  virtual ~Component() = default;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  Scene& scene() const;
  Engine& engine() const;
  Lifetime& Life() { return life_; }
  const Lifetime& Life() const { return life_; }
  bool IsAlive() const { return life_.Alive(); }

  // Whether this component takes part: a disabled collider does not collide, a disabled
  // behaviour gets no ticks.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);

  // A copy for Instantiate; components that cannot be copied return null and are left out.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }

  // Engine hooks.
  virtual void OnAttach() {}                  // just added to its object
  virtual void OnDetach() {}                  // about to be removed
  virtual void OnTransformChanged() {}        // its object's (or an ancestor's) transform was set
  virtual void OnHierarchyActiveChanged() {}  // its object became active or inactive
  virtual void OnEnabledChanged() {}

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  Lifetime life_;
};

class Behaviour : public Component {
 public:
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnAnimatorIK(int layer) {}
  virtual void OnApplicationQuit() {}
  virtual void OnDestroy() {}
  // Behaviours with a lower order start and tick first; equal orders keep creation order.
  virtual int ExecutionOrder() const { return 0; }

  // True when the behaviour should get ticks: alive, enabled and its object active.
  bool IsActiveAndEnabled() const;

 private:
  friend class Scene;
  bool awoken_ = false;
  bool started_ = false;
};

}  // namespace engine
