#pragma once
// Ambient occlusion baked into the park's meshes when the park is built: how much of the sky
// each vertex sees past its neighbours, kept in the vertex colours, so the foot of a ramp, the
// corner under a ledge or the ground round a bench are darker at no cost per pixel.
//
// The park is seen as a height map from above (the obstacles' tops over the ground); each
// vertex looks out in a ring of directions over its own surface's plane and finds how high the
// park rises there. Thin things (rails, coping) are left out of the map.
#include <vector>

#include "engine/Math.h"
#include "engine/graphics/Mesh.h"

class BakedOcclusion {
 public:
  // A map over the square from `lo` to `hi` (x, z) in cells of `cell` metres.
  BakedOcclusion(engine::Vec2 lo, engine::Vec2 hi, float cell);
  // Raises the map to the mesh's triangles placed at `position` turned by `rotation`.
  void AddMesh(const engine::Mesh& mesh, engine::Vec3 position, engine::Quat rotation);
  // The highest surface at (x, z); very low where nothing is.
  float HeightAt(float x, float z) const;
  // 1 for a point that sees the whole sky over its surface, down to about 0.35 deep in a corner.
  float LightAt(engine::Vec3 point, engine::Vec3 normal) const;
  // Writes the light of every vertex into the mesh's colours (grey, alpha 1).
  void Bake(engine::Mesh& mesh, engine::Vec3 position, engine::Quat rotation) const;

  static constexpr float kNothing = -1e6f;

  // After baking, the cells of a flat patch on the grid lines `xs` x `zs` (x and z, rising;
  // cells may be missing) that took one light all over merge along their rows into long quads,
  // and neighbouring rows of such quads over the same columns merge into one, so open ground
  // costs a few triangles instead of thousands. Wherever rows meet, both sides use the same
  // vertices, so no vertex sits in the middle of a neighbour's edge and no pixel falls through a
  // seam. The picture is the same: a merged quad's light was even before. A mesh that is not
  // such a patch (each cell two triangles on its four corners) is left as it is.
  static void MergeEvenCells(engine::Mesh& patch, const std::vector<float>& xs, const std::vector<float>& zs);

 private:
  engine::Vec2 lo_;
  float cell_;
  int nx_, nz_;
  std::vector<float> heights_;
};
