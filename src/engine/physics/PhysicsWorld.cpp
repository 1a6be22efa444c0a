#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/MeshCreases.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/ShapeSweep.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace engine {

namespace {

// Hits this close to the start of a cast count as the cast starting on or inside the shape.
constexpr btScalar kStartFraction = 1e-6f;
// Casts reach this little past their length so a surface at exactly the end still counts.
constexpr float kEndSlack = 1e-4f;
// Child placements closer than this count as unchanged (no compound rebuild).
constexpr float kPlacementTolerance = 1e-6f;

const PhysicMaterial* MaterialOf(const btCollisionObjectWrapper* wrap, int index) {
  const btCollisionObject* co = wrap->getCollisionObject();
  switch (static_cast<PhysicsObjectKind>(co->getUserIndex())) {
    case PhysicsObjectKind::StaticCollider: {
      auto* c = static_cast<Collider::Impl*>(co->getUserPointer());
      return c ? &c->owner->material : nullptr;
    }
    case PhysicsObjectKind::Body: {
      auto* rb = static_cast<RigidBody*>(co->getUserPointer());
      if (!rb) return nullptr;
      auto& children = rb->impl().children;
      if (children.empty()) return nullptr;
      const auto& child = children[index >= 0 && index < static_cast<int>(children.size()) ? index : 0];
      return child.collider ? &child.collider->material : nullptr;
    }
    default: return nullptr;
  }
}

// A contact with a triangle of a mesh collider that sits on a crease of a smooth surface takes
// the face's normal (see MeshCreases).
void SmoothMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* mesh, int triangle,
                       const btCollisionObjectWrapper* other, bool meshIsB) {
  if (mesh->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE) return;
  const btCollisionShape* whole = mesh->getCollisionObject()->getCollisionShape();
  if (!whole || whole->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return;
  const auto* creases = static_cast<const MeshCreases*>(whole->getUserPointer());
  if (!creases) return;
  const auto* shape = static_cast<const btTriangleShape*>(mesh->getCollisionShape());
  const btTransform& placement = mesh->getWorldTransform();
  const btVector3 corners[3] = {placement(shape->m_vertices1[0]), placement(shape->m_vertices1[1]),
                                placement(shape->m_vertices1[2])};
  creases->Smooth(cp, triangle, corners, placement, other->getWorldTransform().getOrigin(), meshIsB);
}

// A contact with a piece of a solid (SolidCollider). Only a shape whose centre lies inside the
// piece is pushed, out through the piece's outside face it lies least deep behind. Any other
// contact is put out of reach (its point a long way off along the normal, dropped at the next
// refresh): a centre outside the solid is the riding surface's business, one inside the next
// piece that piece's.
void SolidPieceContact(btManifoldPoint& cp, const btCollisionObjectWrapper* piece, int child,
                       const btCollisionObjectWrapper* other, bool pieceIsB) {
  const btCollisionObject* object = piece->getCollisionObject();
  const btCollisionShape* whole = object->getCollisionShape();
  if (!whole || whole->getShapeType() != COMPOUND_SHAPE_PROXYTYPE || whole->getUserIndex() != SolidOutside::kShapeTag)
    return;
  if (piece->getCollisionShape() == whole) return;  // not a child's contact
  const auto* outside = static_cast<const SolidOutside*>(whole->getUserPointer());
  if (!outside || child < 0 || child >= static_cast<int>(outside->pieces.size())) return;
  const btTransform& placement = object->getWorldTransform();
  const btVector3 centre = other->getWorldTransform().getOrigin();
  const SolidOutside::Piece& faces = outside->pieces[child];
  bool within = true;
  for (const SolidOutside::Plane& f : faces.inside)
    if ((centre - placement(f.point)).dot(placement.getBasis() * f.normal) > 0) within = false;
  btVector3 normal(0, 0, 0), onPlane(0, 0, 0);
  btScalar best = -BT_LARGE_FLOAT;
  for (const SolidOutside::Plane& f : faces.outside) {
    const btVector3 n = placement.getBasis() * f.normal, p = placement(f.point);
    const btScalar depth = (centre - p).dot(n);
    if (depth > best) {
      best = depth;
      normal = n;
      onPlane = p;
    }
  }
  if (best == -BT_LARGE_FLOAT) return;
  if (best > 0) within = false;
  const btVector3 onOther = pieceIsB ? cp.m_positionWorldOnA : cp.m_positionWorldOnB;
  btScalar separation = (onOther - onPlane).dot(normal);
  if (!within) separation = 1e3f;  // out of reach
  const btVector3 onPiece = onOther - normal * separation;
  if (pieceIsB) {
    cp.m_positionWorldOnB = onPiece;
    cp.m_localPointB = placement.invXform(onPiece);
    cp.m_normalWorldOnB = normal;
  } else {
    cp.m_positionWorldOnA = onPiece;
    cp.m_localPointA = placement.invXform(onPiece);
    cp.m_normalWorldOnB = -normal;
  }
  cp.m_distance1 = separation;
  // The solver alone would take many steps to undo a deep overlap; the world moves the body out
  // after the step.
  if (within && static_cast<PhysicsObjectKind>(other->getCollisionObject()->getUserIndex()) == PhysicsObjectKind::Body)
    if (auto* rb = static_cast<RigidBody*>(other->getCollisionObject()->getUserPointer()))
      if (rb->impl().world) rb->impl().world->NotePushOut(rb, normal * std::max(-separation, -best));
}

// Contacts with mesh colliders first take the surface's normal where the test saw an edge
// (MeshCreases); friction and bounciness of two colliders are averaged, as game engines do.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
  SmoothMeshContact(cp, w1, index1, w0, true);
  SmoothMeshContact(cp, w0, index0, w1, false);
  SolidPieceContact(cp, w1, index1, w0, true);
  SolidPieceContact(cp, w0, index0, w1, false);
  const PhysicMaterial* m0 = MaterialOf(w0, index0);
  const PhysicMaterial* m1 = MaterialOf(w1, index1);
  if (m0 && m1) {
    cp.m_combinedFriction = (m0->friction + m1->friction) * 0.5f;
    cp.m_combinedRestitution = (m0->bounciness + m1->bounciness) * 0.5f;
  }
  return true;
}

bool Accepts(const Collider* c, uint32_t mask) {
  // The layer is read now: an object's layer may have changed since the collider was added.
  return c && c->IsAlive() && c->enabled() && !c->isTrigger && c->gameObject()->IsAlive() &&
         c->gameObject()->activeInHierarchy() && (LayerBit(c->gameObject()->layer()) & mask) != 0;
}

bool IsConcave(const btCollisionShape* s) { return s && s->isConcave(); }

// The collider a cast hit on a Bullet object. Bullet reports a compound's child index in the
// local shape info (shape part -1); a triangle mesh child reports its triangle instead, and is
// found again by casting against each mesh child alone.
template <class Recast>
Collider* ResolveCollider(const btCollisionObject* co, const btCollisionWorld::LocalShapeInfo* info, btScalar fraction,
                          Recast&& recast) {
  switch (static_cast<PhysicsObjectKind>(co->getUserIndex())) {
    case PhysicsObjectKind::StaticCollider: {
      auto* c = static_cast<Collider::Impl*>(co->getUserPointer());
      return c ? c->owner : nullptr;
    }
    case PhysicsObjectKind::Body: {
      auto* rb = static_cast<RigidBody*>(co->getUserPointer());
      if (!rb) return nullptr;
      auto& children = rb->impl().children;
      auto* compound = rb->impl().compound.get();
      if (info && info->m_shapePart == -1 && info->m_triangleIndex >= 0 &&
          info->m_triangleIndex < static_cast<int>(children.size()) &&
          !IsConcave(compound->getChildShape(info->m_triangleIndex)))
        return children[info->m_triangleIndex].collider;
      Collider* best = nullptr;
      btScalar bestGap = BT_LARGE_FLOAT;
      for (int i = 0; i < compound->getNumChildShapes() && i < static_cast<int>(children.size()); ++i) {
        if (!IsConcave(compound->getChildShape(i))) continue;
        btScalar f = recast(co, compound->getChildShape(i), co->getWorldTransform() * compound->getChildTransform(i));
        if (f < 0) continue;
        btScalar gap = std::fabs(f - fraction);
        if (gap < bestGap) {
          bestGap = gap;
          best = children[i].collider;
        }
      }
      return best;
    }
    default: return nullptr;
  }
}

RaycastHit MakeHit(Collider* collider, float distance, const btVector3& point, const btVector3& normal) {
  RaycastHit hit;
  hit.hit = true;
  hit.distance = distance;
  hit.point = FromBt(point);
  hit.normal = FromBt(normal.fuzzyZero() ? normal : normal.normalized());
  hit.collider = collider;
  hit.colliderObject = collider->gameObject();
  RigidBody* body = collider->impl() ? collider->impl()->body : nullptr;
  hit.bodyObject = body ? body->gameObject() : collider->gameObject();
  return hit;
}

// What a cast found, collider by collider. Boxes, spheres and capsules are cast exactly when the
// broadphase offers them; meshes and hulls go through Bullet and are reported back here.
struct CastCandidates {
  CastCandidates(btVector3 origin, btVector3 dir, btScalar reach, btScalar radius, uint32_t mask)
      : origin(origin), dir(dir), reach(reach), radius(radius), mask(mask) {}

  struct Candidate {
    Collider* collider = nullptr;
    btScalar distance = BT_LARGE_FLOAT;
    btVector3 point{0, 0, 0}, normal{0, 0, 0};
    bool startsInside = false;
  };

  // In the order they were met, so ties resolve the same way every run.
  Candidate& For(Collider* collider) {
    for (auto& c : list)
      if (c.collider == collider) return c;
    list.push_back({});
    list.back().collider = collider;
    return list.back();
  }
  void Offer(Collider* collider, btScalar distance, const btVector3& point, const btVector3& normal) {
    Candidate& c = For(collider);
    if (distance < c.distance) {
      c.distance = distance;
      c.point = point;
      c.normal = normal;
    }
  }
  void CastExactly(Collider* collider, const btCollisionShape* shape, const btTransform& placement) {
    ShapeSweep::Result r = ShapeSweep::Cast(shape, placement, origin, dir, reach, radius);
    if (r.startsInside)
      For(collider).startsInside = true;
    else if (r.hit)
      Offer(collider, r.distance, r.point, r.normal);
  }
  // True when Bullet still has to cast against part of this object.
  bool Visit(const btCollisionObject* co) {
    switch (static_cast<PhysicsObjectKind>(co->getUserIndex())) {
      case PhysicsObjectKind::StaticCollider: {
        auto* c = static_cast<Collider::Impl*>(co->getUserPointer());
        if (!c || !Accepts(c->owner, mask)) return false;
        if (!ShapeSweep::Handles(co->getCollisionShape())) return true;
        CastExactly(c->owner, co->getCollisionShape(), co->getWorldTransform());
        return false;
      }
      case PhysicsObjectKind::Body: {
        auto* rb = static_cast<RigidBody*>(co->getUserPointer());
        if (!rb) return false;
        auto& b = rb->impl();
        bool rest = false;
        for (int i = 0; i < b.compound->getNumChildShapes() && i < static_cast<int>(b.children.size()); ++i) {
          Collider* c = b.children[i].collider;
          if (!Accepts(c, mask)) continue;
          const btCollisionShape* shape = b.compound->getChildShape(i);
          if (ShapeSweep::Handles(shape))
            CastExactly(c, shape, co->getWorldTransform() * b.compound->getChildTransform(i));
          else
            rest = true;
        }
        return rest;
      }
      default: return false;
    }
  }
  const Candidate* Nearest() const {
    const Candidate* best = nullptr;
    for (const auto& c : list)
      if (!c.startsInside && c.distance < BT_LARGE_FLOAT && (!best || c.distance < best->distance)) best = &c;
    return best;
  }

  btVector3 origin, dir;
  btScalar reach, radius;
  uint32_t mask;
  std::vector<Candidate> list;
};

struct RayCollector : btCollisionWorld::RayResultCallback {
  explicit RayCollector(CastCandidates& found) : found(found) {
    // The GJK cast lands on hull faces far more exactly than Bullet's default sub-simplex cast.
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return found.Visit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* co = r.m_collisionObject;
    btVector3 from = found.origin, to = found.origin + found.dir * found.reach;
    btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    auto recast = [&](const btCollisionObject* obj, const btCollisionShape* shape, const btTransform& placement) {
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      cb.m_flags = m_flags;
      btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(obj), shape, placement, cb);
      return cb.hasHit() ? cb.m_closestHitFraction : btScalar(-1);
    };
    if (IsExactChild(co, r.m_localShapeInfo)) return m_closestHitFraction;
    Collider* collider = ResolveCollider(co, r.m_localShapeInfo, r.m_hitFraction, recast);
    if (!Accepts(collider, found.mask)) return m_closestHitFraction;
    btVector3 normal =
        normalInWorldSpace ? r.m_hitNormalLocal : co->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A ray that starts on a surface, or leaves a hull from inside, ignores that hit.
    if (r.m_hitFraction <= kStartFraction || normal.dot(found.dir) > 0) return m_closestHitFraction;
    found.Offer(collider, r.m_hitFraction * found.reach, from.lerp(to, r.m_hitFraction), normal);
    return m_closestHitFraction;
  }

  // Compound children cast exactly are already in the candidates.
  static bool IsExactChild(const btCollisionObject* co, const btCollisionWorld::LocalShapeInfo* info) {
    if (static_cast<PhysicsObjectKind>(co->getUserIndex()) != PhysicsObjectKind::Body || !info ||
        info->m_shapePart != -1)
      return false;
    auto* rb = static_cast<RigidBody*>(co->getUserPointer());
    auto* compound = rb ? rb->impl().compound.get() : nullptr;
    return compound && info->m_triangleIndex >= 0 && info->m_triangleIndex < compound->getNumChildShapes() &&
           ShapeSweep::Handles(compound->getChildShape(info->m_triangleIndex));
  }

  CastCandidates& found;
};

struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  SweepCollector(CastCandidates& found, const btConvexShape* sphere, btTransform from, btTransform to)
      : found(found), sphere(sphere), from(from), to(to) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return found.Visit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* co = r.m_hitCollisionObject;
    auto recast = [&](const btCollisionObject* obj, const btCollisionShape* shape, const btTransform& placement) {
      btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
      btCollisionObjectWrapper wrap(nullptr, shape, obj, placement, -1, -1);
      btCollisionWorld::objectQuerySingleInternal(sphere, from, to, &wrap, cb, 0);
      return cb.hasHit() ? cb.m_closestHitFraction : btScalar(-1);
    };
    if (RayCollector::IsExactChild(co, r.m_localShapeInfo)) return m_closestHitFraction;
    Collider* collider = ResolveCollider(co, r.m_localShapeInfo, r.m_hitFraction, recast);
    if (!Accepts(collider, found.mask)) return m_closestHitFraction;
    // A sphere that overlaps a collider where it starts ignores that whole collider.
    if (r.m_hitFraction <= kStartFraction) {
      found.For(collider).startsInside = true;
      return m_closestHitFraction;
    }
    btVector3 normal =
        normalInWorldSpace ? r.m_hitNormalLocal : co->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    found.Offer(collider, r.m_hitFraction * found.reach, r.m_hitPointLocal, normal);
    // Every shape is swept in full: a nearer hit may still turn out to be an ignored start overlap.
    return m_closestHitFraction;
  }

  CastCandidates& found;
  const btConvexShape* sphere;
  btTransform from, to;
};

}  // namespace

// ---- PhysicsWorld

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}

PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->gravity); }

void PhysicsWorld::SetGravity(Vec3 g) {
  impl_->gravity = ToBt(g);
  impl_->world.setGravity(impl_->gravity);
}

void PhysicsWorld::PrepareDrawnPoses(float stepShare) {
  Impl& w = *impl_;
  w.drawnShifts.clear();
  for (const RigidBody* body : w.bodies) {
    Vec3 position;
    Quat rotation;
    if (!body->DrawnPose(stepShare, position, rotation)) continue;
    const Transform& t = body->transform();
    const Vec3 now = t.position();
    w.drawnShifts.push_back({body->gameObject(), now, position, rotation * t.rotation().Inverse()});
    for (const Ref<GameObject>& carried : body->drawnAlong)
      if (GameObject* o = carried.Get()) w.drawnShifts.push_back({o, now, position, Quat::Identity()});
  }
}

PhysicsWorld::DrawnPlacement PhysicsWorld::Drawn(const Transform& t) const {
  const Impl& w = *impl_;
  if (!w.drawnShifts.empty())
    for (const Transform* above = &t; above; above = above->parent())
      for (const Impl::DrawnShift& s : w.drawnShifts)
        if (s.object.Get() == above->gameObject())
          return {s.to + s.turn * (t.position() - s.from), s.turn * t.rotation()};
  return {t.position(), t.rotation()};
}

void PhysicsWorld::Step(float dt) {
  if (!(dt > 0)) return;
  Impl& w = *impl_;
  w.Flush();
  for (RigidBody* rb : w.bodies) rb->RecordStepStart();
  for (RigidBody* rb : w.bodies) {
    RigidBody::Impl& b = rb->impl();
    if (!b.inWorld || rb->isKinematic()) continue;
    b.body->setGravity(rb->useGravity ? w.gravity : btVector3(0, 0, 0));
    // Bullet damps by (1 - d)^dt; this choice of d gives 1 / (1 + drag * dt) per step.
    auto damping = [dt](float drag) { return drag > 0 ? 1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt) : 0.0f; };
    b.body->setDamping(damping(rb->drag), damping(rb->angularDrag));
  }
  // Where the bodies with continuous collision start the step.
  std::vector<std::pair<RigidBody*, btVector3>> starts;
  for (RigidBody* rb : w.bodies)
    if (rb->impl().inWorld && !rb->isKinematic() && rb->continuousRadius() > 0)
      starts.push_back({rb, rb->impl().body->getWorldTransform().getOrigin()});
  w.inStep = true;
  w.pushOuts.clear();
  w.world.stepSimulation(dt, 0);
  w.inStep = false;
  w.ApplyPushOuts();
  for (auto& [rb, from] : starts) w.StopAtFirstHit(*rb, from);
  for (RigidBody* rb : w.bodies) {
    RigidBody::Impl& b = rb->impl();
    if (!b.inWorld || rb->isKinematic() || !b.body->isActive()) continue;
    btTransform placement = b.body->getWorldTransform() * b.comOffset.inverse();
    w.writingBack = rb;
    rb->transform().SetPositionAndRotation(FromBt(placement.getOrigin()), FromBt(placement.getRotation()));
    w.writingBack = nullptr;
  }
  for (RigidBody* rb : w.bodies) rb->RecordStepEnd();
}

RaycastHit PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask) const {
  return SphereCast(origin, 0, direction, maxDistance, layerMask);
}

RaycastHit PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                    uint32_t layerMask) const {
  Vec3 dir = direction.Normalized();
  if (dir.SqrLength() == 0 || !(maxDistance > 0) || !std::isfinite(maxDistance)) return {};
  radius = radius > 0 ? radius : 0;
  impl_->Flush();
  float reach = maxDistance + kEndSlack;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
  CastCandidates found(from, ToBt(dir), reach, radius, layerMask);
  if (radius == 0) {
    RayCollector cb(found);
    impl_->world.rayTest(from, to, cb);
  } else {
    btSphereShape sphere(radius);
    btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    SweepCollector cb(found, &sphere, fromT, toT);
    impl_->world.convexSweepTest(&sphere, fromT, toT, cb);
  }
  const CastCandidates::Candidate* best = found.Nearest();
  // The slack only absorbs rounding: a surface at exactly the cast's length counts as hit.
  if (!best || best->distance > maxDistance + kEndSlack * 0.5f) return {};
  return MakeHit(best->collider, std::min<float>(best->distance, maxDistance), best->point, best->normal);
}

std::optional<float> PhysicsWorld::LowestStaticPoint() const {
  impl_->Flush();
  std::optional<float> lowest;
  const btCollisionObjectArray& objects = impl_->world.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject* o = objects[i];
    if (static_cast<PhysicsObjectKind>(o->getUserIndex()) != PhysicsObjectKind::StaticCollider) continue;
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    const float y = static_cast<float>(lo.y());
    if (!lowest || y < *lowest) lowest = y;
  }
  return lowest;
}

// ---- PhysicsWorld::Impl

PhysicsWorld::Impl::Impl(Scene& s) : scene(s), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
  world.setGravity(gravity);
  // Static colliders update their bounds themselves when their object moves.
  world.setForceUpdateAllAabbs(false);
  gContactAddedCallback = &CombineMaterials;
}

PhysicsWorld::Impl::~Impl() {
  for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
    world.removeCollisionObject(world.getCollisionObjectArray()[i]);
}

void PhysicsWorld::Impl::QueueCollider(Collider::Impl* c) {
  if (c->queued) return;
  c->queued = true;
  dirtyColliders.push_back(c);
}

void PhysicsWorld::Impl::QueueBody(RigidBody* b) {
  if (b->impl().queued) return;
  b->impl().queued = true;
  dirtyBodies.push_back(b);
}

void PhysicsWorld::Impl::QueueCheck(RigidBody* b) {
  if (b->impl().checkQueued) return;
  b->impl().checkQueued = true;
  bodiesToCheck.push_back(b);
}

void PhysicsWorld::Impl::NotePushOut(RigidBody* body, const btVector3& push) {
  for (auto& [b, p] : pushOuts)
    if (b == body) {
      if (push.length2() > p.length2()) p = push;
      return;
    }
  pushOuts.push_back({body, push});
}

void PhysicsWorld::Impl::ApplyPushOuts() {
  for (auto& [rb, push] : pushOuts) {
    RigidBody::Impl& b = rb->impl();
    if (!b.inWorld || rb->isKinematic() || push.fuzzyZero()) continue;
    btTransform t = b.body->getWorldTransform();
    t.setOrigin(t.getOrigin() + push);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    // Whatever still carries it into the solid goes; along the surface it keeps its speed.
    const btVector3 n = push.normalized();
    const btVector3 v = b.body->getLinearVelocity();
    const btScalar into = v.dot(n);
    if (into < 0) b.body->setLinearVelocity(v - n * into);
    b.body->activate(true);
  }
  pushOuts.clear();
}

namespace {

// The first thing a body's swept sphere meets that it moves into, leaving out the body itself,
// triggers and whatever the sphere already touches where it starts.
struct FirstHit : btCollisionWorld::ClosestConvexResultCallback {
  FirstHit(const btCollisionObject* self, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self(self), motion(to - from) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return other != self && other->hasContactResponse() && ClosestConvexResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const btVector3 n = normalInWorldSpace
                            ? r.m_hitNormalLocal
                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (r.m_hitFraction <= kStartFraction || n.dot(motion) >= 0) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, true);
  }
  const btCollisionObject* self;
  btVector3 motion;
};

}  // namespace

void PhysicsWorld::Impl::StopAtFirstHit(RigidBody& rb, const btVector3& from) {
  btRigidBody& body = *rb.impl().body;
  btTransform t = body.getWorldTransform();
  const btVector3 to = t.getOrigin();
  const btScalar radius = rb.continuousRadius();
  if ((to - from).length2() <= radius * radius) return;  // the contacts catch anything this close
  btSphereShape sphere(radius);
  FirstHit hit(&body, from, to);
  hit.m_collisionFilterGroup = body.getBroadphaseProxy()->m_collisionFilterGroup;
  hit.m_collisionFilterMask = body.getBroadphaseProxy()->m_collisionFilterMask;
  world.convexSweepTest(&sphere, btTransform(t.getBasis(), from), t, hit);
  if (!hit.hasHit()) return;
  // Back to where the sphere met it, and nothing more of the motion into it.
  t.setOrigin(from.lerp(to, hit.m_closestHitFraction));
  body.setWorldTransform(t);
  body.setInterpolationWorldTransform(t);
  const btVector3 n = hit.m_hitNormalWorld.normalized();
  const btVector3 v = body.getLinearVelocity();
  if (v.dot(n) < 0) body.setLinearVelocity(v - n * v.dot(n));
}

void PhysicsWorld::Impl::Bury(std::unique_ptr<btCollisionObject> object) { graveyard.push_back(std::move(object)); }

void PhysicsWorld::Impl::WakeAllBodies() {
  for (RigidBody* rb : bodies)
    if (rb->impl().inWorld && !rb->isKinematic()) rb->impl().body->activate(true);
}

void PhysicsWorld::Impl::Flush() {
  if (inStep) return;  // the queue is applied at the next set point
  for (auto& o : graveyard)
    if (o->getBroadphaseHandle()) world.removeCollisionObject(o.get());
  graveyard.clear();
  shapeGraveyard.clear();
  sharedShapeGraveyard.clear();
  if (dirtyColliders.empty() && dirtyBodies.empty() && bodiesToCheck.empty()) return;

  // Colliders first: they decide which bodies need a new compound.
  std::vector<Collider::Impl*> colliders;
  colliders.swap(dirtyColliders);
  for (Collider::Impl* c : colliders) {
    c->queued = false;
    FlushCollider(*c);
  }
  std::vector<RigidBody*> checks;
  checks.swap(bodiesToCheck);
  for (RigidBody* b : checks) {
    b->impl().checkQueued = false;
    if (!b->impl().queued) CheckBody(*b);
  }
  std::vector<RigidBody*> rebuild;
  rebuild.swap(dirtyBodies);
  for (RigidBody* b : rebuild) {
    b->impl().queued = false;
    RebuildBody(*b);
  }
  sharedShapeGraveyard.clear();
}

void PhysicsWorld::Impl::FlushCollider(Collider::Impl& c) {
  if (c.body) QueueBody(c.body);  // the collider changed inside a compound, or leaves it
  RigidBody* owning = FindOwningBody(*c.owner);
  auto removeStatic = [&] {
    if (!c.object) return;
    if (c.object->getBroadphaseHandle()) world.removeCollisionObject(c.object.get());
    c.object.reset();
    WakeAllBodies();
  };
  if (owning && owning->impl().world == this) {
    removeStatic();
    QueueBody(owning);
    return;
  }
  c.body = nullptr;
  btCollisionShape* shape = c.Participates() ? c.EnsureShape() : nullptr;
  if (!shape) {
    removeStatic();
    return;
  }
  if (c.object && c.object->getCollisionShape() != shape) removeStatic();
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(shape);
    c.object->setUserIndex(static_cast<int>(PhysicsObjectKind::StaticCollider));
    c.object->setUserPointer(&c);
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  }
  c.object->setFriction(c.owner->material.friction);
  c.object->setRestitution(c.owner->material.bounciness);
  c.object->setWorldTransform(c.WorldPlacement());
  if (!c.object->getBroadphaseHandle())
    world.addCollisionObject(c.object.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  else
    world.updateSingleAabb(c.object.get());
  WakeAllBodies();
}

void PhysicsWorld::Impl::CheckBody(RigidBody& rb) {
  RigidBody::Impl& b = rb.impl();
  btTransform inverse = b.ObjectPlacement().inverse();
  bool anyMoved = false;
  for (size_t i = 0; i < b.children.size(); ++i) {
    auto& child = b.children[i];
    if (!child.collider || !child.collider->impl()) {
      RebuildBody(rb);
      return;
    }
    Collider::Impl& c = *child.collider->impl();
    btTransform now = inverse * c.WorldPlacement();
    Vec3 scale = child.collider->transform().lossyScale();
    scale = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    if (scale != child.scale) {
      RebuildBody(rb);
      return;
    }
    bool moved = (now.getOrigin() - child.relative.getOrigin()).length() > kPlacementTolerance ||
                 std::fabs(std::fabs(now.getRotation().dot(child.relative.getRotation())) - 1) > kPlacementTolerance;
    if (!moved) continue;
    // A collider that only moved (a spinning wheel, the board leaning) is placed anew inside the
    // compound; the body keeps its centre of mass and inertia, so it is not rebuilt every step.
    child.relative = now;
    btTransform t = now;
    t.setOrigin(t.getOrigin() - b.comOffset.getOrigin());
    b.compound->updateChildTransform(static_cast<int>(i), t, false);
    anyMoved = true;
  }
  if (anyMoved) {
    b.compound->recalculateLocalAabb();
    if (b.inWorld) world.updateSingleAabb(b.body.get());
  }
}

void PhysicsWorld::Impl::RebuildBody(RigidBody& rb) {
  RigidBody::Impl& b = rb.impl();
  if (b.inWorld) {
    world.removeRigidBody(b.body.get());
    b.inWorld = false;
  }
  for (auto& child : b.children)
    if (child.collider && child.collider->impl() && child.collider->impl()->body == &rb)
      child.collider->impl()->body = nullptr;
  auto oldCompound = std::move(b.compound);
  auto oldChildren = std::move(b.children);
  b.children.clear();
  b.compound = std::make_unique<btCompoundShape>();

  // Every collider on the body's object and below, down to another body.
  btTransform inverse = b.ObjectPlacement().inverse();
  std::vector<Collider::Impl*> found;
  std::vector<GameObject*> stack{rb.gameObject()};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!o->IsAlive()) continue;
    for (Collider* c : o->GetComponents<Collider>())
      if (c->impl() && c->impl()->Participates()) found.push_back(c->impl());
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
      if (!(*it)->GetComponent<RigidBody>()) stack.push_back(*it);
  }
  float totalVolume = 0;
  for (Collider::Impl* c : found) {
    // Colliders below a body are part of its compound, never static objects of their own.
    if (c->object) {
      if (c->object->getBroadphaseHandle()) world.removeCollisionObject(c->object.get());
      c->object.reset();
    }
    if (!c->EnsureShape()) continue;
    c->body = &rb;
    RigidBody::Impl::Child child;
    child.collider = c->owner;
    child.shape = c->shape;
    child.relative = inverse * c->WorldPlacement();
    child.scale = c->shapeScale;
    totalVolume += c->Volume();
    b.children.push_back(std::move(child));
  }

  // Centre of mass and inertia from the colliders, each weighing by its volume.
  btVector3 com(0, 0, 0);
  int n = static_cast<int>(b.children.size());
  std::vector<btScalar> weights(n);
  for (int i = 0; i < n; ++i) {
    weights[i] = totalVolume > 0 ? b.children[i].collider->impl()->Volume() / totalVolume : btScalar(1) / n;
    com += b.children[i].relative.getOrigin() * weights[i];
  }
  btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (int i = 0; i < n; ++i) {
    const auto& child = b.children[i];
    btVector3 local;
    if (child.shape->isConcave()) {
      btVector3 lo, hi;
      child.shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 d = hi - lo;
      local = btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(), d.x() * d.x() + d.y() * d.y()) *
              (weights[i] / 12);
    } else {
      child.shape->calculateLocalInertia(weights[i], local);
    }
    btMatrix3x3 r = child.relative.getBasis();
    btMatrix3x3 rotated = r.scaled(local) * r.transpose();
    btVector3 d = child.relative.getOrigin() - com;
    btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                      d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                      d.dot(d) - d.z() * d.z());
    for (int row = 0; row < 3; ++row) inertia[row] += rotated[row] + shift[row] * weights[i];
  }
  b.hasShape = n > 0;
  b.comOffset = btTransform(btQuaternion::getIdentity(), com);
  b.unitInertia = n > 0 ? btVector3(inertia[0][0], inertia[1][1], inertia[2][2]) : btVector3(0.1f, 0.1f, 0.1f);
  for (int i = 0; i < n; ++i) {
    btTransform t = b.children[i].relative;
    t.setOrigin(t.getOrigin() - com);
    b.compound->addChildShape(t, b.children[i].shape.get());
  }
  if (n > 0) {
    b.body->setFriction(b.children[0].collider->material.friction);
    b.body->setRestitution(b.children[0].collider->material.bounciness);
  }
  b.body->setCollisionShape(b.compound.get());
  b.ApplyMassAndFlags();
  btTransform placement = b.ObjectPlacement() * b.comOffset;
  b.body->setWorldTransform(placement);
  b.body->setInterpolationWorldTransform(placement);
  if (b.Participates()) {
    int group = rb.isKinematic() ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter;
    // Without collision detection the body pairs with nothing but still moves and is cast against.
    int mask = rb.detectCollisions() ? btBroadphaseProxy::AllFilter : 0;
    world.addRigidBody(b.body.get(), group, mask);
    b.inWorld = true;
    b.ApplyFactors();
  }
  shapeGraveyard.push_back(std::move(oldCompound));
  for (auto& child : oldChildren) sharedShapeGraveyard.push_back(std::move(child.shape));
}

}  // namespace engine
