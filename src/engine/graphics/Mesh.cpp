/*
 * Builds ramp, rail, bowl and body shapes as indexed triangle lists, and merges, measures and
 * re-shades finished meshes. A builder first appends vertices with their normals and uvs, then
 * names them by index when it adds triangles, so vertices must exist before the triangles that use
 * them. Hard edges come from repeating a position with another normal, smooth ones from sharing
 * the vertex. The winding is settled in one place from an outward direction, which lets builders
 * list corners without care for their sense. Append and RecalculateNormals raise the mesh's
 * version when they finish.
 */
#include "engine/graphics/Mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Builders state the outward side of each face and let these helpers pick the winding, so
// every shape winds clockwise seen from outside (normal = (b - a) x (c - a)).
uint32_t AddVertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
  // The three arrays grow together, so one index addresses the same vertex in each of them. The
  // colour array is left empty here, which counts as white.
  m.vertices.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

// Only the sign of the dot product with `outward` matters, so it need not be a unit vector or
// exact; a rough direction away from the solid is enough. The vertices must already be in the
// mesh.
void AddTriangleIndices(Mesh& m, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
  Vec3 pa = m.vertices[a], pb = m.vertices[b], pc = m.vertices[c];
  Vec3 n = Vec3::Cross(pb - pa, pc - pa);
  // The cross product is twice the triangle's area long, so this drops triangles whose doubled
  // area is under 1e-7. Builders rely on it where a quad collapses to a triangle; the vertices
  // stay in the mesh, merely unused by that triangle.
  if (n.SqrLength() < 1e-14f) return;  // degenerate (poles, zero-length segments)
  if (Vec3::Dot(n, outward) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat quad p0..p3 (in order around its edge) facing `outward`.
void AddFlatQuad(Mesh& m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 outward, Vec2 uv0 = {0, 0}, Vec2 uv1 = {0, 1},
                 Vec2 uv2 = {1, 1}, Vec2 uv3 = {1, 0}) {
  // The four corners get vertices of their own with one shared normal, so the quad is shaded flat
  // and keeps hard edges towards its neighbours. `outward` may have any length but must not be
  // zero.
  Vec3 n = outward.Normalized();
  uint32_t a = AddVertex(m, p0, n, uv0), b = AddVertex(m, p1, n, uv1);
  uint32_t c = AddVertex(m, p2, n, uv2), d = AddVertex(m, p3, n, uv3);
  AddTriangleIndices(m, a, b, c, n);
  AddTriangleIndices(m, a, c, d, n);
}

std::shared_ptr<Mesh> NewMesh(const char* name) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  return m;
}

// Two perpendicular unit vectors across `axis`.
void Basis(Vec3 axis, Vec3& u, Vec3& v) {
  // The cross product with a parallel vector is zero, so an axis close to vertical is crossed with
  // the x direction instead of up.
  Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3::Up() : Vec3::Right();
  u = Vec3::Cross(helper, axis).Normalized();
  v = Vec3::Cross(axis, u).Normalized();
}

// Rings of latitude from the top pole to the bottom pole; the upper half is lifted by
// `halfStretch` and the lower half lowered by it (a capsule; 0 gives a sphere).
std::shared_ptr<Mesh> LatLong(const char* name, float radius, float halfStretch, int segments) {
  auto m = NewMesh(name);
  segments = std::max(segments, 3);
  // With 12 segments each hemisphere has 3 bands of latitude, hence 4 rings counting both its pole
  // and its equator.
  int half = std::max(segments / 4, 2);  // rings per hemisphere
  int columns = segments;
  struct Ring {
    float phi, yOffset, v;
  };
  std::vector<Ring> rings;
  // The length over the surface from pole to pole, so that v follows distance and the texture is
  // not squeezed on the straight part. With radius 0.5 and halfStretch 0.5 it is 2.571: the upper
  // equator lies at 0.785 / 2.571 = 0.31 and the lower one at 1.785 / 2.571 = 0.69.
  float total = 2 * halfStretch + kPi * radius;
  for (int i = 0; i <= half; ++i) {
    float phi = 0.5f * kPi * i / half;
    rings.push_back({phi, halfStretch, (phi * radius) / total});
  }
  // A capsule needs the equator twice, once at each end of its straight part; the band between the
  // two rings is the cylinder. A sphere has both at the same height, so the second is skipped.
  for (int i = (halfStretch > 0 ? 0 : 1); i <= half; ++i) {
    float phi = 0.5f * kPi + 0.5f * kPi * i / half;
    rings.push_back({phi, -halfStretch, (2 * halfStretch + phi * radius) / total});
  }
  for (const Ring& r : rings)
    for (int j = 0; j <= columns; ++j) {
      // The last column repeats the first at a full turn, because the seam needs u = 1 on one side
      // and u = 0 on the other. That is why a ring holds columns + 1 vertices.
      float theta = 2 * kPi * j / columns;
      Vec3 n{std::sin(r.phi) * std::cos(theta), std::cos(r.phi), std::sin(r.phi) * std::sin(theta)};
      AddVertex(*m, n * radius + Vec3{0, r.yOffset, 0}, n, {float(j) / columns, 1 - r.v});
    }
  int stride = columns + 1;
  for (size_t i = 0; i + 1 < rings.size(); ++i)
    for (int j = 0; j < columns; ++j) {
      uint32_t a = uint32_t(i * stride + j), b = a + 1, c = a + stride + 1, d = a + stride;
      // The sum of the corner normals points out of the quad even beside a pole, where two corners
      // coincide and one of the two triangles is dropped as degenerate.
      Vec3 outward = m->normals[a] + m->normals[b] + m->normals[c] + m->normals[d];
      AddTriangleIndices(*m, a, b, c, outward);
      AddTriangleIndices(*m, a, c, d, outward);
    }
  return m;
}

// Shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one. The modulo
// joins the last point back to the first.
float SignedArea(const std::vector<Vec2>& poly) {
  float area = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return area * 0.5f;
}

// Positive when o, a, b turn left, negative when they turn right, zero when they lie on a line.
float Cross2(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Expects a, b, c counter-clockwise. Points on an edge count as inside, so an ear touched by
// another corner is not cut.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

// Ear clipping of a simple polygon given counter-clockwise; returns index triples.
std::vector<uint32_t> Triangulate(const std::vector<Vec2>& poly) {
  // `left` holds the corners not yet cut off, as indices into `poly`, in outline order.
  std::vector<uint32_t> out, left(poly.size());
  for (size_t i = 0; i < poly.size(); ++i) left[i] = uint32_t(i);
  size_t guard = 0;
  while (left.size() > 3 && guard++ < poly.size() * poly.size()) {
    bool clipped = false;
    for (size_t i = 0; i < left.size(); ++i) {
      uint32_t ia = left[(i + left.size() - 1) % left.size()], ib = left[i], ic = left[(i + 1) % left.size()];
      Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
      // A corner on a straight line is passed over too, since its ear would have no area.
      if (Cross2(a, b, c) <= 0) continue;  // reflex corner
      bool empty = true;
      for (uint32_t k : left)
        if (k != ia && k != ib && k != ic && InTriangle(poly[k], a, b, c)) {
          empty = false;
          break;
        }
      if (!empty) continue;
      out.insert(out.end(), {ia, ib, ic});
      // Cutting an ear changes the angles at both neighbours, so the search starts again from the
      // first remaining corner.
      left.erase(left.begin() + i);
      clipped = true;
      break;
    }
    if (!clipped) break;  // not a simple polygon: cap what was clipped, leave the rest open
  }
  // The loop stops at three corners, which form the last triangle; a triangular outline comes
  // straight here. A polygon of n corners fully clipped gives n - 2 triangles.
  if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
  return out;
}

}  // namespace

// Vertices shared between triangles get a blend of their normals, while repeated vertices keep a
// hard edge, as their sums stay separate. The result depends on the winding, so the triangles must
// already be clockwise seen from outside.
void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vec3{});
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // A triangle naming a vertex that does not exist is left out of the sums, but its indices
    // remain in the mesh.
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Left unnormalised on purpose: the length is twice the area, so a triangle of area 2 pulls a
    // shared normal twice as hard as one of area 1.
    Vec3 n = Vec3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);  // area weighted
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) n = n.Normalized();
  Changed();
}

void Mesh::Append(const Mesh& other, Vec3 offset, Quat rotation) {
  // Keep the attribute arrays as long as the vertex array, whatever the two meshes carried.
  normals.resize(vertices.size());
  // Arrays that are too short are padded before anything is added; otherwise the appended values
  // would land on the wrong vertices.
  uvs.resize(vertices.size());
  // If either mesh has colours, the other's vertices are filled with white, which leaves them
  // unchanged when multiplied. If neither has, the array stays empty.
  const bool coloured = !colors.empty() || !other.colors.empty();
  if (coloured) colors.resize(vertices.size(), Color::White());
  // Taken before the new vertices go in, as the other mesh's indices shift by this much: with 4
  // vertices here, its index 2 becomes 6.
  uint32_t base = static_cast<uint32_t>(vertices.size());
  for (size_t i = 0; i < other.vertices.size(); ++i) {
    // The position is turned about the other mesh's origin and then moved; the normal below is a
    // direction, so it is turned but not moved.
    vertices.push_back(rotation * other.vertices[i] + offset);
    normals.push_back(i < other.normals.size() ? rotation * other.normals[i] : Vec3{});
    uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2{});
    if (coloured) colors.push_back(i < other.colors.size() ? other.colors[i] : Color::White());
  }
  for (uint32_t index : other.indices) indices.push_back(base + index);
  Changed();
}

// Walks the whole vertex array on each call, nothing is cached. An empty mesh gives the same
// default vector here and in boundsMax.
Vec3 Mesh::boundsMin() const {
  if (vertices.empty()) return {};
  Vec3 lo = vertices[0];
  for (const Vec3& v : vertices) lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
  return lo;
}

Vec3 Mesh::boundsMax() const {
  if (vertices.empty()) return {};
  Vec3 hi = vertices[0];
  for (const Vec3& v : vertices) hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  return hi;
}

std::shared_ptr<Mesh> Mesh::Box(Vec3 size) {
  auto m = NewMesh("Box");
  Vec3 h = size * 0.5f;
  // Each face: its normal and the face's up direction as seen from outside.
  const Vec3 faces[6][2] = {{{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                            {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}};
  for (const auto& f : faces) {
    // With n = +x and up = +y this gives right = +z, the right-hand side for someone looking at
    // the face from outside, so the texture is not mirrored.
    Vec3 n = f[0], up = f[1], right = Vec3::Cross(up, -n);
    // The directions are unit axes, so scaling by the half size picks out one extent each. For
    // size (2, 1, 4) the +x face has c = (1, 0, 0), r = (0, 0, 2) and u = (0, 0.5, 0).
    Vec3 c = Vec3::Scale(n, h), r = Vec3::Scale(right, h), u = Vec3::Scale(up, h);
    AddFlatQuad(*m, c - r - u, c - r + u, c + r + u, c + r - u, n);
  }
  return m;
}

std::shared_ptr<Mesh> Mesh::Wedge(Vec3 size) {
  auto m = NewMesh("Wedge");
  Vec3 h = size * 0.5f;
  Vec3 b0{-h.x, -h.y, -h.z}, b1{h.x, -h.y, -h.z}, b2{h.x, -h.y, h.z}, b3{-h.x, -h.y, h.z};
  Vec3 t2{h.x, h.y, h.z}, t3{-h.x, h.y, h.z};
  AddFlatQuad(*m, b0, b1, b2, b3, {0, -1, 0});                // bottom
  AddFlatQuad(*m, b3, t3, t2, b2, {0, 0, 1});                 // high back
  // The slope climbs along (0, size.y, size.z), and the dot product of that with this normal is
  // zero; the positive y part turns it upwards.
  AddFlatQuad(*m, b0, t3, t2, b1, Vec3{0, size.z, -size.y});  // slope
  // The triangular ends lie in the planes x = -h.x and x = h.x, with u running from the low end to
  // the high back.
  for (float side : {-1.0f, 1.0f}) {
    Vec3 n{side, 0, 0};
    Vec3 p0{side * h.x, -h.y, -h.z}, p1{side * h.x, -h.y, h.z}, p2{side * h.x, h.y, h.z};
    uint32_t a = AddVertex(*m, p0, n, {0, 0}), b = AddVertex(*m, p1, n, {1, 0}), c = AddVertex(*m, p2, n, {1, 1});
    AddTriangleIndices(*m, a, b, c, n);
  }
  return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  auto m = NewMesh("Cylinder");
  segments = std::max(segments, 3);
  float hy = height * 0.5f;
  // Vertices go in as pairs, bottom at 2j and top at 2j + 1, with one extra pair to close the
  // texture seam.
  for (int j = 0; j <= segments; ++j) {
    float t = 2 * kPi * j / segments;
    Vec3 n{std::cos(t), 0, std::sin(t)};
    AddVertex(*m, n * radius + Vec3{0, -hy, 0}, n, {float(j) / segments, 0});
    AddVertex(*m, n * radius + Vec3{0, hy, 0}, n, {float(j) / segments, 1});
  }
  for (int j = 0; j < segments; ++j) {
    uint32_t a = 2 * j, b = a + 1, c = a + 3, d = a + 2;
    // The two columns' normals add up to the direction through the middle of the facet.
    Vec3 outward = m->normals[a] + m->normals[d];
    AddTriangleIndices(*m, a, b, c, outward);
    AddTriangleIndices(*m, a, c, d, outward);
  }
  // The caps repeat the rim with vertical normals, so light breaks sharply at the edge instead of
  // bending round it.
  for (float side : {-1.0f, 1.0f}) {
    Vec3 n{0, side, 0};
    uint32_t centre = AddVertex(*m, {0, side * hy, 0}, n, {0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
      float t = 2 * kPi * j / segments;
      AddVertex(*m, {radius * std::cos(t), side * hy, radius * std::sin(t)}, n,
                {0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)});
    }
    // The rim follows its centre directly in the array, so rim point j is centre + 1 + j.
    for (int j = 0; j < segments; ++j) AddTriangleIndices(*m, centre, centre + 1 + j, centre + 2 + j, n);
  }
  return m;
}

// A radius of 0.3 and a height of 1.8 leave halfStretch 0.6, a straight part 1.2 long between the
// caps. A height of 0.6 or less would give a plain sphere.
std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
  // `height` is the whole length, caps included; it is never shorter than the two caps.
  float halfStretch = std::max(0.0f, height * 0.5f - radius);
  return LatLong("Capsule", radius, halfStretch, std::max(segments, 4));
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments) {
  return LatLong("Sphere", radius, 0, std::max(segments, 4));
}

std::shared_ptr<Mesh> Mesh::QuarterPipe(float width, float radius, float height, float deck, int segments) {
  auto m = NewMesh("QuarterPipe");
  segments = std::max(segments, 1);
  // The radius is a divisor below, and a height between 0 and the radius keeps the argument of
  // acos between 0 and 1. Clamp the radius first, as it bounds the height.
  radius = std::max(radius, 1e-3f);
  height = std::clamp(height, 0.0f, radius);
  deck = std::max(deck, 0.0f);
  // Solves height = radius * (1 - cos(angle)). For radius 2 and height 1 the arc ends at 60
  // degrees and its top lies at z = 2 * sin(60) = 1.73.
  float maxAngle = std::acos(1 - height / radius);
  float hx = width * 0.5f;
  // Profile in (z, y): the transition curve, then the deck's back edge.
  std::vector<Vec2> curve;
  for (int i = 0; i <= segments; ++i) {
    float a = maxAngle * i / segments;
    curve.push_back({radius * std::sin(a), radius - radius * std::cos(a)});
  }
  float zTop = curve.back().x, zBack = zTop + deck;

  // The riding surface, smooth across the curve.
  for (int i = 0; i <= segments; ++i) {
    float a = maxAngle * i / segments;
    // Points at the arc's centre, above the start of the curve: straight up at the bottom, and
    // towards -z at the top of a full quarter.
    Vec3 n{0, std::cos(a), -std::sin(a)};
    float v = float(i) / segments;
    AddVertex(*m, {-hx, curve[i].y, curve[i].x}, n, {0, v});
    AddVertex(*m, {hx, curve[i].y, curve[i].x}, n, {1, v});
  }
  for (int i = 0; i < segments; ++i) {
    uint32_t a = 2 * i, b = a + 1, c = a + 3, d = a + 2;
    Vec3 outward = m->normals[a] + m->normals[d];
    AddTriangleIndices(*m, a, b, c, outward);
    AddTriangleIndices(*m, a, c, d, outward);
  }
  if (deck > 0)
    AddFlatQuad(*m, {-hx, height, zTop}, {-hx, height, zBack}, {hx, height, zBack}, {hx, height, zTop}, {0, 1, 0});
  AddFlatQuad(*m, {-hx, 0, zBack}, {-hx, height, zBack}, {hx, height, zBack}, {hx, 0, zBack}, {0, 0, 1});
  AddFlatQuad(*m, {-hx, 0, 0}, {-hx, 0, zBack}, {hx, 0, zBack}, {hx, 0, 0}, {0, -1, 0});
  // The sides: a fan from the bottom back corner, which sees the whole convex curve.
  for (float side : {-1.0f, 1.0f}) {
    Vec3 n{side, 0, 0};
    float x = side * hx;
    // Scales the side's uvs to its own extent; the tests avoid dividing by zero when the height,
    // or the depth, is zero.
    auto uvOf = [&](float z, float y) { return Vec2{zBack > 0 ? z / zBack : 0, height > 0 ? y / height : 0}; };
    uint32_t corner = AddVertex(*m, {x, 0, zBack}, n, uvOf(zBack, 0));
    uint32_t first = static_cast<uint32_t>(m->vertices.size());
    // The curve's points are repeated because the side needs a sideways normal, unlike the riding
    // surface.
    for (const Vec2& p : curve) AddVertex(*m, {x, p.y, p.x}, n, uvOf(p.x, p.y));
    uint32_t backTop = AddVertex(*m, {x, height, zBack}, n, uvOf(zBack, height));
    for (int i = 0; i < segments; ++i) AddTriangleIndices(*m, corner, first + i, first + i + 1, n);
    // Without a deck the lip and the back's top are one point, and this triangle is dropped as
    // degenerate.
    AddTriangleIndices(*m, corner, first + segments, backTop, n);
  }
  return m;
}

std::shared_ptr<Mesh> Mesh::HeightField(float sizeX, float sizeZ, int nx, int nz, const std::vector<float>& heights) {
  auto m = NewMesh("HeightField");
  nx = std::max(nx, 1);
  nz = std::max(nz, 1);
  for (int iz = 0; iz <= nz; ++iz)
    for (int ix = 0; ix <= nx; ++ix) {
      // Heights are read row by row along x, nx + 1 values per row. With nx = 2, point (1, 1) is
      // number 4.
      size_t k = size_t(iz) * (nx + 1) + ix;
      float y = k < heights.size() && std::isfinite(heights[k]) ? heights[k] : 0.0f;  // missing heights are flat
      float u = float(ix) / nx, v = float(iz) / nz;
      AddVertex(*m, {(u - 0.5f) * sizeX, y, (v - 0.5f) * sizeZ}, {0, 1, 0}, {u, v});
    }
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) {
      // With nx = 2 the first cell uses points 0, 1, 4 and 3, going round its edge.
      uint32_t a = uint32_t(iz * (nx + 1) + ix), b = a + 1, c = a + nx + 2, d = a + nx + 1;
      AddTriangleIndices(*m, a, b, c, {0, 1, 0});
      AddTriangleIndices(*m, a, c, d, {0, 1, 0});
    }
  // The upward normals given above are placeholders; the real ones need the finished triangles.
  m->RecalculateNormals();
  return m;
}

std::shared_ptr<Mesh> Mesh::Tube(const std::vector<Vec3>& points, float radius, int segments) {
  auto m = NewMesh("Tube");
  segments = std::max(segments, 3);
  std::vector<Vec3> path;
  // Points that repeat the last kept one are dropped, because a segment without length has no
  // direction. Fewer than two remaining points give an empty mesh, not a null pointer.
  for (const Vec3& p : points)
    if (path.empty() || Vec3::Distance(path.back(), p) > 1e-5f) path.push_back(p);
  if (path.size() < 2) return m;

  // Rings carried along the path so they do not twist between points.
  Vec3 u, v;
  Basis((path[1] - path[0]).Normalized(), u, v);
  float length = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    Vec3 in = i > 0 ? (path[i] - path[i - 1]).Normalized() : Vec3{};
    Vec3 out = i + 1 < path.size() ? (path[i + 1] - path[i]).Normalized() : Vec3{};
    // The ring at a bend faces halfway between the two segments. At the ends one of them is zero,
    // so the other decides alone.
    Vec3 tangent = (in + out).Normalized();
    // On a full reversal the two directions cancel out, so the ring takes the outgoing one.
    if (tangent.SqrLength() == 0) tangent = out.SqrLength() > 0 ? out : in;
    // Takes the previous ring's u and removes its part along the new tangent. Building a fresh
    // basis at each point could turn the ring suddenly and wring the tube between points.
    u = (u - tangent * Vec3::Dot(u, tangent)).Normalized();
    v = Vec3::Cross(tangent, u).Normalized();
    if (i > 0) length += Vec3::Distance(path[i], path[i - 1]);
    for (int j = 0; j <= segments; ++j) {
      float t = 2 * kPi * j / segments;
      Vec3 n = u * std::cos(t) + v * std::sin(t);
      // v is the distance along the path, not a fraction, so a texture keeps its scale on long
      // tubes.
      AddVertex(*m, path[i] + n * radius, n, {float(j) / segments, length});
    }
  }
  uint32_t stride = segments + 1;
  for (size_t i = 0; i + 1 < path.size(); ++i)
    for (int j = 0; j < segments; ++j) {
      uint32_t a = uint32_t(i * stride + j), b = a + 1, c = a + stride + 1, d = a + stride;
      Vec3 outward = m->normals[a] + m->normals[b];
      AddTriangleIndices(*m, a, b, c, outward);
      AddTriangleIndices(*m, a, c, d, outward);
    }
  // Flat caps at both ends.
  for (int end = 0; end < 2; ++end) {
    size_t i = end == 0 ? 0 : path.size() - 1;
    Vec3 n = end == 0 ? (path[0] - path[1]).Normalized() : (path[i] - path[i - 1]).Normalized();
    uint32_t centre = AddVertex(*m, path[i], n, {0.5f, 0.5f});
    // The rings were added first, so ring i starts at i * stride. AddVertex takes its arguments by
    // value, so the copied position survives the array growing.
    for (int j = 0; j <= segments; ++j) AddVertex(*m, m->vertices[i * stride + j], n, m->uvs[i * stride + j]);
    for (int j = 0; j < segments; ++j) AddTriangleIndices(*m, centre, centre + 1 + j, centre + 2 + j, n);
  }
  return m;
}

std::shared_ptr<Mesh> Mesh::Extrude(const std::vector<Vec2>& outline, float length) {
  auto m = NewMesh("Extrude");
  std::vector<Vec2> poly;
  for (const Vec2& p : outline)
    if (poly.empty() || (p - poly.back()).Length() > 1e-6f) poly.push_back(p);
  // An outline that repeats its first point at the end would otherwise add an edge without length.
  if (poly.size() > 1 && (poly.front() - poly.back()).Length() <= 1e-6f) poly.pop_back();
  // Too few points or almost no area gives an empty mesh. The test also rejects points that all
  // lie on a line.
  if (poly.size() < 3 || std::fabs(SignedArea(poly)) < 1e-9f) return m;
  // Both the outward direction of the side walls and the ear clipping depend on this order.
  if (SignedArea(poly) < 0) std::reverse(poly.begin(), poly.end());  // counter-clockwise from here on
  float hz = length * 0.5f;

  float perimeter = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    float edge = (b - a).Length();
    // For the bottom edge of a square, from (0, 0) to (1, 0), this gives (0, -1), pointing down
    // and away from it.
    Vec3 outward{b.y - a.y, a.x - b.x, 0};  // right of a counter-clockwise edge is outside
    AddFlatQuad(*m, {a.x, a.y, -hz}, {a.x, a.y, hz}, {b.x, b.y, hz}, {b.x, b.y, -hz}, outward, {perimeter, 0},
                {perimeter, length}, {perimeter + edge, length}, {perimeter + edge, 0});
    // u runs on round the outline by distance, so the texture continues across corners instead of
    // restarting on each wall.
    perimeter += edge;
  }
  // One triangulation serves both ends; the winding is flipped for one of them when its triangles
  // are added.
  std::vector<uint32_t> tris = Triangulate(poly);
  for (float side : {-1.0f, 1.0f}) {
    Vec3 n{0, 0, side};
    uint32_t base = static_cast<uint32_t>(m->vertices.size());
    for (const Vec2& p : poly) AddVertex(*m, {p.x, p.y, side * hz}, n, p);
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
      AddTriangleIndices(*m, base + tris[i], base + tris[i + 1], base + tris[i + 2], n);
  }
  return m;
}

std::shared_ptr<Mesh> Mesh::SlopedBlock(Vec2 topSize, float height, float runLeft, float runRight, float runBack,
                                        float runFront) {
  auto m = NewMesh("SlopedBlock");
  float tx = topSize.x * 0.5f, tz = topSize.y * 0.5f;
  // Corners counter-clockwise seen from above, starting back left: top, then bottom.
  Vec3 top[4] = {{-tx, height, -tz}, {tx, height, -tz}, {tx, height, tz}, {-tx, height, tz}};
  // A top 2 wide with runLeft 1 puts the left foot at x = -2. The runs are independent, so the
  // foot need not be centred under the top.
  Vec3 bottom[4] = {{-tx - runLeft, 0, -tz - runBack},
                    {tx + runRight, 0, -tz - runBack},
                    {tx + runRight, 0, tz + runFront},
                    {-tx - runLeft, 0, tz + runFront}};
  AddFlatQuad(*m, top[0], top[1], top[2], top[3], {0, 1, 0});
  AddFlatQuad(*m, bottom[0], bottom[1], bottom[2], bottom[3], {0, -1, 0});
  // Each side joins a top edge to its bottom edge; the four points lie in one plane, and two
  // sloped sides meet along the line from a top corner to a bottom corner: a hip.
  const Vec3 middle{0, height * 0.5f, 0};
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    Vec3 n = Vec3::Cross(bottom[j] - top[i], top[j] - top[i]);
    if (n.SqrLength() < 1e-12f) n = Vec3::Cross(bottom[i] - top[i], top[j] - top[i]);
    Vec3 centre = (top[i] + top[j] + bottom[i] + bottom[j]) * 0.25f;
    // The middle of the block lies inside it, so a normal pointing away from there faces outwards.
    if (Vec3::Dot(n, centre - middle) < 0) n = -n;
    AddFlatQuad(*m, top[i], top[j], bottom[j], bottom[i], n);
  }
  return m;
}

std::shared_ptr<Mesh> Mesh::Bowl(Vec2 floorSize, float radius, float height, float deck, int openSide, int segments,
                                 std::vector<Vec3>* lip) {
  auto m = NewMesh("Bowl");
  segments = std::max(segments, 1);
  radius = std::max(radius, 1e-3f);
  height = std::clamp(height, 0.0f, radius);
  deck = std::max(deck, 0.0f);
  const float maxAngle = std::acos(1 - height / radius);
  const float reach = radius * std::sin(maxAngle);  // how far the wall's top lies out from the floor
  const float hw = floorSize.x * 0.5f, hl = floorSize.y * 0.5f;
  // 12 segments give 6 steps of 15 degrees per rounded corner; short curves still get 3.
  const int cornerSteps = std::max(segments / 2, 3);

  // The floor's edge walked clockwise seen from above, side by side (front +z, right +x,
  // back -z, left -x), with the way out from the floor at each station.
  struct Station {
    Vec3 base, out;
  };
  const Vec3 ends[4][2] = {{{-hw, 0, hl}, {hw, 0, hl}},
                           {{hw, 0, hl}, {hw, 0, -hl}},
                           {{hw, 0, -hl}, {-hw, 0, -hl}},
                           {{-hw, 0, -hl}, {-hw, 0, hl}}};
  const Vec3 outs[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
  const bool closed = openSide < 0 || openSide > 3;
  // The walk starts just after the opening. With openSide 1 it takes sides 2, 3 and 0, ending
  // where the opening begins.
  const int first = closed ? 0 : (openSide + 1) % 4, walls = closed ? 4 : 3;
  std::vector<Station> stations;
  for (int w = 0; w < walls; ++w) {
    int side = (first + w) % 4;
    stations.push_back({ends[side][0], outs[side]});
    stations.push_back({ends[side][1], outs[side]});
    bool cornerAfter = closed || w + 1 < walls;
    if (!cornerAfter) continue;
    int next = (side + 1) % 4;
    // Steps 0 and cornerSteps are left out because they match the end of this wall and the start
    // of the next. The stations between share the floor's corner as base and differ in direction,
    // which sweeps the curve round it.
    for (int c = 1; c < cornerSteps; ++c) {
      float t = 0.5f * kPi * c / cornerSteps;
      stations.push_back({ends[side][1], outs[side] * std::cos(t) + outs[next] * std::sin(t)});
    }
  }
  // Repeating the first station lets the loops over neighbouring pairs close the ring without
  // wrapping indices.
  if (closed) stations.push_back(stations.front());
  const size_t count = stations.size();

  // The riding surface: one row of vertices per station, one column per step up the wall.
  for (const Station& s : stations)
    for (int i = 0; i <= segments; ++i) {
      float a = maxAngle * i / segments;
      Vec3 p = s.base + s.out * (radius * std::sin(a));
      p.y = radius - radius * std::cos(a);
      // The normal leans back over the floor as the wall steepens, since riders are on the inner
      // side.
      AddVertex(*m, p, Vec3{0, std::cos(a), 0} - s.out * std::sin(a), {float(i) / segments, 0});
    }
  // Holds because the riding surface is the first thing put into the mesh, segments + 1 vertices
  // per station. Adding anything before it would break this lookup, which the end caps use as
  // well.
  auto at = [&](size_t station, int i) { return uint32_t(station * (segments + 1) + i); };
  // At a rounded corner neighbouring stations share their floor point, so the lowest quad is a
  // triangle and its other half is dropped.
  for (size_t k = 0; k + 1 < count; ++k)
    for (int i = 0; i < segments; ++i) {
      uint32_t a = at(k, i), b = at(k, i + 1), c = at(k + 1, i + 1), d = at(k + 1, i);
      Vec3 outward = m->normals[a] + m->normals[c];
      AddTriangleIndices(*m, a, b, c, outward);
      AddTriangleIndices(*m, a, c, d, outward);
    }
  // The deck behind the lip and the outer wall down to the ground.
  for (size_t k = 0; k + 1 < count; ++k) {
    const Station &s = stations[k], &t = stations[k + 1];
    Vec3 lipS = s.base + s.out * reach, lipT = t.base + t.out * reach;
    Vec3 backS = s.base + s.out * (reach + deck), backT = t.base + t.out * (reach + deck);
    lipS.y = lipT.y = backS.y = backT.y = height;
    if (deck > 0) AddFlatQuad(*m, lipS, backS, backT, lipT, {0, 1, 0});
    // Each outer panel is flat and faces midway between its two stations, so the outside of a
    // corner is faceted.
    Vec3 out = (s.out + t.out).Normalized();
    AddFlatQuad(*m, backS, backT, backT - Vec3{0, height, 0}, backS - Vec3{0, height, 0}, out);
  }
  // An open bowl's walls end in flat caps: a fan from the bottom back corner, which sees the
  // whole convex curve.
  if (!closed)
    for (size_t k : {size_t(0), count - 1}) {
      const Station& s = stations[k];
      // The nearest station to an open end is the other end of the same wall, so this runs along
      // the wall into the bowl and its reverse faces the opening.
      Vec3 along = (stations[k == 0 ? 1 : count - 2].base - s.base).Normalized();
      Vec3 n = -along;
      Vec3 corner = s.base + s.out * (reach + deck);
      uint32_t fan = AddVertex(*m, corner, n, {0, 0});
      uint32_t firstPoint = uint32_t(m->vertices.size());
      for (int i = 0; i <= segments; ++i) AddVertex(*m, m->vertices[at(k, i)], n, {0, 0});
      Vec3 backTop = corner;
      backTop.y = height;
      uint32_t top = AddVertex(*m, backTop, n, {0, 0});
      for (int i = 0; i < segments; ++i) AddTriangleIndices(*m, fan, firstPoint + i, firstPoint + i + 1, n);
      AddTriangleIndices(*m, fan, firstPoint + segments, top, n);
    }
  if (lip) {
    lip->clear();
    for (const Station& s : stations) {
      Vec3 p = s.base + s.out * reach;
      p.y = height;
      // Thins out crowded corner points. With a reach of 0.1 and 15 degree steps they lie 0.026
      // apart, so about every second one is kept. A closed bowl's line returns to its start, as
      // the first station is repeated, unless that last gap is under 0.05.
      if (lip->empty() || Vec3::Distance(lip->back(), p) >= 0.05f) lip->push_back(p);
    }
  }
  return m;
}

}  // namespace engine
