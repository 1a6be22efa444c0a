/*
 * Turns collider settings into Bullet shapes and keeps them in step with their objects. Attaching,
 * switching on or off and resizing only queue the collider with the physics world; EnsureShape
 * builds the shape on demand and keeps it until the scale or size changes. When an object moves, a
 * collider with a body queues a check of that body, while a static one moves its Bullet object at
 * once. Old shapes and objects are handed to the world instead of being freed here. UnderSurface
 * cuts a riding mesh into the convex pieces that BuildSolid later joins into one compound.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/physics/MeshCreases.h"
#include "engine/physics/PhysicsImpl.h"

#include <LinearMath/btConvexHullComputer.h>

#include <map>
#include <tuple>

namespace engine {

namespace {

// Bullet misbehaves with zero-sized shapes; this keeps a squashed collider a thin sliver.
constexpr float kMinExtent = 1e-4f;

Vec3 AbsScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }
float MaxOf(float a, float b) { return a > b ? a : b; }

// Height follows the scale along the capsule's axis, the radius the larger of the two scales
// across it. Radius 0.5 and height 2 along y at scale (1, 2, 3) give radius 1.5 and a cylinder of
// 4 - 3 = 1, so 4 end to end.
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

// A convex hull whose surface lies where the points say: Bullet rounds a hull by its margin
// outside the points, so the hull is shrunk by as much first (or kept with a thin rounding when
// it is too flat or small to shrink).
std::shared_ptr<btConvexHullShape> TightHull(const std::vector<btVector3>& points) {
  btConvexHullComputer computer;
  // Needs at least one point, since it takes the first one's address. The shrink is capped at a
  // quarter of the hull's inner radius, so a small hull moves in by less than the full margin; the
  // amount returned is the one to set as margin.
  btScalar margin = computer.compute(&points[0].x(), sizeof(btVector3), static_cast<int>(points.size()),
                                     CONVEX_DISTANCE_MARGIN, 0.25f);
  auto hull = std::make_shared<btConvexHullShape>();
  const auto& shrunk = computer.vertices;
  if (margin > 0 && shrunk.size() > 0) {
    for (int i = 0; i < shrunk.size(); ++i) hull->addPoint(shrunk[i], false);
    hull->setMargin(margin);
  } else {
    for (const btVector3& p : points) hull->addPoint(p, false);
    hull->setMargin(0.001f);
  }
  // The points were added without updating the bounds, so this one pass has to follow the last of
  // them.
  hull->recalcLocalAabb();
  return hull;
}

std::shared_ptr<btCollisionShape> BuildSolid(const SolidCollider& solid, Vec3 scale) {
  auto compound = std::make_shared<btCompoundShape>(true, static_cast<int>(solid.pieces().size()));
  auto outside = std::make_shared<SolidOutside>();
  std::vector<std::shared_ptr<btConvexHullShape>> hulls;
  // Normals scale by the inverse to stay square to their faces: at scale (2, 1, 1) a normal of
  // (0.71, 0.71, 0) becomes (0.45, 0.89, 0). An axis squashed to zero gets 0 instead of a division
  // by zero.
  const Vec3 inverse{scale.x > 0 ? 1 / scale.x : 0, scale.y > 0 ? 1 / scale.y : 0, scale.z > 0 ? 1 / scale.z : 0};
  for (const SolidCollider::Piece& piece : solid.pieces()) {
    // Fewer than four corners enclose no volume. The skip comes before both lists grow, so child i
    // of the compound and entry i of the outside planes remain the same piece.
    if (piece.corners.size() < 4) continue;
    std::vector<btVector3> points;
    for (const Vec3& p : piece.corners) points.push_back(ToBt(Vec3::Scale(p, scale)));
    hulls.push_back(TightHull(points));
    compound->addChildShape(btTransform::getIdentity(), hulls.back().get());
    auto plane = [&](const SolidCollider::Face& f) {
      return SolidOutside::Plane{ToBt(Vec3::Scale(f.point, scale)), ToBt(Vec3::Scale(f.normal, inverse).Normalized())};
    };
    auto& planes = outside->pieces.emplace_back();
    for (const SolidCollider::Face& f : piece.outside) planes.outside.push_back(plane(f));
    for (const SolidCollider::Face& f : piece.inside) planes.inside.push_back(plane(f));
  }
  compound->setUserIndex(SolidOutside::kShapeTag);
  compound->setUserPointer(outside.get());
  // The compound holds its pieces and their faces alive; it may outlive the collider in a body.
  btCompoundShape* raw = compound.get();
  return std::shared_ptr<btCollisionShape>(raw, [compound, hulls, outside](btCollisionShape*) mutable {
    // The compound goes first because it refers to the hulls by raw pointer.
    compound.reset();
    hulls.clear();
    outside.reset();
  });
}

}  // namespace

// Keeps the triangles that face upward, counts how many of them use each edge, then extends each
// one down to the mesh's lowest height as a prism of six corners. The edge counts must be complete
// before the prisms are made, as they decide which walls are outside.
std::vector<SolidCollider::Piece> SolidCollider::UnderSurface(const std::vector<Vec3>& vertices,
                                                              const std::vector<uint32_t>& indices) {
  constexpr float kUpward = 0.02f;  // a triangle's normal must rise at least this much (its y)
  constexpr double kWeld = 1e-4;    // corners closer than this are one corner
  std::vector<Piece> pieces;
  if (vertices.empty()) return pieces;
  float base = vertices[0].y;
  for (const Vec3& v : vertices) base = std::min(base, v.y);

  struct Top {
    Vec3 corner[3];
    Vec3 normal;
  };
  std::vector<Top> tops;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() || indices[i + 2] >= vertices.size())
      continue;
    Top t{{vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]}, {}};
    // The winding decides which side is up, so a triangle wound the other way is dropped below
    // like a downward face.
    Vec3 n = Vec3::Cross(t.corner[1] - t.corner[0], t.corner[2] - t.corner[0]);
    if (n.Length() < 1e-9f) continue;
    t.normal = n.Normalized();
    if (t.normal.y < kUpward) continue;
    tops.push_back(t);
  }
  // Edges the upward surface shares between two of its triangles lie inside the solid; the
  // others are its open borders, with an outside wall below them.
  using Key = std::tuple<long long, long long, long long>;
  // Corners match when they round to the same grid step: x = 0.12341 and x = 0.12344 both give
  // 1234.
  auto key = [&](Vec3 p) {
    return Key{std::llround(p.x / kWeld), std::llround(p.y / kWeld), std::llround(p.z / kWeld)};
  };
  std::map<std::pair<Key, Key>, int> uses;
  // Neighbouring triangles usually run along their common edge in opposite directions; ordering
  // the two keys makes both count as the same edge.
  auto edgeKey = [&](Vec3 a, Vec3 b) {
    Key ka = key(a), kb = key(b);
    return ka < kb ? std::make_pair(ka, kb) : std::make_pair(kb, ka);
  };
  for (const Top& t : tops)
    for (int e = 0; e < 3; ++e) ++uses[edgeKey(t.corner[e], t.corner[(e + 1) % 3])];

  for (const Top& t : tops) {
    Piece piece;
    for (const Vec3& c : t.corner) {
      piece.corners.push_back(c);
      piece.corners.push_back({c.x, base, c.z});
    }
    piece.outside.push_back({t.corner[0], t.normal});
    // The bottom counts as an inside face, so it is not offered as a way out of the solid.
    piece.inside.push_back({{t.corner[0].x, base, t.corner[0].z}, {0, -1, 0}});
    for (int e = 0; e < 3; ++e) {
      const Vec3 a = t.corner[e], b = t.corner[(e + 1) % 3], far = t.corner[(e + 2) % 3];
      Vec3 along{b.x - a.x, 0, b.z - a.z};
      if (along.Length() < 1e-6f) continue;
      // A level normal square to the edge, turned away from the triangle's third corner whatever
      // the winding. For an edge from (0, 0, 0) to (1, 0, 0) it starts as (0, 0, -1); with the
      // third corner at z = -1 it flips to (0, 0, 1).
      Vec3 n = Vec3{along.z, 0, -along.x}.Normalized();
      if (Vec3::Dot(n, far - a) > 0) n = -n;
      // An open border's wall is outside, unless the edge lies on the base and there is no wall.
      const bool border = uses[edgeKey(a, b)] == 1 && std::max(a.y, b.y) - base >= 1e-3f;
      (border ? piece.outside : piece.inside).push_back({a, n});
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// The search starts at the collider's own object and climbs, so the nearest body wins over one
// further up.
RigidBody* FindOwningBody(const Collider& c) {
  for (GameObject* o = c.gameObject(); o; o = o->parent())
    if (RigidBody* rb = o->GetComponent<RigidBody>()) return rb;
  return nullptr;
}

// impl_ stays null in the copy, so a clone never shares Bullet objects with its source and gets
// its own Impl when it is attached.
Collider::Collider(const Collider& other)
    : Component(other), material(other.material), isTrigger(other.isTrigger), center(other.center) {}

// Detaching here still uses the physics world, which must therefore outlive a collider that is
// attached.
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

// Unhooks the collider from all that refers to it before the Impl is deleted. Calling it again
// does nothing, as impl_ is null by then.
void Collider::OnDetach() {
  if (!impl_) return;
  PhysicsWorld::Impl* world = impl_->world;
  auto& dirty = world->dirtyColliders;
  // The queue holds raw Impl pointers, so the entry must go before the delete below.
  dirty.erase(std::remove(dirty.begin(), dirty.end(), impl_), dirty.end());
  if (impl_->object) {
    // Cleared first so that the buried object no longer leads back to this collider.
    impl_->object->setUserPointer(nullptr);
    world->Bury(std::move(impl_->object));
    world->WakeAllBodies();
  }
  if (impl_->shape) world->sharedShapeGraveyard.push_back(std::move(impl_->shape));
  if (RigidBody* body = impl_->body) {
    // The body's child entries stay in place and only lose their owner; the body is then queued to
    // be brought up to date.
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
    // Moves that arrive while writingBack names this body queue nothing.
    if (c.world->writingBack != c.body) c.world->QueueCheck(c.body);
    return;
  }
  if (!c.object) return;
  // Scale is baked into the shape, so a new scale needs a rebuild, not just a new placement.
  if (AbsScale(transform().lossyScale()) != c.shapeScale) {
    c.world->QueueCollider(&c);
    return;
  }
  // Static colliders follow their object at once, so queries see the new placement.
  c.object->setWorldTransform(c.WorldPlacement());
  // Setting the transform leaves the broadphase bounds as they were, so they are refreshed by
  // hand. Sleeping bodies would not notice that their support had moved, hence the wake-up.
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
  // EnsureShape compares only the scale, so without this flag a new size at the same scale would
  // keep the old shape.
  impl_->shapeDirty = true;
  impl_->world->QueueCollider(impl_);
}

std::unique_ptr<Component> BoxCollider::Clone() const { return std::make_unique<BoxCollider>(*this); }
std::unique_ptr<Component> SphereCollider::Clone() const { return std::make_unique<SphereCollider>(*this); }
std::unique_ptr<Component> CapsuleCollider::Clone() const { return std::make_unique<CapsuleCollider>(*this); }
std::unique_ptr<Component> MeshCollider::Clone() const { return std::make_unique<MeshCollider>(*this); }
std::unique_ptr<Component> SolidCollider::Clone() const { return std::make_unique<SolidCollider>(*this); }

// ---- Collider::Impl

bool Collider::Impl::Participates() const {
  // activeInHierarchy also covers the parents, so switching off an ancestor takes the collider out
  // too.
  return owner->IsAlive() && owner->enabled() && !owner->isTrigger && owner->gameObject()->IsAlive() &&
         owner->gameObject()->activeInHierarchy();
}

btTransform Collider::Impl::WorldPlacement() const {
  // The scale is left out of the rotation part because the shape already contains it.
  const Transform& t = owner->transform();
  Vec3 origin = t.TransformPoint(owner->center);
  return btTransform(ToBt(t.rotation()), ToBt(origin));
}

// Returns the kept shape while scale and settings are unchanged, otherwise builds a new one. The
// result is null when there is nothing to build from, such as a mesh without usable triangles, and
// the next call then tries again.
btCollisionShape* Collider::Impl::EnsureShape() {
  Vec3 scale = AbsScale(owner->transform().lossyScale());
  if (shape && !shapeDirty && scale == shapeScale) return shape.get();
  shapeScale = scale;
  shapeDirty = false;
  if (shape) world->sharedShapeGraveyard.push_back(std::move(shape));
  shape.reset();
  if (auto* box = dynamic_cast<BoxCollider*>(owner)) {
    // Bullet takes half extents: size (2, 1, 1) at scale (1, 3, 1) gives (1, 1.5, 0.5).
    Vec3 s = Vec3::Scale(AbsScale(box->size()), scale) * 0.5f;
    shape = std::make_shared<btBoxShape>(
        btVector3(std::max(kMinExtent, s.x), std::max(kMinExtent, s.y), std::max(kMinExtent, s.z)));
  } else if (auto* sphere = dynamic_cast<SphereCollider*>(owner)) {
    // A sphere cannot stretch, so the largest scale counts: radius 0.5 at scale (1, 2, 3) becomes
    // 1.5.
    float maxScale = MaxOf(scale.x, MaxOf(scale.y, scale.z));
    shape = std::make_shared<btSphereShape>(std::max(kMinExtent, std::fabs(sphere->radius()) * maxScale));
  } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(owner)) {
    shape = BuildCapsule(*capsule, scale);
  } else if (auto* solid = dynamic_cast<SolidCollider*>(owner)) {
    if (solid->pieces().empty())
      Log::Warning("Solid collider on " + owner->gameObject()->name + " has no pieces");
    else
      shape = BuildSolid(*solid, scale);
  } else if (auto* meshCollider = dynamic_cast<MeshCollider*>(owner)) {
    const auto& v = meshCollider->vertices();
    const auto& idx = meshCollider->indices();
    if (meshCollider->convex()) {
      if (v.empty()) {
        Log::Warning("Convex mesh collider on " + owner->gameObject()->name + " has no vertices");
      } else {
        std::vector<btVector3> points;
        for (const Vec3& p : v) points.push_back(ToBt(Vec3::Scale(p, scale)));
        shape = TightHull(points);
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
        // Only accepted triangles get here, which keeps the numbering of the shape and the creases
        // equal. If the second of three triangles is bad, the third becomes number 1 in both.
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

// Exact for boxes, spheres and capsules, and 0 before a shape exists.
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
      // The half height covers only the cylinder, so the two caps are added as one full sphere.
      float h = static_cast<float>(2 * c->getHalfHeight());
      return kPi * r * r * h + 4.0f / 3.0f * kPi * r * r * r;
    }
    default: {
      btVector3 lo, hi;
      // Hulls, compounds and triangle meshes count as their bounding box, which is too much for
      // most of them: a wedge that fills half its box counts about double.
      shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 d = hi - lo;
      return static_cast<float>(d.x() * d.y() * d.z());
    }
  }
}

}  // namespace engine
