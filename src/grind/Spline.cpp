#include "grind/Spline.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "grind/SplineFollow.h"
#include "skater/SkController.h"

using engine::Vec3;

namespace {
float DistanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float len2 = Vec3::Dot(ab, ab);
  const float t = len2 > 0 ? std::clamp(Vec3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return Vec3::Distance(p, a + ab * t);
}
}  // namespace

Surface Spline::GrindSurface() const {
  if (surface) return *surface;
  return gameObject() && gameObject()->layer() == kMetalRailLayer ? Surface::Metal : Surface::Concrete;
}

bool Spline::SoundsWhenGround() const {
  if (surface) return true;
  const int layer = gameObject() ? gameObject()->layer() : -1;
  return layer == kMetalRailLayer || layer == kLedgeLayer;
}

bool Spline::NearestSegment(Vec3 point, int& first, Vec3& along) const {
  float best = 1e30f;
  for (int i = 0; i + 1 < static_cast<int>(points.size()); ++i) {
    const float d = DistanceToSegment(point, points[i], points[i + 1]);
    if (d < best && Vec3::Distance(points[i], points[i + 1]) > 0) {
      best = d;
      first = i;
      along = (points[i + 1] - points[i]).Normalized();
    }
  }
  return best < 1e30f;
}

Spline* Spline::Nearest(const engine::Scene& scene, Vec3 point, float maxDistance) {
  Spline* nearest = nullptr;
  float best = maxDistance;
  for (engine::GameObject* root : scene.roots())
    for (Spline* path : root->GetComponentsInChildren<Spline>()) {
      int first = 0;
      Vec3 along{};
      if (!path->NearestSegment(point, first, along)) continue;
      const float d = DistanceToSegment(point, path->points[first], path->points[first + 1]);
      if (d <= best) {
        best = d;
        nearest = path;
      }
    }
  return nearest;
}

void Spline::Start() {
  const int n = gameObject()->childCount();
  transforms.assign(n, nullptr);
  points.assign(n, Vec3::Zero());
  for (int i = 0; i < n; ++i) {
    engine::GameObject* child = gameObject()->child(i);
    transforms[i].Reset(child);
    points[i] = child->transform().position();
  }
  player = nullptr;
  if (engine::GameObject* skater = scene().FindWithTag("Player")) player.Reset(skater->GetComponent<SkController>());
  if (!player && n >= 2)
    engine::Log::Warning("Spline '" + gameObject()->name +
                         "': no SkController on an object tagged \"Player\"; the path cannot hand over grinds");
}

void Spline::Update() {
  const engine::PhysicsWorld& physics = scene().physics();
  const int segments = static_cast<int>(points.size()) - 1;
  for (int i = 0; i < segments; ++i) {
    const Vec3 a = points[i];
    const Vec3 b = points[i + 1];
    const float length = Vec3::Distance(a, b);
    // A zero-length segment has no sweep direction and never detects the skater.
    if (length <= 0) continue;
    const Vec3 dir = (b - a) / length;
    engine::RaycastHit hit = physics.SphereCast(a, kSweepRadius, dir, length);
    if (!hit.hit) {
      // A sweep starting inside the skater does not see him: a board already astride the
      // segment's first point (an ollie onto a rail's end) is found sweeping back from its last.
      hit = physics.SphereCast(b, kSweepRadius, -dir, length);
      if (hit.hit) hit.distance = length - hit.distance;
    }
    if (!hit.hit || !hit.colliderObject) continue;
    // Only the nearest hit counts: anything else lying nearer along the segment hides the skater.
    if (hit.colliderObject->layer() != kSkaterLayer) continue;

    SkController* skater = player.Get();
    if (!skater) return;  // no skater to hand over to; the warning was written at start
    engine::GameObject* body = hit.bodyObject ? hit.bodyObject : hit.colliderObject;
    const Vec3 bodyPos = body->transform().position();
    engine::Log::Info(std::string("(") + engine::FormatFloat(bodyPos.x) + ", " + engine::FormatFloat(bodyPos.y) + ", " +
                      engine::FormatFloat(bodyPos.z) + ")");
    // The contact fields are refreshed on every contact; the follower reads them only when a
    // grind starts, so overwriting them mid-grind changes nothing.
    if (::SplineFollow* follower = skater->SplineFollow.Get()) {
      follower->OldRot = skater->transform().rotation();
      follower->ContactPoint = bodyPos;
    }
    skater->StartFollow(i, i + 1, this, hit.distance, hit.point);
    return;
  }
  if (SkController* skater = player.Get())
    if (::SplineFollow* follower = skater->SplineFollow.Get()) follower->RailClear(this);
}
