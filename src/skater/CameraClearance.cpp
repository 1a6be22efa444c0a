#include "skater/CameraClearance.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

using engine::Quat;
using engine::Vec3;

namespace {
constexpr float kRiseStep = 5;  // degrees between the heights tried
}

void CameraClearance::Start() {
  if (restLocalPosition == Vec3::Zero()) restLocalPosition = transform().localPosition();
  restLocalRotation_ = transform().localRotation();
}

Vec3 CameraClearance::PlaceAt(float rise) const {
  // A positive pitch turns the view down and, behind the pivot, the camera's place up.
  return transform().parent()->TransformPoint(Quat::Euler(rise, 0, 0) * restLocalPosition);
}

float CameraClearance::ClearAt(float rise) const {
  const Vec3 pivot = transform().parent()->position();
  const Vec3 toCamera = PlaceAt(rise) - pivot;
  const float distance = toCamera.Length();
  const engine::RaycastHit hit = scene().physics().SphereCast(pivot, radius, toCamera, distance, blockingLayers);
  return hit.hit ? std::clamp(hit.distance / distance, 0.0f, 1.0f) : 1.0f;
}

bool CameraClearance::SeesRiderAt(float rise) const {
  if (!(lowestSeenBelowPivot > 0)) return true;
  // From the camera, stopping short of the point: the ground it stands on does not hide it.
  constexpr float kShortOfIt = 0.2f;
  const Vec3 camera = PlaceAt(rise);
  const Vec3 toLow = transform().parent()->position() - Vec3{0, lowestSeenBelowPivot, 0} - camera;
  return !scene().physics().Raycast(camera, toLow, toLow.Length() - kShortOfIt, blockingLayers).hit;
}

void CameraClearance::LateUpdate() {
  const engine::Transform* rig = transform().parent();
  if (!rig) return;
  const float distance = restLocalPosition.Length();
  if (distance < 1e-4f) return;
  const float dt = engine().time().unscaledDeltaTime;

  // The lowest height with a clear view, or the one that sees farthest when none is clear.
  float needed = 0, best = -1, bestRise = 0;
  for (float r = 0; r <= maxRise + 1e-3f; r += kRiseStep) {
    const float clear = ClearAt(r);
    if (clear > best) best = clear, bestRise = r;
    if (clear >= 1 && SeesRiderAt(r)) break;
    needed = r + kRiseStep;
  }
  if (needed > maxRise) needed = best < 1 ? bestRise : maxRise;
  // Up at once (the camera is never seen inside a wall), down gently (no jump when it clears).
  rise_ = needed > rise_ ? needed : std::max(needed, rise_ - lowerPerSecond * dt);

  const float clear = ClearAt(rise_);
  fraction_ = clear < fraction_ ? clear : std::min(clear, fraction_ + easeOutPerSecond * dt);
  // In along the line only down to the least distance: the rider's chest is never the view.
  fraction_ = std::max(fraction_, std::min(1.0f, minDistance / distance));
  const Quat lift = Quat::Euler(rise_, 0, 0);
  transform().SetLocalPositionAndRotation(lift * restLocalPosition * fraction_, lift * restLocalRotation_);
}
