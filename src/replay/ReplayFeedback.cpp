/*
 * Rebuilds dust and sparks from the recorded poses alone. FrameReached handles the events of one
 * frame, adding up landing and fall dust; Tick runs between frames and turns grinding time into
 * whole sparks, carrying the fraction in sparksOwed_. Tick finds the contact point through
 * MetalRailContact, which gathers the scene's grind paths on its first call and keeps them. Bursts
 * are looked up by name, and without one nothing is thrown.
 */
#include "replay/ReplayFeedback.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/ParticleBurst.h"
#include "engine/physics/PhysicsWorld.h"
#include "grind/Spline.h"
#include "grind/SplineFollow.h"
#include "replay/ReplayRecording.h"
#include "skater/SkController.h"

using engine::Vec3;

namespace {
// How far above its path the body rides on a rail (the seat), with room to spare.
constexpr float kRailReach = 0.6f;
bool OnSomething(const ReplayRecording& r, int f) { return r.isgrounded[f] || r.isgrinding[f]; }
}  // namespace

namespace replay_feedback {

float LandingImpact(const ReplayRecording& recording, int n, float gravity) {
  // A landing is a touch on frame n after an airborne n - 1, so frame 0 never counts.
  if (n <= 0 || n >= recording.frameCount() || !OnSomething(recording, n) || OnSomething(recording, n - 1)) return 0;
  // Back to the take-off: the highest of the flight's frames and the one it left from.
  float top = recording.positions[n].y;
  // Stops at the take-off frame, or at -1 when the recording begins in mid-air.
  int f = n - 1;
  for (; f >= 0 && !OnSomething(recording, f); --f) top = std::max(top, recording.positions[f].y);
  if (f >= 0) top = std::max(top, recording.positions[f].y);
  const float drop = top - recording.positions[n].y;
  // Free fall, v = sqrt(2gh): with gravity 10 and a drop of 1.25 m this gives 5 m/s.
  return drop > 0 && gravity > 0 ? std::sqrt(2 * gravity * drop) : 0;
}

bool BailStarts(const ReplayRecording& recording, int n) {
  if (n <= 0 || n >= recording.frameCount()) return false;
  // Only the step from full foot weight to less counts, so a fall gives dust once and not on every
  // frame the feet stay off.
  if (!(recording.footik[n] < 1) || recording.footik[n - 1] < 1) return false;
  return recording.triggers[n] == "none" && recording.triggers[n - 1] == "none";
}

}  // namespace replay_feedback

void ReplayBursts::FrameReached(engine::Scene& scene, const ReplayRecording& recording, int n) {
  if (n <= 0 || n >= recording.frameCount()) return;
  const float gravity = std::fabs(scene.physics().gravity().y);
  int count = SkController::LandingDust(replay_feedback::LandingImpact(recording, n, gravity));
  if (replay_feedback::BailStarts(recording, n)) count += SkController::kBailDust;
  if (count <= 0) return;
  if (engine::ParticleBurst* dust = engine::ParticleBurst::Named(scene, "Dust"))
    dust->Emit(recording.positions[n] + Vec3{0, 0.05f, 0}, Vec3::Up(), count);
}

void ReplayBursts::Tick(engine::Scene& scene, const ReplayRecording& recording, int k, Vec3 at, float now,
                        float speed) {
  // Seconds of the recording since the last tick, at most a tenth (a pause or a scrub between).
  const float dt = lastTick_ < 0 ? 0.0f : std::clamp((now - lastTick_) * speed, 0.0f, 0.1f);
  // Stored before the early returns, so time spent off the rail is not paid out in sparks later.
  lastTick_ = now;
  if (k < 0 || k + 1 >= recording.frameCount() || !recording.isgrinding[k]) {
    sparksOwed_ = 0;
    return;
  }
  const std::optional<Vec3> contact = MetalRailContact(scene, at);
  engine::ParticleBurst* sparks = contact ? engine::ParticleBurst::Named(scene, "Sparks") : nullptr;
  if (!sparks) return;
  // As many as the live grind throws at the speed the recording moves along the rail.
  const Vec3 travel = recording.positions[k + 1] - recording.positions[k];
  const float gap = recording.timeStamps[k + 1] - recording.timeStamps[k];
  const float grindSpeed = gap > 0 ? travel.Length() / gap : 0.0f;
  // At 40 sparks a second and a dt of 0.016 s the debt grows by 0.64 a tick: the second tick
  // reaches 1.28, emits one and keeps 0.28.
  sparksOwed_ += dt * SplineFollow::SparksPerSecond(grindSpeed);
  const int count = static_cast<int>(sparksOwed_);
  if (count <= 0) return;
  sparksOwed_ -= float(count);
  const Vec3 back = travel.Length() > 1e-5f ? travel.Normalized() * -1.0f : Vec3::Zero();
  sparks->Emit(*contact, back + Vec3{0, 0.7f, 0}, count, back * (grindSpeed * 0.3f));
}

std::optional<Vec3> ReplayBursts::MetalRailContact(engine::Scene& scene, Vec3 at) {
  if (!gathered_) {
    gathered_ = true;
    for (engine::GameObject* root : scene.roots())
      for (Spline* path : root->GetComponentsInChildren<Spline>(true)) {
        const bool metal = path->GrindSurface() == Surface::Metal;
        for (size_t i = 0; i + 1 < path->points.size(); ++i)
          paths_.push_back({path->points[i], path->points[i + 1], metal});
      }
  }
  std::optional<Vec3> best;
  bool bestMetal = false;
  float bestDistance = kRailReach;
  for (const Segment& s : paths_) {
    const Vec3 along = s.to - s.from;
    const float length2 = Vec3::Dot(along, along);
    // Nearest point of the segment: t is clamped to its ends, and a segment of no length counts as
    // its start.
    const float t = length2 > 0 ? std::clamp(Vec3::Dot(at - s.from, along) / length2, 0.0f, 1.0f) : 0.0f;
    const Vec3 p = s.from + along * t;
    const float d = Vec3::Distance(at, p);
    if (d < bestDistance) bestDistance = d, best = p, bestMetal = s.metal;
  }
  // Still false when no path lies within kRailReach, so this covers that case too.
  if (!bestMetal) return std::nullopt;
  return best;
}
