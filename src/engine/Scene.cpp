/*
 * Takes scene objects and their behaviours from creation or cloning through waking and ticking to
 * their end. objects_ owns the memory, while roots_, children_ and behaviours_ hold plain pointers
 * into it. Destroying works in two steps: the life tokens end and the object is unlinked at once,
 * but the memory stays until FreeDestroyed, so pointers held by a running loop remain valid.
 * AwakeAndStartPending has to run before a new behaviour can tick, because the tick stages pass
 * over those not yet started.
 */
#include "engine/Scene.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : engine_(engine),
      buildIndex_(buildIndex),
      name_(std::move(name)),
      physics_(std::make_unique<PhysicsWorld>(*this)) {}

Scene::~Scene() {
  // Components leave the physics world and other registries before the world goes.
  std::vector<GameObject*> roots = roots_;
  // Walks a copy of the roots, since an OnDestroy may call Destroy and so change roots_.
  for (auto* r : roots) DestroyRecursive(r);
  behaviours_.clear();
  objects_.clear();
  physics_.reset();
}

GameObject* Scene::CreateObject(const std::string& name, GameObject* parent) {
  // Each object has its own allocation, so its address holds when objects_ grows.
  objects_.push_back(std::make_unique<GameObject>(this, name));
  GameObject* o = objects_.back().get();
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
  } else {
    roots_.push_back(o);
  }
  return o;
}

void Scene::AdoptRoot(GameObject* o) { roots_.push_back(o); }

void Scene::RemoveRoot(GameObject* o) { roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end()); }

void Scene::AddBehaviour(Behaviour* b) {
  behaviours_.push_back(b);
  // Sorting waits for AwakeAndStartPending; until then the newcomer sits at the end, and a tick
  // loop in progress keeps its positions.
  behavioursNeedSort_ = true;
}

// Copies depth first, leaving out ended components and children and those whose Clone returns
// null. It wakes nothing; Instantiate does that once the whole tree stands.
GameObject* Scene::CloneRecursive(GameObject& original, GameObject* parent) {
  GameObject* copy = CreateObject(original.name, parent);
  copy->tag = original.tag;
  copy->layer_ = original.layer_;
  copy->activeSelf_ = original.activeSelf_;
  copy->transform_.localPosition_ = original.transform_.localPosition_;
  copy->transform_.localRotation_ = original.transform_.localRotation_;
  copy->transform_.localScale_ = original.transform_.localScale_;
  for (auto& c : original.components_) {
    if (!c->IsAlive()) continue;
    if (auto cloned = c->Clone()) {
      cloned->enabled_ = c->enabled_;
      copy->Attach(std::move(cloned));
    }
  }
  for (auto* ch : original.children_)
    if (ch->IsAlive()) CloneRecursive(*ch, copy);
  return copy;
}

GameObject* Scene::Instantiate(GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
  GameObject* copy = CloneRecursive(original, parent);
  // The world pose is set before the wake loop, so Awake already sees the final placement.
  copy->transform().SetPositionAndRotation(position, rotation);
  // Copies wake at once, like objects created by the scene; they start before their first tick.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    GameObject* o = b->gameObject();
    // Copies that are inactive or disabled are left for AwakeAndStartPending. The flag is set
    // before Awake so that a nested Instantiate cannot wake the same behaviour twice.
    if (!b->awoken_ && b->IsActiveAndEnabled() && (o == copy || o->IsDescendantOf(copy))) {
      b->awoken_ = true;
      b->Awake();
    }
  }
  return copy;
}

void Scene::DestroyRecursive(GameObject* o) {
  if (!o->IsAlive()) return;
  // Children end before their parent. The list is copied because an OnDestroy may destroy a
  // sibling and shrink children_.
  for (auto* ch : std::vector<GameObject*>(o->children_)) DestroyRecursive(ch);
  for (auto& c : o->components_) {
    if (!c->IsAlive()) continue;
    // OnDestroy runs while the component's token still lives, so a Ref to it works there. A
    // behaviour that never woke gets no call.
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->awoken_) b->OnDestroy();
    c->OnDetach();
    c->Life().End();
  }
  o->life_.End();
  hasDestroyed_ = true;
}

void Scene::Destroy(GameObject* object) {
  if (!object || !object->IsAlive()) return;
  DestroyRecursive(object);
  // Only the top object is unlinked; its descendants have ended too and are freed with it.
  if (object->parent_) {
    auto& sib = object->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), object), sib.end());
    object->parent_ = nullptr;
  } else {
    RemoveRoot(object);
  }
}

void Scene::Destroy(Component* component) {
  if (!component || !component->IsAlive()) return;
  if (auto* b = dynamic_cast<Behaviour*>(component); b && b->awoken_) b->OnDestroy();
  component->OnDetach();
  component->Life().End();
  hasDestroyed_ = true;
}

// Skips inactive objects, unlike Find, and returns the earliest created match or null.
GameObject* Scene::FindWithTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (o->IsAlive() && o->tag == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->IsAlive() && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

GameObject* Scene::Find(const std::string& name) const {
  for (auto& o : objects_)
    if (o->IsAlive() && o->name == name) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::FindAll(const std::string& name) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->IsAlive() && o->name == name) out.push_back(o.get());
  return out;
}

void Scene::AwakeAndStartPending() {
  if (behavioursNeedSort_) {
    // The stable sort keeps equal orders as they were added: A(10), B(0), C(10) becomes B, A, C.
    std::stable_sort(behaviours_.begin(), behaviours_.end(),
                     [](Behaviour* a, Behaviour* b) { return a->ExecutionOrder() < b->ExecutionOrder(); });
    behavioursNeedSort_ = false;
  }
  // Awake may create further behaviours; index loops see them too.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    // Being enabled is not asked for here, only for Start below.
    if (!b->awoken_ && b->IsAlive() && b->gameObject()->IsAlive() && b->gameObject()->activeInHierarchy()) {
      b->awoken_ = true;
      b->Awake();
    }
  }
  // A second pass, so the behaviours woken above have all had Awake before the first Start. One
  // that a Start adds without waking waits for the next call.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b->awoken_ && !b->started_ && b->IsActiveAndEnabled()) {
      b->started_ = true;
      b->Start();
    }
  }
}

void Scene::FixedUpdateAll() {
  // Goes by index because a tick may add behaviours and reallocate the list; the new ones are not
  // started and are passed over.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b->started_ && b->IsActiveAndEnabled()) b->FixedUpdate();
  }
}

void Scene::UpdateAll() {
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b->started_ && b->IsActiveAndEnabled()) b->Update();
  }
}

void Scene::LateUpdateAll() {
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b->started_ && b->IsActiveAndEnabled()) b->LateUpdate();
  }
}

void Scene::ApplicationQuit() {
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    // Disabled and inactive behaviours hear of the quit too, provided they once woke.
    if (b->awoken_ && b->IsAlive() && b->gameObject()->IsAlive()) b->OnApplicationQuit();
  }
}

void Scene::FreeDestroyed() {
  if (!hasDestroyed_) return;
  hasDestroyed_ = false;
  // Must come before objects_ is trimmed, since the test reads each behaviour and its object.
  // Calling this inside a tick loop would shift entries under its index.
  behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(),
                                   [](Behaviour* b) { return !b->IsAlive() || !b->gameObject()->IsAlive(); }),
                    behaviours_.end());
  for (auto& o : objects_)
    if (o->IsAlive()) o->RemoveDeadComponents();
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [](const std::unique_ptr<GameObject>& o) { return !o->IsAlive(); }),
                 objects_.end());
}

}  // namespace engine
