#include "engine/physics/MeshCreases.h"

#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace engine {

namespace {

// Corners closer than this are one corner; generated meshes repeat their corners exactly.
constexpr double kWeld = 1e-4;
// A neighbour's far corner less than this (metres) behind the face still counts as flat.
constexpr btScalar kFlatTolerance = 1e-4f;
// A contact point this close to an edge lies on it.
constexpr btScalar kOnEdge = 1e-3f;
// Normals closer than this (cosine) to the face's are left as they are.
constexpr btScalar kAlreadyFace = 0.9999f;

using CornerKey = std::tuple<long long, long long, long long>;

CornerKey KeyOf(const btVector3& p) {
  return {std::llround(p.x() / kWeld), std::llround(p.y() / kWeld), std::llround(p.z() / kWeld)};
}

btVector3 UnitNormal(const btVector3* corners) {
  btVector3 n = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
  return n.length2() > 0 ? n.normalized() : btVector3(0, 0, 0);
}

btScalar DistanceToSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
  const btVector3 ab = b - a;
  const btScalar length2 = ab.length2();
  btScalar t = length2 > 0 ? (p - a).dot(ab) / length2 : 0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return (p - (a + ab * t)).length();
}

}  // namespace

MeshCreases::MeshCreases(const std::vector<btVector3>& triangles) {
  const int count = static_cast<int>(triangles.size() / 3);
  edges_.assign(static_cast<size_t>(count) * 3, Edge{});
  // Every edge by its two corners (in either order), with the triangles and edge slots using it.
  std::map<std::pair<CornerKey, CornerKey>, std::vector<std::pair<int, int>>> users;
  for (int t = 0; t < count; ++t)
    for (int e = 0; e < 3; ++e) {
      CornerKey a = KeyOf(triangles[3 * t + e]), b = KeyOf(triangles[3 * t + (e + 1) % 3]);
      if (b < a) std::swap(a, b);
      users[{a, b}].push_back({t, e});
    }
  for (const auto& [corners, sharing] : users) {
    if (sharing.size() != 2) continue;  // an open border, or a fold where three faces meet
    for (int side = 0; side < 2; ++side) {
      const auto [t, e] = sharing[side];
      const auto [other, otherEdge] = sharing[1 - side];
      const btVector3 n = UnitNormal(&triangles[3 * t]);
      const btVector3 neighbour = UnitNormal(&triangles[3 * other]);
      if (n.length2() == 0 || neighbour.length2() == 0) continue;
      const btVector3 far = triangles[3 * other + (otherEdge + 2) % 3];  // its corner off the edge
      Edge& edge = edges_[3 * t + e];
      edge.shared = true;
      edge.crease = n.dot(far - triangles[3 * t + e]) >= -kFlatTolerance;
      edge.neighbourNormal = neighbour;
    }
  }
}

void MeshCreases::Smooth(btManifoldPoint& cp, int triangle, const btVector3 corners[3],
                         const btTransform& meshPlacement, const btVector3& otherCentre, bool triangleIsB) const {
  if (triangle < 0 || triangle >= static_cast<int>(edges_.size() / 3)) return;
  const btVector3 face = UnitNormal(corners);
  if (face.length2() == 0) return;
  const bool inFront = (otherCentre - corners[0]).dot(face) > 0;

  // The surface the contact belongs to: this face, or across one of its edges the neighbour.
  btVector3 normal = face, onPlane = corners[0];
  const btVector3& onMesh = triangleIsB ? cp.m_positionWorldOnB : cp.m_positionWorldOnA;
  bool claimed = inFront;
  for (int e = 0; e < 3; ++e) {
    if (DistanceToSegment(onMesh, corners[e], corners[(e + 1) % 3]) > kOnEdge) continue;
    const Edge& edge = edges_[3 * triangle + e];
    if (!edge.shared) return;  // an open border: nothing says what lies beyond
    const btVector3 neighbour = meshPlacement.getBasis() * edge.neighbourNormal;
    const bool inFrontOfNeighbour = (otherCentre - corners[e]).dot(neighbour) > 0;
    if (inFront) {
      // Around an outward corner the shape is in front of both faces: leave the tested normal.
      if (!edge.crease && inFrontOfNeighbour) return;
    } else if (inFrontOfNeighbour && !claimed) {
      // Seen from behind this face, the edge belongs to the face the shape stands in front of.
      normal = neighbour;
      onPlane = corners[e];
      claimed = true;
    }
  }
  if (!claimed) return;  // behind the face and nothing else to go by: leave it to the test

  // The normal on B points from B towards A; seen from the mesh it points towards the other shape.
  const btVector3 towardsOther = triangleIsB ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
  if (towardsOther.dot(normal) >= kAlreadyFace) return;
  // The point on the other shape stays; the mesh's point becomes its foot on the surface's plane.
  const btVector3 onOther = triangleIsB ? cp.m_positionWorldOnA : cp.m_positionWorldOnB;
  const btScalar separation = (onOther - onPlane).dot(normal);
  const btVector3 onSurface = onOther - normal * separation;
  if (triangleIsB) {
    cp.m_positionWorldOnB = onSurface;
    cp.m_localPointB = meshPlacement.invXform(onSurface);
    cp.m_normalWorldOnB = normal;
  } else {
    cp.m_positionWorldOnA = onSurface;
    cp.m_localPointA = meshPlacement.invXform(onSurface);
    cp.m_normalWorldOnB = -normal;
  }
  cp.m_distance1 = separation;
}

}  // namespace engine
