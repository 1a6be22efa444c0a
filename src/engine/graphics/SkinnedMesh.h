#pragma once
// A mesh bent by bones, so that one surface joins the limbs it covers (a knee bends the leg's
// skin instead of two rigid pieces meeting at an angle).
//
// The skin keeps the mesh as it was made, in its object's frame with the bones at rest (their
// placements when the skin is attached). Each vertex follows one or two bones with a weight
// each. Once a frame, after the animation, the feet and the late tick (Engine::RunFrame), the
// skin writes where each vertex is now into the mesh its object's MeshRenderer draws, so every
// renderer (the window, the software pictures, films) draws it like any other mesh. A frame in
// which no bone moved against the skin (a paused game, a still replay frame) leaves the mesh
// and its version alone, so nothing is bent or uploaded again.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/graphics/Mesh.h"

namespace engine {

class GameObject;
class Scene;

// The bones a vertex follows (indices into the skin's bone list) and their weights, which add
// up to 1. A vertex on one bone has the second weight 0.
struct BoneWeights {
  int bone[2] = {0, 0};
  float weight[2] = {1, 0};
  static BoneWeights One(int b) { return {{b, b}, {1, 0}}; }
  // `t` of the way from bone a to bone b (0: all a).
  static BoneWeights Blend(int a, int b, float t);
};

class SkinnedMesh : public Component {
 public:
  // `drawn` is the mesh as made (it is also what the object's MeshRenderer draws, and is
  // rewritten every frame); `weights` has one entry per vertex; `bones` are the objects the
  // weights' indices name. Vertices with a bad entry stay where they were made.
  SkinnedMesh(MeshPtr drawn, std::vector<BoneWeights> weights, std::vector<GameObject*> bones);

  void OnAttach() override;
  void OnDetach() override;

  // Bends the drawn mesh to where the bones are now; does nothing when they stand where the
  // last call left them and the mesh is as it left it.
  void Skin();

  const std::vector<Vec3>& restVertices() const { return restVertices_; }
  const std::vector<BoneWeights>& weights() const { return weights_; }
  const MeshPtr& drawn() const { return drawn_; }
  GameObject* bone(int i) const { return i >= 0 && i < int(bones_.size()) ? bones_[i].Get() : nullptr; }
  // Where bone i stood at rest, in this object's frame.
  Vec3 restPosition(int i) const { return rest_[i].position; }

 private:
  struct Placement {
    Vec3 position;
    Quat rotation;
    bool operator==(const Placement&) const = default;
  };
  // A bone's move from rest to now, as a turn about this object's origin and a shift.
  struct Move {
    Quat turn;
    Vec3 shift;
  };
  // The bone's placement in this object's frame.
  Placement Relative(const GameObject& bone) const;

  MeshPtr drawn_;
  std::vector<Vec3> restVertices_, restNormals_;
  std::vector<BoneWeights> weights_;
  std::vector<Ref<GameObject>> bones_;
  std::vector<Placement> rest_;
  // The bones' placements and moves at the last bend (kept to skip a still pose, and so a
  // frame allocates nothing), and the drawn mesh's version that bend left.
  std::vector<Placement> pose_;
  std::vector<Move> moves_;
  uint64_t bentVersion_ = 0;
};

// Skins every skinned mesh of the scene whose object is active.
void SkinMeshes(Scene& scene);

}  // namespace engine
