/*
 * Plays looping stick diagrams from keyframes: a shared table holds each gesture as timed stick
 * positions and held buttons, and a sampler turns a cycle time into one pose. Every frame advances
 * a single clock, samples the visible diagrams at that time and again at earlier moments for the
 * trails, and writes the results into the overlays. Diagrams and gestures are paired by index, so
 * their order must match; surplus entries on either side are ignored.
 */
#include "menus/HowToPlay.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"

using engine::Vec2;

namespace {

constexpr unsigned kPush = 1, kLeft = 2, kRight = 4;

// An ollie's back-foot stroke with the front foot at `flick` on the release, and the back foot
// swept sideways to `sweep` while it is down.
std::vector<HowToPlay::Key> Pop(bool nollie, float sweep, Vec2 flick) {
  const float down = nollie ? 1.0f : -1.0f;  // the popping stick's way: down for the tail, up for the nose
  // The popping stick is down by 0.15, swept by 0.35 and held to 0.5. From 0.5 to 0.58 it returns
  // to the centre while the other stick moves to the flick, so release and flick overlap.
  auto keys = std::vector<HowToPlay::Key>{
      {0.0f, {}, {}},
      {0.15f, {}, {0, down}},
      {0.35f, {}, {sweep, down}},
      {0.5f, {}, {sweep, down}},
      {0.58f, flick, {0, 0}},
      {0.75f, flick, {0, 0}},
      {0.85f, {}, {}},
      {1.0f, {}, {}},
  };
  // The keys are laid out for a right-stick pop; exchanging the sticks makes the left one pop and
  // sweep and the right one flick.
  if (nollie)
    for (HowToPlay::Key& k : keys) std::swap(k.left, k.right);
  return keys;
}

}  // namespace

const std::vector<HowToPlay::Gesture>& HowToPlay::Gestures() {
  // A held stick part-way down (a manual) and an ollie with a stick out sideways in the air
  // (a grab) or a turn button held in the air (a spin).
  const std::vector<Key> manual = {
      {0, {}, {}}, {0.15f, {}, {0, -0.45f}}, {0.85f, {}, {0, -0.45f}}, {0.9f, {}, {}}, {1, {}, {}}};
  const std::vector<Key> noseManual = {
      {0, {}, {}}, {0.15f, {0, 0.45f}, {}}, {0.85f, {0, 0.45f}, {}}, {0.9f, {}, {}}, {1, {}, {}}};
  const std::vector<Key> grab = {{0, {}, {}},
                                 {0.15f, {}, {0, -1}},
                                 {0.5f, {}, {0, -1}},
                                 {0.56f, {}, {}},
                                 {0.64f, {}, {0.8f, 0}},
                                 {0.84f, {}, {0.8f, 0}},
                                 {0.88f, {}, {}},
                                 {1, {}, {}}};
  std::vector<Key> spin = Pop(false, 0, {});
  // These bounds repeat key times from Pop, so the two must change together. At keeps a key's
  // buttons until the next key, so > stays lit from 0.58 to the end of the cycle.
  for (Key& k : spin)
    if (k.t >= 0.58f && k.t <= 0.85f) k.held = kRight;
  // Buttons switch at a key and do not blend, so Push ends with two keys at 0.8: the second one
  // releases the button there instead of at 1.
  static const std::vector<Gesture> gestures = {
      {"Push",
       "hold PUSH to roll faster",
       {{0, {}, {}}, {0.1f, {}, {}, kPush}, {0.8f, {}, {}, kPush}, {0.8f, {}, {}}, {1, {}, {}}}},
      {"Turn",
       "hold < or >",
       {{0, {}, {}, kLeft}, {0.45f, {}, {}, kLeft}, {0.5f, {}, {}, kRight}, {0.95f, {}, {}, kRight}, {1, {}, {}}}},
      {"Ollie", "pull the right stick down, let it go", Pop(false, 0, {})},
      {"Nollie", "push the left stick up, let it go", Pop(true, 0, {})},
      {"Kickflip", "ollie, flick the left stick left", Pop(false, 0, {-0.7f, -0.4f})},
      {"Heelflip", "ollie, flick the left stick right", Pop(false, 0, {0.7f, -0.4f})},
      {"Shove-it", "sweep the right stick left or right", Pop(false, -0.6f, {})},
      {"360 Shove-it", "sweep the right stick all the way", Pop(false, -1, {})},
      {"Varial / Hardflip", "sweep left / right, kickflip flick", Pop(false, -0.6f, {-0.7f, -0.4f})},
      {"Varial / Inward heel", "sweep right / left, heelflip flick", Pop(false, 0.6f, {0.7f, -0.4f})},
      {"Tre / Laser flip", "sweep all the way, kick / heel flick", Pop(false, -1, {-0.7f, -0.4f})},
      {"Nollie tricks", "left stick pops and sweeps, right flicks", Pop(true, 0, {-0.7f, 0.4f})},
      {"Manual", "hold the right stick part-way down", manual},
      {"Nose manual", "hold the left stick part-way up", noseManual},
      {"Grab", "in the air, hold a stick out sideways", grab},
      {"Spin", "in the air, hold < or >", spin},
      {"Grind", "ollie onto a rail and land on it", Pop(false, 0, {})},
  };
  return gestures;
}

HowToPlay::Key HowToPlay::At(const Gesture& g, float t) {
  if (g.keys.empty()) return {t, {}, {}};
  // Wraps the time into one cycle: 2.3 becomes 0.3 and -0.1 becomes 0.9, which the trail needs
  // while the clock is still near zero.
  t = t - std::floor(t);
  for (size_t i = 1; i < g.keys.size(); ++i) {
    const Key& a = g.keys[i - 1];
    const Key& b = g.keys[i];
    if (t > b.t) continue;
    const float span = b.t - a.t;
    // Shove-it at 0.25 lies halfway between its keys at 0.15 and 0.35, so f is 0.5 and the right
    // stick's x is -0.3. A zero span takes the later key instead of dividing by zero.
    const float f = span > 0 ? (t - a.t) / span : 1.0f;
    return {t, a.left + (b.left - a.left) * f, a.right + (b.right - a.right) * f, f >= 1 ? b.held : a.held};
  }
  return g.keys.back();
}

void HowToPlay::Update() {
  // The menu runs with time going; the page is an object the menu shows and hides.
  clock_ += engine().time().unscaledDeltaTime;
  const std::vector<Gesture>& gestures = Gestures();
  const int trailSteps = 12;
  for (size_t i = 0; i < diagrams.size() && i < gestures.size(); ++i) {
    engine::InputOverlay* d = diagrams[i].Get();
    if (!d || !d->visible()) continue;
    const float t = clock_ / cycleSeconds;
    const Key now = At(gestures[i], t);
    d->left.value = now.left;
    d->right.value = now.right;
    d->left.trail.clear();
    d->right.trail.clear();
    // Runs from the oldest sample to the newest, about 0.033 s apart with the default 0.4 s trail.
    // The current position is not part of the trail.
    for (int k = trailSteps; k >= 1; --k) {
      const Key then = At(gestures[i], t - trailSeconds / cycleSeconds * float(k) / trailSteps);
      d->left.trail.push_back(then.left);
      d->right.trail.push_back(then.right);
    }
    d->buttons = {{"PUSH", bool(now.held & kPush)}, {"<", bool(now.held & kLeft)}, {">", bool(now.held & kRight)}};
  }
}
