#pragma once
// Engine-internal: the Bullet side of the physics world, its bodies and colliders. Only the
// physics .cpp files include this header (Bullet is a private dependency of the engine).
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) {
  return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()), static_cast<float>(q.w())};
}

// The faces of a SolidCollider's pieces, as its compound shape holds them (scaled, in the
// object's frame), one entry a child; the compound's user pointer, for the contact callback.
struct SolidOutside {
  static constexpr int kShapeTag = 0x501D;  // the compound's user index
  struct Plane {
    btVector3 point, normal;
  };
  struct Piece {
    std::vector<Plane> outside, inside;
  };
  std::vector<Piece> pieces;
};

// What a Bullet collision object stands for; kept in its user index and pointer.
enum class PhysicsObjectKind : int { None = 0, StaticCollider = 1, Body = 2 };

struct Collider::Impl {
  Collider* owner = nullptr;
  PhysicsWorld::Impl* world = nullptr;
  // Scaled Bullet shape, shared with the body's compound so a compound never outlives a child.
  std::shared_ptr<btCollisionShape> shape;
  Vec3 shapeScale{};  // lossy scale the shape was built for
  bool shapeDirty = true;
  std::unique_ptr<btCollisionObject> object;  // static colliders only
  RigidBody* body = nullptr;                  // body whose compound holds this collider
  bool queued = false;                        // waiting in the world's dirty list

  // The shape for the object's current lossy scale, rebuilt when the scale or size changed.
  btCollisionShape* EnsureShape();
  bool Participates() const;
  // Placement of the shape's origin (object placement plus the centre offset) in world space.
  btTransform WorldPlacement() const;
  float Volume() const;
};

struct RigidBody::Impl {
  struct Child {
    Collider* collider = nullptr;  // null once the collider has left
    std::shared_ptr<btCollisionShape> shape;
    btTransform relative;  // shape origin in the body object's frame (scale not included)
    Vec3 scale{};
  };

  RigidBody* owner = nullptr;
  PhysicsWorld::Impl* world = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<Child> children;
  btTransform comOffset = btTransform::getIdentity();  // centre of mass in the object's frame
  btVector3 unitInertia{0.1f, 0.1f, 0.1f};             // diagonal inertia per kilogram
  bool inWorld = false;
  bool queued = false;       // compound or membership needs rebuilding
  bool checkQueued = false;  // a collider below moved: compare child placements
  bool hasShape = false;

  bool Participates() const;
  btTransform ObjectPlacement() const;  // the object's world position and rotation
  // Puts the Bullet body where the object is (transform set by the game).
  void Teleport();
  void ApplyFactors();
  void ApplyMassAndFlags();
  btVector3 LinearFactor() const;
  btVector3 AngularFactor() const;
};

struct PhysicsWorld::Impl {
  explicit Impl(Scene& s);
  ~Impl();

  Scene& scene;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  btVector3 gravity{0, -9.81f, 0};

  std::vector<RigidBody*> bodies;
  std::vector<Collider::Impl*> dirtyColliders;
  std::vector<RigidBody*> dirtyBodies;
  std::vector<RigidBody*> bodiesToCheck;
  // Bullet objects that left; removed from the Bullet world at the next set point.
  std::vector<std::unique_ptr<btCollisionObject>> graveyard;
  std::vector<std::unique_ptr<btCollisionShape>> shapeGraveyard;
  std::vector<std::shared_ptr<btCollisionShape>> sharedShapeGraveyard;

  // Bodies found inside a solid during the step, with how far to move each out (the deepest).
  std::vector<std::pair<RigidBody*, btVector3>> pushOuts;
  void NotePushOut(RigidBody* body, const btVector3& push);
  void ApplyPushOuts();
  // Continuous collision after the step: a body that moved from `from` (its centre of mass)
  // further than its swept radius stops where the sphere first met something on the way.
  void StopAtFirstHit(RigidBody& rb, const btVector3& from);

  // An object drawn moved from where its transform puts it, and everything below it with it:
  // a point p is drawn at to + turn * (p - from). Filled just before each picture.
  struct DrawnShift {
    Ref<GameObject> object;
    Vec3 from, to;
    Quat turn;
  };
  std::vector<DrawnShift> drawnShifts;

  bool inStep = false;
  // The body whose placement is being written back to its object; its transform hooks ignore it.
  RigidBody* writingBack = nullptr;

  // The set point: applies every queued change to the Bullet world. Called before each step
  // and each query, never inside the step.
  void Flush();
  void QueueCollider(Collider::Impl* c);
  void QueueBody(RigidBody* b);
  void QueueCheck(RigidBody* b);
  void Bury(std::unique_ptr<btCollisionObject> object);
  void WakeAllBodies();

 private:
  void FlushCollider(Collider::Impl& c);
  void RebuildBody(RigidBody& b);
  void CheckBody(RigidBody& b);
};

// The body a collider belongs to: the nearest live RigidBody on its object or above.
RigidBody* FindOwningBody(const Collider& c);

}  // namespace engine
