/*
 * Carries changes through the object tree. A change of parent or active flag runs from an object
 * down to its descendants, so live components hear of changes made above them, while
 * activeInHierarchy and IsDescendantOf climb the parent links. SetParent moves an object between
 * its parent's children_ and the scene's roots. Dead components are skipped until
 * RemoveDeadComponents erases them.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <sstream>

#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

GameObject::GameObject(Scene* scene, std::string name_) : name(std::move(name_)), scene_(scene), transform_(this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Warning("Layer out of range for " + name);
    return;
  }
  layer_ = layer;
}

void GameObject::SetLayerRecursively(int layer) {
  SetLayer(layer);
  for (auto* c : children_) c->SetLayerRecursively(layer);
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  NotifyActiveChanged();
}

// Descendants hear of it even when their own flag is off, so a component has to query its state
// rather than assume that it changed.
void GameObject::NotifyActiveChanged() {
  for (auto& c : components_)
    if (c->IsAlive()) c->OnHierarchyActiveChanged();
  for (auto* ch : children_) ch->NotifyActiveChanged();
}

void GameObject::NotifyTransformChanged() {
  transform_.worldValid_ = false;
  for (auto& c : components_)
    if (c->IsAlive()) c->OnTransformChanged();
  for (auto* ch : children_) ch->NotifyTransformChanged();
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  // IsDescendantOf starts at the parent, so the object itself needs its own test; a cycle would
  // make the parent walks endless.
  if (newParent && (newParent == this || newParent->IsDescendantOf(this))) {
    Log::Error("Cannot parent " + name + " under its own descendant");
    return;
  }
  // Read before the links change, because afterwards the world values would follow from the new
  // parent.
  Vec3 worldPos = transform_.position();
  Quat worldRot = transform_.rotation();
  Vec3 worldScale = transform_.lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else {
    scene_->RemoveRoot(this);
  }
  parent_ = newParent;
  if (parent_)
    parent_->children_.push_back(this);
  else
    scene_->AdoptRoot(this);
  if (keepWorld) {
    transform_.worldValid_ = false;
    Transform* p = transform_.parent();
    transform_.localPosition_ = p ? p->InverseTransformPoint(worldPos) : worldPos;
    transform_.localRotation_ = p ? (p->rotation().Inverse() * worldRot).Normalized() : worldRot;
    Vec3 ps = p ? p->lossyScale() : Vec3::One();
    // Under a parent with world scale 2, a world scale of 6 becomes 6 / 2 = 3; where the parent's
    // scale is 0 the world value is taken as it is.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    transform_.localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
  }
  NotifyTransformChanged();
  NotifyActiveChanged();
}

bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
  for (const GameObject* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

GameObject* GameObject::Find(const std::string& nameOrPath) const {
  if (nameOrPath.find('/') != std::string::npos) {
    const GameObject* cur = this;
    std::stringstream ss(nameOrPath);
    std::string part;
    // Each part is matched against direct children only, without going back: "a/b" fails if the
    // first live "a" has no "b", even when a second one has.
    while (std::getline(ss, part, '/')) {
      const GameObject* next = nullptr;
      for (auto* ch : cur->children_)
        if (ch->IsAlive() && ch->name == part) {
          next = ch;
          break;
        }
      if (!next) return nullptr;
      cur = next;
    }
    return const_cast<GameObject*>(cur);
  }
  for (auto* ch : children_) {
    if (!ch->IsAlive()) continue;
    if (ch->name == nameOrPath) return ch;
    if (GameObject* found = ch->Find(nameOrPath)) return found;
  }
  return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // Runs once owner_ is set and the component is stored, so OnAttach can already reach its object.
  raw->OnAttach();
  if (auto* b = dynamic_cast<Behaviour*>(raw)) scene_->AddBehaviour(b);
}

void GameObject::RemoveDeadComponents() {
  components_.erase(std::remove_if(components_.begin(), components_.end(),
                                   [](const std::unique_ptr<Component>& c) { return !c->IsAlive(); }),
                    components_.end());
}

}  // namespace engine
