#pragma once
// Colliders on their object's layer. A collider belongs to the nearest rigid body on its object
// or above it; with none it is static. Disabled colliders take no part in contacts or casts.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RigidBody;

struct PhysicMaterial {
  float friction = 0.6f;
  float bounciness = 0;
  int surface = 0;  // what the surface is made of, as the game numbers it (for its sounds)
};

class Collider : public Component {
 public:
  Collider() = default;
  // Copies the settings, not the Bullet side (for Instantiate).
  Collider(const Collider& other);
  ~Collider() override;
  PhysicMaterial material;  // friction and bounciness are averaged with the other collider's
  // Triggers take no part in contacts and are not hit by casts; set before the collider is added.
  bool isTrigger = false;
  Vec3 center{};  // offset in the object's local frame

  // The body this collider belongs to, or null for a static collider.
  RigidBody* attachedRigidbody() const;

  struct Impl;
  Impl* impl() { return impl_; }

  void OnAttach() override;
  void OnDetach() override;
  void OnTransformChanged() override;
  void OnHierarchyActiveChanged() override;
  void OnEnabledChanged() override;

 protected:
  // Rebuilds the Bullet shape after a size change.
  void ShapeChanged();

 private:
  Impl* impl_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  explicit BoxCollider(Vec3 size = {1, 1, 1}) : size_(size) {}
  Vec3 size() const { return size_; }
  void SetSize(Vec3 s) {
    size_ = s;
    ShapeChanged();
  }
  std::unique_ptr<Component> Clone() const override;

 private:
  Vec3 size_;
};

class SphereCollider : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f) : radius_(radius) {}
  float radius() const { return radius_; }
  void SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
  }
  std::unique_ptr<Component> Clone() const override;

 private:
  float radius_;
};

// Capsule along one of the object's local axes: direction 0 = x, 1 = y, 2 = z.
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider(float radius = 0.5f, float height = 2.0f, int direction = 1)
      : radius_(radius), height_(height), direction_(direction) {}
  float radius() const { return radius_; }
  float height() const { return height_; }  // end to end, caps included
  int direction() const { return direction_; }
  std::unique_ptr<Component> Clone() const override;

 private:
  float radius_, height_;
  int direction_;
};

// A triangle mesh (static or kinematic use) or, with convex set, its convex hull.
class MeshCollider : public Collider {
 public:
  MeshCollider(std::vector<Vec3> vertices, std::vector<uint32_t> indices, bool convex = false)
      : vertices_(std::move(vertices)), indices_(std::move(indices)), convex_(convex) {}
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  bool convex() const { return convex_; }
  std::unique_ptr<Component> Clone() const override;

 private:
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> indices_;
  bool convex_;
};

// A closed solid for contacts: convex pieces (a Bullet compound of hulls) that fill the volume
// under a riding surface. It only acts on a body whose centre has gone inside: the riding
// surface's own mesh collider carries everything outside, so the pieces' seams never catch a
// wheel. A body inside is pushed out through the nearest face of the solid's outside, never
// through a face one piece shares with the next.
class SolidCollider : public Collider {
 public:
  struct Face {
    Vec3 point, normal;  // a plane of the solid's outside, in the object's frame; normal outwards
  };
  struct Piece {
    std::vector<Vec3> corners;  // the convex piece's corners, in the object's frame
    std::vector<Face> outside;  // its faces on the solid's outside
    std::vector<Face> inside;   // its other faces: against the next piece or the ground
  };
  explicit SolidCollider(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}
  const std::vector<Piece>& pieces() const { return pieces_; }
  std::unique_ptr<Component> Clone() const override;

  // The solid between a mesh's upward-facing triangles and the mesh's lowest height: a prism
  // under each such triangle. Its outside is those triangles and the walls under the surface's
  // open borders (the sides and backs of ramps, the deck's back edge).
  static std::vector<Piece> UnderSurface(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices);

 private:
  std::vector<Piece> pieces_;
};

}  // namespace engine
