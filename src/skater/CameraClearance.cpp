#include "skater/CameraClearance.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

void CameraClearance::Start() {
  if (restLocalPosition == engine::Vec3::Zero()) restLocalPosition = transform().localPosition();
}

void CameraClearance::LateUpdate() {
  engine::Transform* rig = transform().parent();
  if (!rig) return;
  const engine::Vec3 pivot = rig->position();
  const engine::Vec3 toCamera = rig->TransformPoint(restLocalPosition) - pivot;
  const float distance = toCamera.Length();
  if (distance < 1e-4f) return;
  const engine::RaycastHit hit = scene().physics().SphereCast(pivot, radius, toCamera, distance, blockingLayers);
  const float clear = hit.hit ? std::clamp(hit.distance / distance, 0.0f, 1.0f) : 1.0f;
  // In at once (the camera is never seen inside a wall), out gently (no jump when it clears).
  fraction_ = clear < fraction_ ? clear : std::min(clear, fraction_ + easeOutPerSecond * engine().time().unscaledDeltaTime);
  transform().SetLocalPosition(restLocalPosition * fraction_);
}
