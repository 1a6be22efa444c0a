/*
 * Samples one track of a clip at a given time. Both samplers first bring the time into the range
 * of the whole clip, then find the two keys around it and blend them by the fraction between. A
 * track without keys of the wanted kind gives nullopt, so callers can leave that part of the pose
 * as it is.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

float AnimationClip::length() const {
  float len = 0;
  for (const auto& track : tracks) {
    if (!track.positions.empty()) len = std::max(len, track.positions.back().time);
    if (!track.rotations.empty()) len = std::max(len, track.rotations.back().time);
  }
  return len;
}

namespace {

// Brings t into the clip: wrapped when looping, clamped otherwise.
float ClipTime(float t, float length, bool loop) {
  if (length <= 0) return 0;
  if (loop) {
    // std::fmod keeps the sign of t, so negative times are shifted up: with length 2, t = -0.5
    // becomes 1.5.
    float r = std::fmod(t, length);
    return r < 0 ? r + length : r;
  }
  return std::clamp(t, 0.0f, length);
}

// The key pair around t and the blend factor between them; keys are in time order.
template <class Key>
void Bracket(const std::vector<Key>& keys, float t, size_t& lo, size_t& hi, float& f) {
  // Finds the first key later than t: with keys at 0, 1 and 2, t = 1 gives lo = 1, hi = 2 and f =
  // 0.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  if (it == keys.begin()) {
    lo = hi = 0;
    f = 0;
    return;
  }
  if (it == keys.end()) {
    lo = hi = keys.size() - 1;
    f = 0;
    return;
  }
  hi = static_cast<size_t>(it - keys.begin());
  lo = hi - 1;
  float span = keys[hi].time - keys[lo].time;
  f = span > 0 ? (t - keys[lo].time) / span : 1.0f;
}

}  // namespace

std::optional<Vec3> AnimationClip::SamplePosition(const AnimationTrack& track, float t) const {
  if (track.positions.empty()) return std::nullopt;
  size_t lo, hi;
  float f;
  Bracket(track.positions, ClipTime(t, length(), loop), lo, hi, f);
  return Vec3::Lerp(track.positions[lo].value, track.positions[hi].value, f);
}

std::optional<Quat> AnimationClip::SampleRotation(const AnimationTrack& track, float t) const {
  if (track.rotations.empty()) return std::nullopt;
  size_t lo, hi;
  float f;
  Bracket(track.rotations, ClipTime(t, length(), loop), lo, hi, f);
  return Quat::Slerp(track.rotations[lo].value, track.rotations[hi].value, f);
}

}  // namespace engine
