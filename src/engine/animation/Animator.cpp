/*
 * Plays an animator controller's state machine on a game object. Each Evaluate picks at most one
 * transition, advances the state's clock and writes the sampled clip to the bound child objects,
 * blended with a held pose while a cross-fade lasts. RunIK then lets behaviours set foot goals and
 * hands each weighted leg to the solver. It works on the pose Evaluate left, so running it first
 * would let rotation tracks overwrite the solved legs. Parameters, clock, fade, bindings and goals
 * live in one State block per animator, while the controller is shared.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

namespace {

// For a trigger, value means set and not yet consumed by a transition or cleared by ResetTrigger.
struct Parameter {
  ParameterKind kind;
  bool value;
};

struct IKGoal {
  float positionWeight = 0;
  float rotationWeight = 0;
  Vec3 position;
  Quat rotation;
};

// A pose captured when a cross-fade starts; the fade blends from it to the new state's clip.
struct HeldPose {
  Ref<GameObject> object;
  Vec3 position;
  Quat rotation;
};

// Walks direct children by name; "" is the object itself.
GameObject* FindChildPath(GameObject* root, const std::string& path) {
  if (path.empty()) return root;
  GameObject* cur = root;
  std::stringstream ss(path);
  std::string part;
  while (cur && std::getline(ss, part, '/')) {
    GameObject* next = nullptr;
    // Among living children of the same name the first one wins; a part without a match ends the
    // walk with null.
    for (GameObject* ch : cur->children())
      if (ch->IsAlive() && ch->name == part) {
        next = ch;
        break;
      }
    cur = next;
  }
  return cur;
}

// The path of names from root down to object, or nullopt when object is not below root.
std::optional<std::string> PathBelow(const GameObject* root, const GameObject* object) {
  // Names are gathered from the object upwards, so they are joined in reverse; root itself gives
  // an empty path, which FindChildPath maps back to root.
  std::vector<std::string> names;
  for (const GameObject* o = object; o; o = o->parent()) {
    if (o == root) {
      std::string path;
      for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
      return path;
    }
    names.push_back(o->name);
  }
  return std::nullopt;
}

}  // namespace

struct Animator::State {
  std::map<std::string, Parameter> parameters;
  int current = -1;  // index into the controller's states
  float time = 0;    // seconds the current state has played
  std::vector<HeldPose> fadeFrom;
  float fadeElapsed = 0, fadeDuration = 0;
  std::map<const AnimationClip*, std::vector<Ref<GameObject>>> bindings;
  IKGoal goals[2];
  std::set<std::string> warned;
  // A copied animator finds its leg bones again below its own object by these paths.
  std::optional<std::string> legPaths[2][3];
  // Set by Clone and cleared by the first RunIK that gets past its early return, which looks the
  // paths up.
  bool legPathsPending = false;
};

Animator::Animator(std::shared_ptr<AnimatorController> controller) : state_(std::make_shared<State>()) {
  SetController(std::move(controller));
}

// Starts over with the new controller: parameters return to their defaults and any fade is
// dropped. Bindings must go too, because their keys are raw clip pointers that do not keep a clip
// alive. Foot goals, leg bones and the record of warnings given stay.
void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
  controller_ = std::move(controller);
  State& s = *state_;
  s.parameters.clear();
  s.current = -1;
  s.time = 0;
  s.fadeFrom.clear();
  s.fadeDuration = s.fadeElapsed = 0;
  s.bindings.clear();
  if (!controller_) return;
  for (const auto& p : controller_->parameters)
    s.parameters[p.name] = {p.kind, p.kind == ParameterKind::Bool && p.defaultValue};
  if (controller_->states.empty()) return;
  s.current = 0;
  if (!controller_->defaultState.empty()) {
    const AnimatorState* def = controller_->FindState(controller_->defaultState);
    if (def)
      s.current = static_cast<int>(def - controller_->states.data());
    else
      Log::Warning("Animator controller '" + controller_->name + "' has no default state '" +
                   controller_->defaultState + "'");
  }
}

// Unknown names are reported once per animator, not every frame.
static void WarnOnce(Animator::State& s, const std::string& what) {
  // The insert reports true only the first time a text is added, so the full message is the key.
  if (s.warned.insert(what).second) Log::Warning(what);
}

// A parameter of the other kind counts as missing, so SetBool on a trigger warns and changes
// nothing.
static Parameter* FindParam(Animator::State& s, const std::string& name, ParameterKind kind, const char* owner) {
  auto it = s.parameters.find(name);
  if (it == s.parameters.end() || it->second.kind != kind) {
    WarnOnce(s, std::string("Animator on '") + owner + "': no " + (kind == ParameterKind::Bool ? "bool" : "trigger") +
                    " parameter '" + name + "'");
    return nullptr;
  }
  return &it->second;
}

static const char* OwnerName(const Animator& a) { return a.gameObject() ? a.gameObject()->name.c_str() : ""; }

void Animator::SetBool(const std::string& name, bool value) {
  if (Parameter* p = FindParam(*state_, name, ParameterKind::Bool, OwnerName(*this))) p->value = value;
}

bool Animator::GetBool(const std::string& name) const {
  Parameter* p = FindParam(*state_, name, ParameterKind::Bool, OwnerName(*this));
  return p && p->value;
}

void Animator::SetTrigger(const std::string& name) {
  if (Parameter* p = FindParam(*state_, name, ParameterKind::Trigger, OwnerName(*this))) p->value = true;
}

void Animator::ResetTrigger(const std::string& name) {
  if (Parameter* p = FindParam(*state_, name, ParameterKind::Trigger, OwnerName(*this))) p->value = false;
}

// Unlike GetBool, this looks the name up directly and gives false for an unknown one without a
// warning.
bool Animator::IsTriggerSet(const std::string& name) const {
  auto it = state_->parameters.find(name);
  return it != state_->parameters.end() && it->second.kind == ParameterKind::Trigger && it->second.value;
}

const std::string& Animator::CurrentStateName() const {
  static const std::string none;
  if (!controller_ || state_->current < 0 || state_->current >= int(controller_->states.size())) return none;
  return controller_->states[state_->current].name;
}

float Animator::StateTime() const { return state_->time; }

// Parameters are left alone, so a trigger set before the jump can still fire a transition in the
// next Evaluate. An unknown state warns once and keeps the current one playing.
void Animator::Play(const std::string& stateName, float normalizedTime) {
  const AnimatorState* st = controller_ ? controller_->FindState(stateName) : nullptr;
  if (!st) {
    WarnOnce(*state_, std::string("Animator on '") + OwnerName(*this) + "': no state '" + stateName + "'");
    return;
  }
  // FindState returns a pointer into the states vector, so subtracting its start gives the index.
  state_->current = static_cast<int>(st - controller_->states.data());
  // For a clip of 2 seconds, normalizedTime 0.5 starts at 1 second.
  state_->time = st->clip ? normalizedTime * st->clip->length() : 0;
  state_->fadeFrom.clear();
  state_->fadeDuration = state_->fadeElapsed = 0;
}

namespace {

// An empty condition list holds at once and an unknown parameter fails it. For triggers only being
// set counts; the condition's own value is ignored.
bool ConditionsHold(Animator::State& s, const AnimatorTransition& t) {
  for (const auto& c : t.conditions) {
    auto it = s.parameters.find(c.parameter);
    if (it == s.parameters.end()) return false;
    const Parameter& p = it->second;
    if (p.kind == ParameterKind::Trigger ? !p.value : p.value != c.value) return false;
  }
  return true;
}

bool HasTrigger(const Animator::State& s, const AnimatorTransition& t) {
  for (const auto& c : t.conditions) {
    auto it = s.parameters.find(c.parameter);
    if (it != s.parameters.end() && it->second.kind == ParameterKind::Trigger) return true;
  }
  return false;
}

// The clock is not wrapped for looping clips, so the result can pass 1: 3 seconds into a 2-second
// clip gives 1.5. The infinity also avoids dividing by a zero length.
float NormalizedTime(const AnimatorState& st, float time) {
  float len = st.clip ? st.clip->length() : 0;
  return len > 0 ? time / len : std::numeric_limits<float>::infinity();
}

}  // namespace

// The objects a clip's tracks write, found once per clip.
static const std::vector<Ref<GameObject>>& Bindings(Animator::State& s, GameObject* root, const AnimationClip& clip) {
  // The cached list is rebuilt only when the clip's track count changes. A child that was missing
  // is cached as an empty handle, so adding it later has no effect until SetController clears the
  // cache.
  auto it = s.bindings.find(&clip);
  if (it != s.bindings.end() && it->second.size() == clip.tracks.size()) return it->second;
  std::vector<Ref<GameObject>> found;
  for (const auto& track : clip.tracks) {
    GameObject* o = FindChildPath(root, track.path);
    if (!o)
      WarnOnce(s, "Animation clip '" + clip.name + "': no object '" + track.path + "' below '" + root->name + "'");
    // Missing objects are added as well, because Evaluate pairs bindings with tracks by index.
    found.emplace_back(o);
  }
  return s.bindings[&clip] = std::move(found);
}

void Animator::Evaluate(float deltaTime) {
  if (!controller_ || controller_->states.empty() || !gameObject()) return;
  State& s = *state_;
  // The controller is shared and its state list is public, so the index may no longer fit;
  // playback then falls back to the first state.
  if (s.current < 0 || s.current >= int(controller_->states.size())) s.current = 0;

  const AnimatorTransition* taken = nullptr;
  const std::string& currentName = controller_->states[s.current].name;
  // Pass 0 looks only at any-state transitions and pass 1 only at those leaving the current state,
  // so the first group has priority whatever the order in the list.
  for (int pass = 0; pass < 2 && !taken; ++pass) {
    for (const auto& t : controller_->transitions) {
      bool anyState = t.from.empty();
      if ((pass == 0) != anyState || (!anyState && t.from != currentName)) continue;
      if (anyState && t.to == currentName && !HasTrigger(s, t)) continue;
      if (!ConditionsHold(s, t)) continue;
      // The clock has not been advanced yet: exit time 0.9 on a 2-second clip needs 1.8 seconds
      // already played by earlier frames.
      if (t.exitTime >= 0 && NormalizedTime(controller_->states[s.current], s.time) < t.exitTime) continue;
      taken = &t;
      break;
    }
  }
  if (taken) {
    const AnimatorState* next = controller_->FindState(taken->to);
    if (!next) {
      WarnOnce(s, "Animator controller '" + controller_->name + "': no state '" + taken->to + "'");
    } else {
      // Triggers are consumed only once the target state is known to exist, and only those this
      // transition names; others stay set.
      for (const auto& c : taken->conditions) {
        auto it = s.parameters.find(c.parameter);
        if (it != s.parameters.end() && it->second.kind == ParameterKind::Trigger) it->second.value = false;
      }
      s.current = static_cast<int>(next - controller_->states.data());
      s.time = 0;
      s.fadeFrom.clear();
      s.fadeElapsed = 0;
      s.fadeDuration = std::max(0.0f, taken->duration);
      // The pose is captured before the new clip writes anything, so the fade starts from what the
      // objects hold now, even in the middle of an earlier fade. Only objects that the next clip
      // drives are held.
      if (s.fadeDuration > 0 && next->clip)
        for (const auto& o : Bindings(s, gameObject(), *next->clip))
          if (o) s.fadeFrom.push_back({o, o->transform().localPosition(), o->transform().localRotation()});
    }
  }

  const AnimatorState& st = controller_->states[s.current];
  // With a negative speed the clock runs back and stops at 0.
  s.time = std::max(0.0f, s.time + deltaTime * speed * st.speed);
  // The fade follows the animator's speed but not the state's. The absolute value lets it finish
  // during reverse playback, while speed 0 freezes it.
  if (!s.fadeFrom.empty()) s.fadeElapsed += deltaTime * std::abs(speed);
  // Poses are held only when the duration is above 0, so this never divides by 0. After 0.05 of
  // 0.2 seconds the fade is 0.25.
  float fade = s.fadeFrom.empty() ? 1.0f : mathf::Clamp01(s.fadeElapsed / s.fadeDuration);
  if (fade >= 1) s.fadeFrom.clear();
  if (!st.clip) return;

  const auto& bound = Bindings(s, gameObject(), *st.clip);
  for (size_t i = 0; i < st.clip->tracks.size(); ++i) {
    // The handle is empty for a path that was not found; that track is skipped and the others
    // still play.
    GameObject* o = bound[i].Get();
    if (!o) continue;
    const AnimationTrack& track = st.clip->tracks[i];
    Transform& tr = o->transform();
    const HeldPose* from = nullptr;
    for (const auto& h : s.fadeFrom)
      if (h.object == o) from = &h;
    // Position and rotation are written separately, so a track with only rotation keys leaves the
    // object's local position untouched.
    if (auto p = st.clip->SamplePosition(track, s.time))
      tr.SetLocalPosition(from ? Vec3::Lerp(from->position, *p, fade) : *p);
    if (auto q = st.clip->SampleRotation(track, s.time))
      tr.SetLocalRotation(from ? Quat::Slerp(from->rotation, *q, fade) : *q);
  }
}

// The goal's number indexes the goals here and the legs in RunIK, so legs[0] must be the left leg
// and legs[1] the right.
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float w) {
  state_->goals[int(goal)].positionWeight = mathf::Clamp01(w);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float w) {
  state_->goals[int(goal)].rotationWeight = mathf::Clamp01(w);
}
void Animator::SetIKPosition(AvatarIKGoal goal, Vec3 worldPosition) {
  state_->goals[int(goal)].position = worldPosition;
}
void Animator::SetIKRotation(AvatarIKGoal goal, Quat worldRotation) {
  state_->goals[int(goal)].rotation = worldRotation;
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const { return state_->goals[int(goal)].positionWeight; }
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const { return state_->goals[int(goal)].rotationWeight; }
Vec3 Animator::GetIKPosition(AvatarIKGoal goal) const { return state_->goals[int(goal)].position; }
Quat Animator::GetIKRotation(AvatarIKGoal goal) const { return state_->goals[int(goal)].rotation; }

void Animator::RunIK() {
  if (!ikPass || !gameObject()) return;
  State& s = *state_;
  // Done here rather than in Clone because the copy has no children yet at that point.
  if (s.legPathsPending) {
    s.legPathsPending = false;
    for (int i = 0; i < 2; ++i) {
      Ref<GameObject>* bones[3] = {&legs[i].upper, &legs[i].lower, &legs[i].foot};
      for (int b = 0; b < 3; ++b)
        if (s.legPaths[i][b]) bones[b]->Reset(FindChildPath(gameObject(), *s.legPaths[i][b]));
    }
  }
  for (int i = 0; i < 2; ++i) {
    GameObject* foot = legs[i].foot.Get();
    // Starting from the animated foot with zero weights means a leg that no behaviour touches is
    // not solved and keeps its animated pose.
    s.goals[i] = {0, 0, foot ? foot->transform().position() : Vec3{}, foot ? foot->transform().rotation() : Quat{}};
  }
  // All behaviours run before either leg is solved, so when two set the same goal the last write
  // counts.
  for (Behaviour* b : gameObject()->GetComponents<Behaviour>())
    if (b->IsActiveAndEnabled()) b->OnAnimatorIK(0);
  for (int i = 0; i < 2; ++i) {
    const IKGoal& g = s.goals[i];
    if (g.positionWeight > 0 || g.rotationWeight > 0)
      SolveTwoBoneIK(legs[i], g.position, g.positionWeight, g.rotation, g.rotationWeight);
  }
}

// The copy shares the controller but gets its own State. It takes over parameter values, current
// state and clock, but no running fade, so it shows the current clip at full weight. Bindings are
// left out because they point at the original's children.
std::unique_ptr<Component> Animator::Clone() const {
  auto copy = std::make_unique<Animator>(controller_);
  copy->speed = speed;
  copy->ikPass = ikPass;
  for (const auto& [name, p] : state_->parameters) copy->state_->parameters[name] = p;
  copy->state_->current = state_->current;
  copy->state_->time = state_->time;
  // Bones below this object are found again below the copy once its children exist; others
  // stay shared with the original.
  for (int i = 0; i < 2; ++i) {
    const Ref<GameObject>* from[3] = {&legs[i].upper, &legs[i].lower, &legs[i].foot};
    Ref<GameObject>* to[3] = {&copy->legs[i].upper, &copy->legs[i].lower, &copy->legs[i].foot};
    for (int b = 0; b < 3; ++b) {
      GameObject* bone = from[b]->Get();
      auto path = bone ? PathBelow(gameObject(), bone) : std::nullopt;
      if (path) {
        copy->state_->legPaths[i][b] = path;
        copy->state_->legPathsPending = true;
      } else {
        *to[b] = *from[b];
      }
    }
  }
  return copy;
}

void Animator::OnAttach() { scene().Register<Animator>(this); }
void Animator::OnDetach() { scene().Unregister<Animator>(this); }

// Both frame stages use this test, so a disabled or inactive animator neither advances its clock
// nor runs its foot goals.
static bool Runs(const Animator& a) {
  return a.IsAlive() && a.enabled() && a.gameObject() && a.gameObject()->IsAlive() &&
         a.gameObject()->activeInHierarchy();
}

void UpdateAnimators(Scene& scene, float deltaTime) {
  for (Animator* a : scene.Registered<Animator>())
    if (Runs(*a)) a->Evaluate(deltaTime);
}

void RunAnimatorIK(Scene& scene) {
  for (Animator* a : scene.Registered<Animator>())
    if (Runs(*a) && a->ikPass) a->RunIK();
}

}  // namespace engine
