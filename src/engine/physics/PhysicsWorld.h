#pragma once
// The scene's rigid-body world on Bullet. Layers (0..31) map to collision filter groups;
// layer 2 is the layer casts ignore. Queries see the world as the last step left it, plus
// any transform set since (set transforms reach Bullet at once).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Collider;
class GameObject;
class RigidBody;
class Scene;

constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Every layer except the one casts ignore.
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
constexpr uint32_t LayerBit(int layer) { return 1u << layer; }

struct RaycastHit {
  bool hit = false;
  float distance = 0;           // along the cast, metres (0 when nothing was hit)
  Vec3 point{};                 // world contact point
  Vec3 normal{};
  Collider* collider = nullptr;
  GameObject* colliderObject = nullptr;  // the collider's own object (its layer is the hit layer)
  GameObject* bodyObject = nullptr;      // the object carrying the hit rigid body, or the collider's object
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vec3 gravity() const;
  void SetGravity(Vec3 g);

  // One step of `dt` seconds: applies queued forces, steps Bullet, writes body placements back
  // to their objects.
  void Step(float dt);

  // Nearest hit of a ray from `origin` along `direction` (normalised inside) up to `maxDistance`
  // against colliders on layers in `layerMask`. Colliders that contain the origin are ignored.
  RaycastHit Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask = kDefaultRaycastLayers) const;
  // Nearest hit of a sphere of `radius` swept from `origin` along `direction` (its length does
  // not matter; a zero direction hits nothing) up to `maxDistance`. Colliders the sphere
  // overlaps at its start are ignored.
  RaycastHit SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                        uint32_t layerMask = kDefaultRaycastLayers) const;

  // Engine-internal: colliders and bodies register themselves.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
