#pragma once
// The scene's rigid-body world on Bullet; it lives and ends with its scene. All layers (0..31)
// collide with each other; casts filter by the collider's layer as it is at the time of the
// cast, and layer 2 is the layer the default mask leaves out. Queries see the world as the last
// step left it, plus any transform set since (set transforms reach Bullet at once). Changes to
// bodies and colliders are queued and applied before the next step or query, never inside one.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Collider;
class GameObject;
class RigidBody;
class Scene;
class Transform;

constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Every layer except the one casts ignore.
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
constexpr uint32_t LayerBit(int layer) { return 1u << layer; }

struct RaycastHit {
  bool hit = false;
  float distance = 0;  // along the cast, metres (0 when nothing was hit)
  Vec3 point{};        // world contact point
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

  // One Bullet step of exactly `dt` seconds (none for dt <= 0): applies queued changes, steps
  // with gravity, forces and drag, writes the moved bodies' placements back to their objects.
  void Step(float dt);

  // Nearest hit of a ray from `origin` along `direction` (normalised inside) up to `maxDistance`
  // metres, a surface at exactly that distance included, against enabled non-trigger colliders
  // on layers in `layerMask`. Colliders that contain the origin (or whose surface it lies on)
  // are ignored; so is a zero direction.
  RaycastHit Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask = kDefaultRaycastLayers) const;
  // Nearest hit of a sphere of `radius` swept from `origin` along `direction` (its length does
  // not matter; a zero direction hits nothing) up to `maxDistance`. Colliders the sphere
  // overlaps at its start are ignored.
  RaycastHit SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                        uint32_t layerMask = kDefaultRaycastLayers) const;

  // Height of the lowest point of any collider without a rigid body (the level's fixed
  // geometry), or nothing when there is none.
  std::optional<float> LowestStaticPoint() const;

  // Where an object is drawn in this frame's picture. A body that interpolates between physics
  // steps (RigidBody::interpolation) is drawn part of the way between its last two steps, and
  // with it everything below it and the objects it carries along (RigidBody::drawnAlong);
  // everything else is drawn where its transform is. Only renderers read this, never the game.
  struct DrawnPlacement {
    Vec3 position;
    Quat rotation;
  };
  DrawnPlacement Drawn(const Transform& t) const;
  // Works out how far the interpolating bodies are drawn from their transforms for the picture
  // about to be drawn, `stepShare` (0..1) of a step after the last one. Moves no transform.
  void PrepareDrawnPoses(float stepShare);

  // Engine-internal: colliders and bodies register themselves.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
