/*
 * Sweeps a sphere against a box, sphere or capsule by growing the shape by the sphere's radius and
 * casting a ray at the result. Cast moves the ray into the shape's local space, reports a start
 * that overlaps, and otherwise picks the helper for the shape and turns its hit back into world
 * space. The helpers rely on a start outside the grown shape and a direction of unit length, which
 * makes t a distance.
 */
#include "engine/physics/ShapeSweep.h"

#include <cmath>

namespace engine {

namespace {

struct LocalHit {
  bool hit = false;
  btScalar t = 0;
  btVector3 normal{0, 0, 0};
};

btVector3 ClosestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
  btVector3 ab = b - a;
  btScalar len2 = ab.length2();
  // Clamping keeps the point between the ends; a segment of zero length yields a instead of
  // dividing by zero.
  btScalar s = len2 > 0 ? btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : btScalar(0);
  return a + ab * s;
}

// First time t >= 0 at which the ray o + d t meets the sphere (c, r); o lies outside it.
LocalHit RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r) {
  btVector3 m = o - c;
  btScalar b = m.dot(d);
  btScalar cc = m.length2() - r * r;
  LocalHit h;
  // Outside the sphere and moving away from its centre, so it can't be met.
  if (cc > 0 && b > 0) return h;
  btScalar disc = b * b - cc;
  if (disc < 0) return h;
  // The nearer root, with no 4ac or 2a because d has unit length. From (-5, 0, 0) along +x at a
  // unit sphere, b = -5 and cc = 24, so disc = 1 and t = 4.
  h.t = std::max(btScalar(0), -b - std::sqrt(disc));
  h.hit = true;
  h.normal = (o + d * h.t - c).normalized();
  return h;
}

// The same against the capsule around segment a-b with radius r.
LocalHit RayCapsule(const btVector3& o, const btVector3& d, const btVector3& a, const btVector3& b, btScalar r) {
  LocalHit best;
  btVector3 ba = b - a, oa = o - a;
  btScalar baba = ba.dot(ba), bard = ba.dot(d), baoa = ba.dot(oa);
  // Nearly zero when the ray runs parallel to the axis; then only the end spheres can be hit
  // first.
  btScalar qa = baba - bard * bard;
  if (baba > 0 && qa > 1e-12f) {
    btScalar qb = baba * d.dot(oa) - baoa * bard;
    btScalar qc = baba * oa.dot(oa) - baoa * baoa - r * r * baba;
    btScalar disc = qb * qb - qa * qc;
    if (disc >= 0) {
      btScalar t = (-qb - std::sqrt(disc)) / qa;
      // Position along the axis scaled by baba, 0 at a and baba at b. Outside that range the
      // infinite cylinder was hit beyond the capsule's straight part.
      btScalar y = baoa + t * bard;
      if (t >= 0 && y > 0 && y < baba) {
        best.hit = true;
        best.t = t;
        btVector3 p = o + d * t;
        best.normal = (p - ClosestOnSegment(p, a, b)).normalized();
      }
    }
  }
  // Whole spheres are enough: their inner halves lie within the cylinder, so a ray from outside
  // meets the side first.
  for (const btVector3& end : {a, b}) {
    LocalHit cap = RaySphere(o, d, end, r);
    if (cap.hit && (!best.hit || cap.t < best.t)) best = cap;
  }
  return best;
}

LocalHit SweepBox(const btVector3& o, const btVector3& d, const btVector3& e, btScalar r) {
  // Slabs of the box grown by the radius.
  btScalar tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
  int entryAxis = -1;
  btScalar entrySign = 0;
  for (int i = 0; i < 3; ++i) {
    btScalar ext = e[i] + r;
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -ext || o[i] > ext) return {};
      continue;
    }
    btScalar t1 = (-ext - o[i]) / d[i], t2 = (ext - o[i]) / d[i];
    btScalar sign = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    // The slab entered last decides both the entry time and the face.
    if (t1 > tmin) {
      tmin = t1;
      entryAxis = i;
      entrySign = sign;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return {};
  }
  if (tmax < 0 || entryAxis < 0) return {};
  btVector3 p = o + d * tmin;
  // Counts the axes on which the entry point lies beyond the original box. Up to one means a flat
  // face; two or three mean an edge or corner, where the grown box is square but the true shape is
  // round.
  int outside = 0;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(p[i]) > e[i]) ++outside;
  LocalHit h;
  // With half extents of 1 and radius 0.5, a sweep from (-5, 0, 0) along +x enters at t = 3.5 with
  // normal (-1, 0, 0). A negative tmin means the start is already in a square corner, so the
  // capsules decide.
  if (tmin >= 0 && outside <= 1) {
    h.hit = true;
    h.t = tmin;
    h.normal = btVector3(0, 0, 0);
    h.normal[entryAxis] = entrySign;
    return h;
  }
  // Entering near an edge or a corner: the rounded part of the grown box is made of capsules.
  for (int axis = 0; axis < 3; ++axis) {
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (int su = -1; su <= 1; su += 2)
      for (int sv = -1; sv <= 1; sv += 2) {
        // One capsule for each of the twelve edges, the nearest hit winning; their round ends
        // cover the corners. If all miss, the sphere slips past.
        btVector3 a(0, 0, 0);
        a[u] = e[u] * su;
        a[v] = e[v] * sv;
        btVector3 b = a;
        a[axis] = -e[axis];
        b[axis] = e[axis];
        LocalHit c = RayCapsule(o, d, a, b, r);
        if (c.hit && (!h.hit || c.t < h.t)) h = c;
      }
  }
  return h;
}

}  // namespace

bool ShapeSweep::Handles(const btCollisionShape* shape) {
  int type = shape->getShapeType();
  return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

ShapeSweep::Result ShapeSweep::Cast(const btCollisionShape* shape, const btTransform& placement,
                                    const btVector3& origin, const btVector3& dir, btScalar length, btScalar radius) {
  Result out;
  btTransform inverse = placement.inverse();
  btVector3 o = inverse * origin;
  // The transpose undoes the rotation and keeps the length, so t is the same distance in both
  // spaces.
  btVector3 d = placement.getBasis().transpose() * dir;
  LocalHit h;
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 e = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      btVector3 clamped(btClamped(o.x(), -e.x(), e.x()), btClamped(o.y(), -e.y(), e.y()),
                        btClamped(o.z(), -e.z(), e.z()));
      // Compares with the nearest point of the box; exact touching counts as overlap.
      if ((o - clamped).length2() <= radius * radius) {
        out.startsInside = true;
        return out;
      }
      h = SweepBox(o, d, e, radius);
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      btScalar r = static_cast<const btSphereShape*>(shape)->getRadius() + radius;
      if (o.length2() <= r * r) {
        out.startsInside = true;
        return out;
      }
      h = RaySphere(o, d, btVector3(0, 0, 0), r);
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* capsule = static_cast<const btCapsuleShape*>(shape);
      btVector3 a(0, 0, 0), b(0, 0, 0);
      // Half the distance between the cap centres, with the radius not included.
      a[capsule->getUpAxis()] = -capsule->getHalfHeight();
      b[capsule->getUpAxis()] = capsule->getHalfHeight();
      btScalar r = capsule->getRadius() + radius;
      if ((o - ClosestOnSegment(o, a, b)).length2() <= r * r) {
        out.startsInside = true;
        return out;
      }
      h = RayCapsule(o, d, a, b, r);
      break;
    }
    // Other shapes come out as a plain miss, so this switch and Handles must list the same types.
    default: return out;
  }
  if (!h.hit || h.t > length) return out;
  out.hit = true;
  out.distance = h.t;
  out.normal = placement.getBasis() * h.normal;
  // The sphere's centre at contact, moved back by the radius onto the surface: centre x = -1.5
  // with normal -x and radius 0.5 gives x = -1.
  out.point = origin + dir * h.t - out.normal * radius;
  return out;
}

}  // namespace engine
