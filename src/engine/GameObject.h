/*
 * Joins a node of the scene tree to the components it carries. The object owns its components, but
 * its links to scene, parent and children are plain pointers that it does not delete. AddComponent
 * hands a new component to Attach, and the lookup templates walk components_ in attach order, skip
 * dead entries and match by dynamic_cast, so asking for a base class finds derived components too.
 */
#pragma once
// A scene object: name, tag, layer, own active flag, parent and children, a transform and
// components. Objects belong to their scene and vanish with it.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

namespace engine {

class Scene;

class GameObject {
 public:
  GameObject(Scene* scene, std::string name);
  ~GameObject();
  // Components point back to their object through owner_, so a copy could not share them;
  // declaring these two also rules out moving.
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";

  int layer() const { return layer_; }
  void SetLayer(int layer);  // 0..31
  void SetLayerRecursively(int layer);

  // The object's own flag, regardless of its parents.
  bool activeSelf() const { return activeSelf_; }
  // Active and every parent active.
  bool activeInHierarchy() const;
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  Lifetime& Life() { return life_; }
  bool IsAlive() const { return life_.Alive(); }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  // Throws std::out_of_range for a bad index, negative ones included, as they convert to huge
  // unsigned values.
  GameObject* child(int i) const { return children_.at(i); }
  // Re-parents; keepWorld keeps the world placement, otherwise the local values stay.
  void SetParent(GameObject* newParent, bool keepWorld = true);
  // First descendant (depth first) with this name, or a path "a/b/c" of child names.
  GameObject* Find(const std::string& nameOrPath) const;
  bool IsDescendantOf(const GameObject* ancestor) const;

  // The returned pointer stays owned by the object; OnAttach has already run when the caller gets
  // it.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Looks at the object itself first, then depth first through its children. With includeInactive
  // false an inactive object hides its whole subtree.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
      if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // Begins at the object itself and ignores active flags.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  // All levels append to the same vector, an object's own components before those of its children.
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (auto* ch : children_) ch->CollectInChildren<T>(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> c);
  void NotifyTransformChanged();
  void NotifyActiveChanged();
  void RemoveDeadComponents();

  Scene* scene_;
  int layer_ = 0;
  bool activeSelf_ = true;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  // Members are destroyed in reverse order, so transform_ and life_ are gone before components_ is
  // freed: a component's destructor must not use them.
  Transform transform_;
  Lifetime life_;
};

}  // namespace engine
