#pragma once
// Dust and sparks while a recording plays, in the editor and in films: what the live skater
// kicks up, worked out from the recorded frames (a recording keeps no bursts of its own).
#include <optional>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Scene;
}
class ReplayRecording;

namespace replay_feedback {

// The speed of the fall that ends at frame n, the first on the ground (or on a rail) after a
// flight: from the flight's highest recorded point down to where the board comes down, at
// `gravity` (m/s²). 0 when frame n is no landing.
float LandingImpact(const ReplayRecording& recording, int n, float gravity);

// Whether the rider falls off the board at frame n: his feet leave it with no trick started on
// that frame or the one before (a flip frees the feet too, right after its start).
bool BailStarts(const ReplayRecording& recording, int n);

}  // namespace replay_feedback

// The bursts of one playback: dust when a frame with a hard landing or a fall is reached,
// sparks in every tick the puppet grinds a path of metal (as the live skater's trucks do).
class ReplayBursts {
 public:
  // Frame n has just been reached.
  void FrameReached(engine::Scene& scene, const ReplayRecording& recording, int n);
  // A playback tick at game-clock time `now` between frames k and k + 1, the puppet at `at`;
  // the recording runs at `speed` times its own pace.
  void Tick(engine::Scene& scene, const ReplayRecording& recording, int k, engine::Vec3 at, float now, float speed);
  // Where the trucks meet a metal path under a puppet at `at`: the point of the nearest grind
  // path within reach, if there is one and it is of metal (a wooden or concrete one nearer
  // hides a metal one behind it, as the live skater grinds the one he is on).
  std::optional<engine::Vec3> MetalRailContact(engine::Scene& scene, engine::Vec3 at);

 private:
  struct Segment {
    engine::Vec3 from, to;
    bool metal;
  };
  std::vector<Segment> paths_;  // the park's grind paths, gathered at the first grind
  bool gathered_ = false;
  float sparksOwed_ = 0;
  float lastTick_ = -1;
};
