#pragma once
// Meshes of objects that never move, merged into one mesh in world space so that all of them
// sharing a material draw in one call. Built on the CPU; the renderer uploads the result like
// any other mesh. A batch lives until the set of objects it was made from changes.
#include "engine/Math.h"
#include "engine/graphics/Mesh.h"

namespace engine {

class StaticBatch {
 public:
  StaticBatch() : mesh_(std::make_shared<Mesh>()) { mesh_->name = "Static batch"; }

  // Appends `mesh` placed as an object at world `position`, `rotation` and `scale` is drawn.
  // Normals are turned as the renderer turns them (rotation times inverse scale, left
  // unnormalised so the lighting interpolates exactly as for the single object); mirrored
  // placements get their triangles rewound so the whole batch winds clockwise from outside.
  // Triangles with indices past the vertex list are dropped, as the renderer drops them.
  void Add(const Mesh& mesh, Vec3 position, Quat rotation, Vec3 scale);
  int parts() const { return parts_; }
  const MeshPtr& mesh() const { return mesh_; }

 private:
  MeshPtr mesh_;
  int parts_ = 0;
};

}  // namespace engine
