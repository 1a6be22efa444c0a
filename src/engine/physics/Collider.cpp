#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/physics/MeshCreases.h"
#include "engine/physics/PhysicsImpl.h"

#include <LinearMath/btConvexHullComputer.h>

namespace engine {

namespace {

// Bullet misbehaves with zero-sized shapes; this keeps a squashed collider a thin sliver.
constexpr float kMinExtent = 1e-4f;

Vec3 AbsScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }
float MaxOf(float a, float b) { return a > b ? a : b; }

std::shared_ptr<btCollisionShape> BuildCapsule(const CapsuleCollider& c, Vec3 scale) {
  int axis = mathf::Clamp(c.direction(), 0, 2);
  float along = scale[axis];
  float across = axis == 0 ? MaxOf(scale.y, scale.z) : axis == 1 ? MaxOf(scale.x, scale.z) : MaxOf(scale.x, scale.y);
  float radius = std::max(kMinExtent, c.radius() * across);
  // Height runs end to end; the cylinder between the caps cannot be shorter than nothing.
  float cylinder = std::max(0.0f, c.height() * along - 2 * radius);
  if (axis == 0) return std::make_shared<btCapsuleShapeX>(radius, cylinder);
  if (axis == 2) return std::make_shared<btCapsuleShapeZ>(radius, cylinder);
  return std::make_shared<btCapsuleShape>(radius, cylinder);
}

}  // namespace

RigidBody* FindOwningBody(const Collider& c) {
  for (GameObject* o = c.gameObject(); o; o = o->parent())
    if (RigidBody* rb = o->GetComponent<RigidBody>()) return rb;
  return nullptr;
}

Collider::Collider(const Collider& other)
    : Component(other), material(other.material), isTrigger(other.isTrigger), center(other.center) {}

Collider::~Collider() {
  if (impl_) OnDetach();
}

RigidBody* Collider::attachedRigidbody() const {
  if (!gameObject()) return nullptr;
  return FindOwningBody(*this);
}

void Collider::OnAttach() {
  impl_ = new Impl();
  impl_->owner = this;
  impl_->world = &scene().physics().impl();
  impl_->world->QueueCollider(impl_);
}

void Collider::OnDetach() {
  if (!impl_) return;
  PhysicsWorld::Impl* world = impl_->world;
  auto& dirty = world->dirtyColliders;
  dirty.erase(std::remove(dirty.begin(), dirty.end(), impl_), dirty.end());
  if (impl_->object) {
    impl_->object->setUserPointer(nullptr);
    world->Bury(std::move(impl_->object));
    world->WakeAllBodies();
  }
  if (impl_->shape) world->sharedShapeGraveyard.push_back(std::move(impl_->shape));
  if (RigidBody* body = impl_->body) {
    for (auto& child : body->impl().children)
      if (child.collider == this) child.collider = nullptr;
    world->QueueBody(body);
  }
  // A shape a compound still holds stays alive through the compound's share.
  delete impl_;
  impl_ = nullptr;
}

void Collider::OnTransformChanged() {
  if (!impl_) return;
  Impl& c = *impl_;
  if (c.body) {
    if (c.world->writingBack != c.body) c.world->QueueCheck(c.body);
    return;
  }
  if (!c.object) return;
  if (AbsScale(transform().lossyScale()) != c.shapeScale) {
    c.world->QueueCollider(&c);
    return;
  }
  // Static colliders follow their object at once, so queries see the new placement.
  c.object->setWorldTransform(c.WorldPlacement());
  c.world->world.updateSingleAabb(c.object.get());
  c.world->WakeAllBodies();
}

void Collider::OnHierarchyActiveChanged() {
  if (impl_) impl_->world->QueueCollider(impl_);
}

void Collider::OnEnabledChanged() {
  if (impl_) impl_->world->QueueCollider(impl_);
}

void Collider::ShapeChanged() {
  if (!impl_) return;
  impl_->shapeDirty = true;
  impl_->world->QueueCollider(impl_);
}

std::unique_ptr<Component> BoxCollider::Clone() const { return std::make_unique<BoxCollider>(*this); }
std::unique_ptr<Component> SphereCollider::Clone() const { return std::make_unique<SphereCollider>(*this); }
std::unique_ptr<Component> CapsuleCollider::Clone() const { return std::make_unique<CapsuleCollider>(*this); }
std::unique_ptr<Component> MeshCollider::Clone() const { return std::make_unique<MeshCollider>(*this); }

// ---- Collider::Impl

bool Collider::Impl::Participates() const {
  return owner->IsAlive() && owner->enabled() && !owner->isTrigger && owner->gameObject()->IsAlive() &&
         owner->gameObject()->activeInHierarchy();
}

btTransform Collider::Impl::WorldPlacement() const {
  const Transform& t = owner->transform();
  Vec3 origin = t.TransformPoint(owner->center);
  return btTransform(ToBt(t.rotation()), ToBt(origin));
}

btCollisionShape* Collider::Impl::EnsureShape() {
  Vec3 scale = AbsScale(owner->transform().lossyScale());
  if (shape && !shapeDirty && scale == shapeScale) return shape.get();
  shapeScale = scale;
  shapeDirty = false;
  if (shape) world->sharedShapeGraveyard.push_back(std::move(shape));
  shape.reset();
  if (auto* box = dynamic_cast<BoxCollider*>(owner)) {
    Vec3 s = Vec3::Scale(AbsScale(box->size()), scale) * 0.5f;
    shape = std::make_shared<btBoxShape>(
        btVector3(std::max(kMinExtent, s.x), std::max(kMinExtent, s.y), std::max(kMinExtent, s.z)));
  } else if (auto* sphere = dynamic_cast<SphereCollider*>(owner)) {
    float maxScale = MaxOf(scale.x, MaxOf(scale.y, scale.z));
    shape = std::make_shared<btSphereShape>(std::max(kMinExtent, std::fabs(sphere->radius()) * maxScale));
  } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(owner)) {
    shape = BuildCapsule(*capsule, scale);
  } else if (auto* meshCollider = dynamic_cast<MeshCollider*>(owner)) {
    const auto& v = meshCollider->vertices();
    const auto& idx = meshCollider->indices();
    if (meshCollider->convex()) {
      if (v.empty()) {
        Log::Warning("Convex mesh collider on " + owner->gameObject()->name + " has no vertices");
      } else {
        // Bullet rounds a hull by its margin outside the points; shrinking the hull by the same
        // amount keeps the surface where the vertices say.
        std::vector<btVector3> points;
        for (const Vec3& p : v) points.push_back(ToBt(Vec3::Scale(p, scale)));
        btConvexHullComputer computer;
        btScalar margin = computer.compute(&points[0].x(), sizeof(btVector3), static_cast<int>(points.size()),
                                           CONVEX_DISTANCE_MARGIN, 0.25f);
        auto hull = std::make_shared<btConvexHullShape>();
        const auto& shrunk = computer.vertices;
        if (margin > 0 && shrunk.size() > 0) {
          for (int i = 0; i < shrunk.size(); ++i) hull->addPoint(shrunk[i], false);
          hull->setMargin(margin);
        } else {
          for (const btVector3& p : points) hull->addPoint(p, false);
          hull->setMargin(0.001f);  // flat or tiny hulls cannot shrink: keep the rounding thin
        }
        hull->recalcLocalAabb();
        shape = hull;
      }
    } else {
      auto tris = std::make_shared<btTriangleMesh>();
      size_t bad = 0;
      std::vector<btVector3> corners;  // three a triangle, in the order the shape holds them
      corners.reserve(idx.size());
      for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) {
          ++bad;
          continue;
        }
        for (size_t k = 0; k < 3; ++k) corners.push_back(ToBt(Vec3::Scale(v[idx[i + k]], scale)));
        tris->addTriangle(corners[corners.size() - 3], corners[corners.size() - 2], corners.back());
      }
      if (bad > 0)
        Log::Warning("Mesh collider on " + owner->gameObject()->name + ": " + std::to_string(bad) +
                     " triangles with out-of-range indices left out");
      if (tris->getNumTriangles() == 0) {
        Log::Warning("Mesh collider on " + owner->gameObject()->name + " has no triangles");
      } else {
        auto* mesh = new btBvhTriangleMeshShape(tris.get(), true);
        auto creases = std::make_shared<MeshCreases>(corners);
        mesh->setUserPointer(creases.get());  // read by the contact callback
        // The shape keeps its triangles and creases alive: a compound may hold it after the
        // collider left.
        shape = std::shared_ptr<btCollisionShape>(mesh, [tris, creases](btCollisionShape* s) { delete s; });
      }
    }
  }
  return shape.get();
}

float Collider::Impl::Volume() const {
  if (!shape) return 0;
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<btBoxShape*>(shape.get())->getHalfExtentsWithMargin();
      return static_cast<float>(8 * h.x() * h.y() * h.z());
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      float r = static_cast<float>(static_cast<btSphereShape*>(shape.get())->getRadius());
      return 4.0f / 3.0f * kPi * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<btCapsuleShape*>(shape.get());
      float r = static_cast<float>(c->getRadius());
      float h = static_cast<float>(2 * c->getHalfHeight());
      return kPi * r * r * h + 4.0f / 3.0f * kPi * r * r * r;
    }
    default: {
      btVector3 lo, hi;
      shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 d = hi - lo;
      return static_cast<float>(d.x() * d.y() * d.z());
    }
  }
}

}  // namespace engine
