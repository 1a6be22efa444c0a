/*
 * Bends a mesh on the CPU by blending up to two rigid bone moves per vertex. Attaching records
 * where each bone stands relative to the skin's object; each later Skin call compares the present
 * placements with the last ones and, if something changed, overwrites the drawn mesh. It always
 * bends from the copies taken in the constructor, so rounding errors do not build up from frame to
 * frame. OnAttach has to come before Skin, which reads the rest placements by bone index.
 */
#include "engine/graphics/SkinnedMesh.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

BoneWeights BoneWeights::Blend(int a, int b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {{a, b}, {1 - t, t}};
}

SkinnedMesh::SkinnedMesh(MeshPtr drawn, std::vector<BoneWeights> weights, std::vector<GameObject*> bones)
    : drawn_(std::move(drawn)), weights_(std::move(weights)) {
  if (drawn_) restVertices_ = drawn_->vertices, restNormals_ = drawn_->normals;
  // Missing normals become zero vectors, so Skin can read a rest normal for every rest vertex.
  restNormals_.resize(restVertices_.size());
  for (GameObject* b : bones) bones_.emplace_back(b);
}

SkinnedMesh::Placement SkinnedMesh::Relative(const GameObject& bone) const {
  const Transform& self = transform();
  const Transform& t = bone.transform();
  return {self.InverseTransformPoint(t.position()), self.rotation().Inverse() * t.rotation()};
}

void SkinnedMesh::OnAttach() {
  rest_.clear();
  for (const Ref<GameObject>& b : bones_) rest_.push_back(b ? Relative(*b) : Placement{{}, Quat::Identity()});
  scene().Register<SkinnedMesh>(this);
}

void SkinnedMesh::OnDetach() { scene().Unregister<SkinnedMesh>(this); }

void SkinnedMesh::Skin() {
  if (!drawn_) return;
  // A bone that is gone counts as standing at rest.
  bool moved = drawn_->version() != bentVersion_ || pose_.size() != bones_.size();
  pose_.resize(bones_.size());
  for (size_t i = 0; i < bones_.size(); ++i) {
    const GameObject* bone = bones_[i].Get();
    const Placement now = bone ? Relative(*bone) : rest_[i];
    if (now == pose_[i]) continue;
    pose_[i] = now;
    moved = true;
  }
  if (!moved) return;
  moves_.resize(bones_.size());
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (!bones_[i].Get()) {
      moves_[i] = {Quat::Identity(), {}};
      continue;
    }
    // A rest point p goes to turn * (p - rest position) + present position, which multiplied out
    // gives this shift. A bone resting at (0, 1, 0) that turns half round about z in place gets
    // the shift (0, 1, 0) - (0, -1, 0) = (0, 2, 0), so its own position maps to itself.
    const Quat turn = pose_[i].rotation * rest_[i].rotation.Inverse();
    moves_[i] = {turn, pose_[i].position - turn * rest_[i].position};
  }
  const size_t count = std::min({restVertices_.size(), weights_.size(), drawn_->vertices.size()});
  drawn_->normals.resize(drawn_->vertices.size());
  const int bones = static_cast<int>(moves_.size());
  for (size_t v = 0; v < count; ++v) {
    const BoneWeights& w = weights_[v];
    if (w.bone[0] < 0 || w.bone[0] >= bones || w.bone[1] < 0 || w.bone[1] >= bones) continue;
    Vec3 p{}, n{};
    for (int k = 0; k < 2; ++k) {
      if (w.weight[k] == 0) continue;
      const Move& m = moves_[w.bone[k]];
      p = p + (m.turn * restVertices_[v] + m.shift) * w.weight[k];
      n = n + (m.turn * restNormals_[v]) * w.weight[k];
    }
    drawn_->vertices[v] = p;
    // Two bones turned opposite ways can cancel the blended normal to zero, which has no direction
    // to normalise.
    drawn_->normals[v] = n.SqrLength() > 0 ? n.Normalized() : restNormals_[v];
  }
  drawn_->Changed();
  // Read after Changed, so the skin's own write does not count as an outside change at the next
  // call.
  bentVersion_ = drawn_->version();
}

void SkinMeshes(Scene& scene) {
  for (SkinnedMesh* s : scene.Registered<SkinnedMesh>())
    if (s->IsAlive() && s->enabled() && s->gameObject() && s->gameObject()->activeInHierarchy()) s->Skin();
}

}  // namespace engine
