#pragma once
// Engine-internal: how the triangles of a mesh collider meet, so contacts with a smooth surface
// take the surface's normal. A body crossing from one facet of a curved ramp to the next, or
// rolling onto a ramp's foot, touches the edge where two triangles meet; the collision test
// alone pushes it back from that edge as if a step stood there, which stops a board at every
// facet. A contact on a flat or hollow edge, or on an outward edge that the body has not yet
// rounded, takes the face's normal instead; a body around an outward corner (past a kicker's
// lip) and open borders keep the tested normal.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace engine {

class MeshCreases {
 public:
  // `triangles` holds three corners per triangle, in the order the mesh shape was given them;
  // each triangle's front side is where its winding (b - a) x (c - a) points.
  explicit MeshCreases(const std::vector<btVector3>& triangles);

  // Gives a contact with triangle `triangle` (corners in world space) the face's normal when
  // the other shape's centre `otherCentre` is in front of the face and the contact point is
  // inside the face, on a crease, or on an outward edge whose other face the centre is behind.
  // `meshPlacement` is the mesh object's world placement; `triangleIsB` tells on which side of
  // the contact the mesh is.
  void Smooth(btManifoldPoint& cp, int triangle, const btVector3 corners[3], const btTransform& meshPlacement,
              const btVector3& otherCentre, bool triangleIsB) const;

 private:
  // Edge e of a triangle runs from its corner e to corner (e + 1) mod 3.
  struct Edge {
    bool shared = false;                 // exactly one other triangle meets this one here
    bool crease = false;                 // ... and lies flat with it or rises in front of it
    btVector3 neighbourNormal{0, 0, 0};  // that triangle's unit normal, in the mesh's frame
  };
  std::vector<Edge> edges_;  // three a triangle
};

}  // namespace engine
