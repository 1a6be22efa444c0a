#include "content/BakedOcclusion.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace engine;

namespace {
// The map's size is capped, so a huge ground cannot ask for a huge map: cells grow instead.
constexpr int kMaxCellsPerSide = 600;
}  // namespace

BakedOcclusion::BakedOcclusion(Vec2 lo, Vec2 hi, float cell) : lo_(lo) {
  const float spanX = std::max(hi.x - lo.x, 0.01f), spanZ = std::max(hi.y - lo.y, 0.01f);
  cell_ = std::max({cell, spanX / kMaxCellsPerSide, spanZ / kMaxCellsPerSide, 0.01f});
  nx_ = std::max(1, int(std::ceil(spanX / cell_)));
  nz_ = std::max(1, int(std::ceil(spanZ / cell_)));
  heights_.assign(size_t(nx_) * nz_, kNothing);
}

void BakedOcclusion::AddMesh(const Mesh& mesh, Vec3 position, Quat rotation) {
  const size_t count = mesh.vertices.size();
  std::vector<Vec3> world(count);
  for (size_t i = 0; i < count; ++i) world[i] = position + rotation * mesh.vertices[i];
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
    if (ia >= count || ib >= count || ic >= count) continue;
    const Vec3 a = world[ia], b = world[ib], c = world[ic];
    // Barycentric weights in the ground plane; walls (no area from above) leave nothing.
    const float area = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
    if (std::fabs(area) < 1e-6f) continue;
    const int x0 = std::max(0, int(std::floor((std::min({a.x, b.x, c.x}) - lo_.x) / cell_)));
    const int x1 = std::min(nx_ - 1, int(std::floor((std::max({a.x, b.x, c.x}) - lo_.x) / cell_)));
    const int z0 = std::max(0, int(std::floor((std::min({a.z, b.z, c.z}) - lo_.y) / cell_)));
    const int z1 = std::min(nz_ - 1, int(std::floor((std::max({a.z, b.z, c.z}) - lo_.y) / cell_)));
    for (int iz = z0; iz <= z1; ++iz)
      for (int ix = x0; ix <= x1; ++ix) {
        const float x = lo_.x + (float(ix) + 0.5f) * cell_, z = lo_.y + (float(iz) + 0.5f) * cell_;
        const float wb = ((x - a.x) * (c.z - a.z) - (c.x - a.x) * (z - a.z)) / area;
        const float wc = ((b.x - a.x) * (z - a.z) - (x - a.x) * (b.z - a.z)) / area;
        const float wa = 1 - wb - wc;
        if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
        float& h = heights_[size_t(iz) * nx_ + ix];
        h = std::max(h, a.y * wa + b.y * wb + c.y * wc);
      }
  }
}

float BakedOcclusion::HeightAt(float x, float z) const {
  const int ix = int(std::floor((x - lo_.x) / cell_)), iz = int(std::floor((z - lo_.y) / cell_));
  if (ix < 0 || iz < 0 || ix >= nx_ || iz >= nz_) return kNothing;
  return heights_[size_t(iz) * nx_ + ix];
}

float BakedOcclusion::LightAt(Vec3 p, Vec3 n) const {
  n = n.Normalized();
  const Vec2 out{n.x, n.z};
  const float outLength = std::sqrt(out.x * out.x + out.y * out.y);
  const bool steep = n.y < 0.35f;  // a wall: only the half in front of it is open
  constexpr int kDirections = 8;
  constexpr float kSteps[] = {0.2f, 0.35f, 0.55f, 0.8f, 1.1f, 1.6f, 2.3f};
  // Start a little off the surface, so that the vertex's own face does not count.
  const Vec3 start = p + n * 0.06f;
  float occluded = 0, weight = 0;
  static const std::array<Vec2, kDirections> ring = [] {
    std::array<Vec2, kDirections> r{};
    for (int k = 0; k < kDirections; ++k) {
      const float angle = (float(k) + 0.5f) * 2 * kPi / kDirections;
      r[size_t(k)] = {std::cos(angle), std::sin(angle)};
    }
    return r;
  }();
  for (const Vec2& d : ring) {
    const float facing = outLength > 1e-4f ? (d.x * out.x + d.y * out.y) / outLength : 0.0f;
    float w = steep ? std::max(facing, 0.0f) : 1.0f;
    if (w <= 0) continue;
    // The surface's own plane rises this much per metre along d; only what stands above the
    // plane hides the sky.
    const float planeRise = n.y > 0.05f ? -(n.x * d.x + n.z * d.y) / n.y : 0.0f;
    float steepest = 0;
    for (float s : kSteps) {
      const float h = HeightAt(start.x + d.x * s, start.z + d.y * s);
      if (h <= kNothing) continue;
      const float above = h - start.y - (steep ? 0.0f : planeRise * s);
      steepest = std::max(steepest, above / s);
    }
    occluded += w * steepest / std::sqrt(1 + steepest * steepest);  // the sine of the horizon
    weight += w;
  }
  float hidden = weight > 0 ? occluded / weight : 0.0f;
  // The foot of a wall: the floor in front of it closes the corner.
  if (steep && outLength > 1e-4f) {
    const float floor = HeightAt(p.x + out.x / outLength * 0.2f, p.z + out.y / outLength * 0.2f);
    if (floor > kNothing) {
      const float rise = p.y - floor;
      if (rise >= -0.05f) hidden += 0.45f * (1 - std::clamp(rise / 0.6f, 0.0f, 1.0f));
    }
  }
  return std::clamp(1 - 0.8f * hidden, 0.35f, 1.0f);
}

void BakedOcclusion::Bake(Mesh& mesh, Vec3 position, Quat rotation) const {
  mesh.colors.assign(mesh.vertices.size(), Color::White());
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vec3 n = i < mesh.normals.size() ? rotation * mesh.normals[i] : Vec3::Up();
    const float light = LightAt(position + rotation * mesh.vertices[i], n.Length() > 1e-6f ? n : Vec3::Up());
    mesh.colors[i] = {light, light, light, 1};
  }
  mesh.Changed();
}

namespace {
bool SameLight(const Color& a, const Color& b) {
  constexpr float kEqual = 1.0f / 512;  // well under one step of an 8-bit colour
  return std::fabs(a.r - b.r) < kEqual && std::fabs(a.g - b.g) < kEqual && std::fabs(a.b - b.b) < kEqual &&
         std::fabs(a.a - b.a) < kEqual;
}

// A triangle facing `up`, unless it has no area.
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, Vec3 up) {
  const Vec3 n = Vec3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
  if (n.SqrLength() < 1e-14f) return;
  if (Vec3::Dot(n, up) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}
}  // namespace

void BakedOcclusion::MergeEvenCells(Mesh& grid, const std::vector<float>& xs, const std::vector<float>& zs) {
  const size_t count = grid.vertices.size();
  if (xs.size() < 2 || zs.size() < 2 || grid.indices.size() % 6 != 0 || grid.colors.size() != count ||
      grid.normals.size() != count)
    return;
  const int nx = int(xs.size()) - 1, nz = int(zs.size()) - 1;
  const size_t row = xs.size();
  // Which grid point each vertex stands on.
  auto line = [](const std::vector<float>& lines, float v) {
    auto it = std::lower_bound(lines.begin(), lines.end(), v);
    return it != lines.end() && *it == v ? int(it - lines.begin()) : -1;
  };
  std::vector<int64_t> vertexAt(row * zs.size(), -1);
  for (size_t i = 0; i < count; ++i) {
    const int ix = line(xs, grid.vertices[i].x), iz = line(zs, grid.vertices[i].z);
    if (ix < 0 || iz < 0) return;
    vertexAt[size_t(iz) * row + size_t(ix)] = int64_t(i);
  }
  auto at = [&](int ix, int iz) { return vertexAt[size_t(iz) * row + size_t(ix)]; };
  // Each pair of triangles is one cell on its own four corners.
  std::vector<int64_t> cellAt(size_t(nx) * size_t(nz), -1);  // where its six indices start
  for (size_t k = 0; k < grid.indices.size(); k += 6) {
    int lx = nx, lz = nz;
    for (size_t j = k; j < k + 6; ++j) {
      if (grid.indices[j] >= count) return;
      lx = std::min(lx, line(xs, grid.vertices[grid.indices[j]].x));
      lz = std::min(lz, line(zs, grid.vertices[grid.indices[j]].z));
    }
    if (lx >= nx || lz >= nz) return;
    const int64_t corners[] = {at(lx, lz), at(lx + 1, lz), at(lx, lz + 1), at(lx + 1, lz + 1)};
    for (size_t j = k; j < k + 6; ++j)
      if (std::find(std::begin(corners), std::end(corners), int64_t(grid.indices[j])) == std::end(corners)) return;
    int64_t& cell = cellAt[size_t(lz) * nx + size_t(lx)];
    if (cell >= 0) return;  // two quads on one cell
    cell = int64_t(k);
  }
  auto present = [&](int ix, int iz) { return cellAt[size_t(iz) * nx + size_t(ix)] >= 0; };
  auto vertex = [&](int ix, int iz) { return uint32_t(at(ix, iz)); };
  // A cell is even when its four corners share one light, one height and one normal.
  auto same = [&](uint32_t a, uint32_t b) {
    return SameLight(grid.colors[a], grid.colors[b]) && grid.vertices[a].y == grid.vertices[b].y &&
           grid.normals[a] == grid.normals[b];
  };
  auto even = [&](int ix, int iz) {
    const uint32_t a = vertex(ix, iz);
    return same(a, vertex(ix + 1, iz)) && same(a, vertex(ix, iz + 1)) && same(a, vertex(ix + 1, iz + 1));
  };
  // Each row as spans of cells: runs of even cells of one light, and single uneven cells.
  struct Span {
    int from, to;  // grid columns
    bool run;
  };
  std::vector<std::vector<Span>> spans(static_cast<size_t>(nz));
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx;) {
      if (!present(ix, iz)) {
        ++ix;
        continue;
      }
      if (!even(ix, iz)) {
        spans[size_t(iz)].push_back({ix, ix + 1, false});
        ++ix;
        continue;
      }
      int end = ix + 1;
      while (end < nx && present(end, iz) && even(end, iz) && same(vertex(end, iz), vertex(ix, iz))) ++end;
      spans[size_t(iz)].push_back({ix, end, true});
      ix = end;
    }
  // Neighbouring rows made only of runs, over the same columns, merge into one band: their
  // runs have the light of the line between them, so it is the same light.
  auto allRuns = [&](int iz) {
    return std::all_of(spans[size_t(iz)].begin(), spans[size_t(iz)].end(), [](const Span& s) { return s.run; });
  };
  auto sameColumns = [&](int a, int b) {
    const std::vector<Span>& p = spans[size_t(a)];
    const std::vector<Span>& q = spans[size_t(b)];
    return p.size() == q.size() &&
           std::equal(p.begin(), p.end(), q.begin(), [](const Span& u, const Span& v) { return u.from == v.from && u.to == v.to; });
  };
  struct Band {
    int bottom, top;  // grid lines
  };
  std::vector<Band> bands;
  for (int iz = 0; iz < nz;) {
    int top = iz + 1;
    if (allRuns(iz))
      while (top < nz && allRuns(top) && sameColumns(iz, top)) ++top;
    bands.push_back({iz, top});
    iz = top;
  }
  // The vertices each grid line keeps: every span end of the bands on either side of it.
  std::vector<std::vector<bool>> kept(zs.size(), std::vector<bool>(row, false));
  for (const Band& b : bands)
    for (const Span& s : spans[size_t(b.bottom)])
      for (int l : {b.bottom, b.top}) kept[size_t(l)][size_t(s.from)] = kept[size_t(l)][size_t(s.to)] = true;

  std::vector<uint32_t> indices;
  indices.swap(grid.indices);
  std::vector<int> below, above;
  for (const Band& b : bands)
    for (const Span& s : spans[size_t(b.bottom)]) {
      if (!s.run) {  // the cell's own two triangles
        const auto first = indices.begin() + cellAt[size_t(b.bottom) * nx + size_t(s.from)];
        grid.indices.insert(grid.indices.end(), first, first + 6);
        continue;
      }
      // A strip between the kept vertices of the band's bottom line and of its top line.
      below.clear();
      above.clear();
      for (int ix = s.from; ix <= s.to; ++ix) {
        if (kept[size_t(b.bottom)][size_t(ix)]) below.push_back(ix);
        if (kept[size_t(b.top)][size_t(ix)]) above.push_back(ix);
      }
      const Vec3 up = grid.normals[vertex(s.from, b.bottom)];
      size_t p = 0, q = 0;
      while (p + 1 < below.size() || q + 1 < above.size()) {
        if (q + 1 == above.size() || (p + 1 < below.size() && below[p + 1] <= above[q + 1])) {
          AddTriangle(grid, vertex(below[p], b.bottom), vertex(below[p + 1], b.bottom), vertex(above[q], b.top), up);
          ++p;
        } else {
          AddTriangle(grid, vertex(below[p], b.bottom), vertex(above[q + 1], b.top), vertex(above[q], b.top), up);
          ++q;
        }
      }
    }
  // Only the vertices still used stay.
  std::vector<uint32_t> renumber(count, UINT32_MAX);
  Mesh used;
  const bool uvs = grid.uvs.size() == count;
  for (uint32_t& index : grid.indices) {
    if (renumber[index] == UINT32_MAX) {
      renumber[index] = uint32_t(used.vertices.size());
      used.vertices.push_back(grid.vertices[index]);
      used.normals.push_back(grid.normals[index]);
      if (uvs) used.uvs.push_back(grid.uvs[index]);
      used.colors.push_back(grid.colors[index]);
    }
    index = renumber[index];
  }
  grid.vertices = std::move(used.vertices);
  grid.normals = std::move(used.normals);
  grid.uvs = std::move(used.uvs);
  grid.colors = std::move(used.colors);
  grid.Changed();
}
