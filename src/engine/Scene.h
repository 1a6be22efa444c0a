#pragma once
// A loaded scene: its objects, the behaviours in tick order, its physics world and registries
// of engine components by kind. Everything in it ends when the scene is unloaded.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

class Engine;
class PhysicsWorld;

class Scene {
  friend class Engine;

 public:
  Scene(Engine& engine, int buildIndex, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return engine_; }
  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }
  PhysicsWorld& physics() { return *physics_; }
  // True for a scene built beside the active one for a picture (Engine::BuildSceneApart): it
  // never starts or ticks.
  bool builtApart() const { return builtApart_; }

  GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
  // A deep copy of a template object (with every component that can be copied) at a world
  // position and rotation, optionally under a parent.
  GameObject* Instantiate(GameObject& original, Vec3 position, Quat rotation, GameObject* parent = nullptr);
  // The object ends now (every Ref to it reads null, it gets no more ticks) and is freed at
  // the end of the frame.
  void Destroy(GameObject* object);
  void Destroy(Component* component);

  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindAllWithTag(const std::string& tag) const;
  GameObject* Find(const std::string& name) const;
  // Every live object of that name, active or not, in creation order.
  std::vector<GameObject*> FindAll(const std::string& name) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  template <class T>
  T* FindComponent() const {
    for (auto* r : roots_)
      if (T* t = r->GetComponentInChildren<T>(true)) return t;
    return nullptr;
  }

  // Registries of engine components by kind (colliders, animators, cameras, widgets ...).
  template <class T>
  void Register(T* c) {
    registry_[typeid(T)].push_back(c);
  }
  template <class T>
  void Unregister(T* c) {
    auto& v = registry_[typeid(T)];
    v.erase(std::remove(v.begin(), v.end(), static_cast<void*>(c)), v.end());
  }
  template <class T>
  std::vector<T*> Registered() const {
    std::vector<T*> out;
    auto it = registry_.find(typeid(T));
    if (it != registry_.end())
      for (void* p : it->second) out.push_back(static_cast<T*>(p));
    return out;
  }

  // Frame stages, called by the engine's frame loop.
  void AwakeAndStartPending();
  void FixedUpdateAll();
  void UpdateAll();
  void LateUpdateAll();
  void ApplicationQuit();
  void FreeDestroyed();
  // Every behaviour in tick order (for listeners and tests).
  template <class F>
  void ForEachActiveBehaviour(F&& f) {
    for (size_t i = 0; i < behaviours_.size(); ++i)
      if (behaviours_[i]->IsActiveAndEnabled()) f(*behaviours_[i]);
  }

 private:
  friend class GameObject;
  void AddBehaviour(Behaviour* b);
  void AdoptRoot(GameObject* o);
  void RemoveRoot(GameObject* o);
  void DestroyRecursive(GameObject* o);
  GameObject* CloneRecursive(GameObject& original, GameObject* parent);

  Engine& engine_;
  int buildIndex_;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Behaviour*> behaviours_;
  bool behavioursNeedSort_ = false;
  bool hasDestroyed_ = false;
  bool builtApart_ = false;
  std::unordered_map<std::type_index, std::vector<void*>> registry_;
  std::unique_ptr<PhysicsWorld> physics_;
};

}  // namespace engine
