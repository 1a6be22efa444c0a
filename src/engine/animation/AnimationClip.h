#pragma once
// A clip: key-framed local position and rotation tracks, each sampled onto a named child
// object (a path of child names below the animated object, "" for the object itself).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct PositionKey {
  float time;  // seconds from the clip start
  Vec3 value;
};
struct RotationKey {
  float time;
  Quat value;
};

struct AnimationTrack {
  std::string path;  // child path, e.g. "Hips/LeftUpLeg"
  std::vector<PositionKey> positions;
  std::vector<RotationKey> rotations;
};

class AnimationClip {
 public:
  std::string name;
  bool loop = false;
  std::vector<AnimationTrack> tracks;

  // Longest key time over all tracks, seconds.
  float length() const;
  // Linear position and spherical rotation blend between keys; clamped at both ends
  // (or wrapped when looping).
  std::optional<Vec3> SamplePosition(const AnimationTrack& track, float t) const;
  std::optional<Quat> SampleRotation(const AnimationTrack& track, float t) const;
};

}  // namespace engine
