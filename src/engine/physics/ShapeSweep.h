#pragma once
// Engine-internal: exact ray and sphere sweeps against Bullet's box, sphere and capsule shapes.
// Bullet's general convex cast iterates (GJK) and lands up to a few tenths of a millimetre off;
// these closed forms are exact and several times faster, which the per-frame probes need.
#include <btBulletCollisionCommon.h>

namespace engine {

class ShapeSweep {
 public:
  struct Result {
    bool hit = false;
    bool startsInside = false;  // the sphere (or ray origin) already touches the shape
    btScalar distance = 0;      // along the unit direction
    btVector3 point{0, 0, 0};   // world contact point on the shape's surface
    btVector3 normal{0, 0, 0};  // world surface normal at the contact
  };

  // Whether the shape is one this class casts against exactly.
  static bool Handles(const btCollisionShape* shape);
  // Sweeps a sphere of `radius` (0 for a ray) from `origin` along the unit `dir` up to `length`
  // against `shape` placed at `placement`.
  static Result Cast(const btCollisionShape* shape, const btTransform& placement, const btVector3& origin,
                     const btVector3& dir, btScalar length, btScalar radius);
};

}  // namespace engine
