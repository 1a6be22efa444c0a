#pragma once
// Triangle meshes in the object's local frame, and builders for the shapes the parks and the
// skater are made of. Triangles wind clockwise seen from outside (left-handed convention).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/graphics/Color.h"

namespace engine {

class Mesh {
 public:
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  // Per-vertex colour multiplying the material's (empty: white). The park's obstacles keep the
  // light their corners and feet lose to their neighbours in it (red, green, blue).
  std::vector<Color> colors;
  std::vector<uint32_t> indices;

  void RecalculateNormals();
  void Append(const Mesh& other, Vec3 offset = {}, Quat rotation = {});
  void Changed() { ++version_; }
  uint64_t version() const { return version_; }
  Vec3 boundsMin() const;
  Vec3 boundsMax() const;

  mutable unsigned gpuVao = 0, gpuVbo = 0, gpuEbo = 0;
  mutable uint64_t gpuVersion = 0;

  // Centred unit shapes scaled by their arguments.
  static std::shared_ptr<Mesh> Box(Vec3 size);
  // A ramp: full height at +z, zero at -z, over the box `size`.
  static std::shared_ptr<Mesh> Wedge(Vec3 size);
  static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 16);  // along y
  static std::shared_ptr<Mesh> Capsule(float radius, float height, int segments = 12);   // along y
  static std::shared_ptr<Mesh> Sphere(float radius, int segments = 16);
  // A quarter pipe of `width` along x: the curved face of `radius` rises from the ground at
  // z = 0 towards +z up to `height` (<= radius), with a flat deck of `deck` on top.
  static std::shared_ptr<Mesh> QuarterPipe(float width, float radius, float height, float deck = 0.5f,
                                           int segments = 12);
  // A flat grid of (nx+1) x (nz+1) points with heights, for terrain.
  static std::shared_ptr<Mesh> HeightField(float sizeX, float sizeZ, int nx, int nz, const std::vector<float>& heights);
  // A tube along a polyline (rails seen from the side).
  static std::shared_ptr<Mesh> Tube(const std::vector<Vec3>& points, float radius, int segments = 8);
  // A prism whose cross-section is the polygon `outline` (x, y) extruded along z by `length`.
  static std::shared_ptr<Mesh> Extrude(const std::vector<Vec2>& outline, float length);
  // A block standing on y = 0 with a flat top of `topSize` (x, z) at `height`, centred; each
  // side slopes out to the ground over its run (0: a straight wall). Pyramids and hips.
  static std::shared_ptr<Mesh> SlopedBlock(Vec2 topSize, float height, float runLeft, float runRight, float runBack,
                                           float runFront);
  // A bowl around a flat floor of `floorSize` (x, z) centred on the origin (the floor itself is
  // left to the ground): walls curving up with `radius` to `height` (<= radius), a flat deck
  // of `deck` behind the lip and an outer wall down to the ground. `openSide` (0 front +z,
  // 1 right +x, 2 back -z, 3 left -x; -1 none) has no wall, so the bowl is ridden into from
  // the flat. `lip`, when given, receives the lip's top line in order.
  static std::shared_ptr<Mesh> Bowl(Vec2 floorSize, float radius, float height, float deck, int openSide,
                                    int segments = 12, std::vector<Vec3>* lip = nullptr);

 private:
  uint64_t version_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
