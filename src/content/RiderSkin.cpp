#include "content/RiderSkin.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SkinnedMesh.h"

using namespace engine;

namespace {

// The bone list every piece's weights index.
enum Bone {
  kHips,
  kSpine,
  kChest,
  kLeftArm,
  kLeftForeArm,
  kRightArm,
  kRightForeArm,
  kLeftThigh,
  kLeftShin,
  kLeftFoot,
  kRightThigh,
  kRightShin,
  kRightFoot,
  kBoneCount
};

// One round of a tube, across its upright axis at height `y` (at rest every limb hangs
// straight down and the torso stands straight): an ellipse of half-widths rx (sideways) and
// rz (front to back).
struct Ring {
  float y, rx, rz;
  BoneWeights weights;
};

// A tube through its rings (listed from the bottom up) around the upright line through `axis`
// (x, z), rounded off at the ends asked for.
struct Tube {
  Vec2 axis;
  std::vector<Ring> rings;
  bool roundBottom = true, roundTop = true;
};

struct Piece {
  MeshPtr mesh = std::make_shared<Mesh>();
  std::vector<BoneWeights> weights;
};

void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
  const Vec3 n = Vec3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
  if (n.SqrLength() < 1e-14f) return;  // the collapsed ring at a rounded end
  if (Vec3::Dot(n, outward) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// The rings of a rounded end beyond `end`, `up` +1 above it, -1 below: quarter circles
// closing to a point.
std::vector<std::pair<Ring, float>> RoundEnd(const Ring& end, float up) {
  std::vector<std::pair<Ring, float>> rings;  // ring and how far its normal leans along the axis
  const float reach = std::min(end.rx, end.rz) * 0.8f;
  for (int k = 1; k <= 3; ++k) {
    const float a = k * 0.5f * 3.14159265f / 3;
    Ring r = end;
    r.y = end.y + up * reach * std::sin(a);
    r.rx = end.rx * std::cos(a);
    r.rz = end.rz * std::cos(a);
    rings.push_back({r, up * std::sin(a)});
  }
  return rings;
}

void AddTube(Piece& piece, const Tube& tube) {
  // Every round from the bottom up with its normal's lean: the rounded ends' rings lean out
  // along the axis, the body's stand upright.
  std::vector<std::pair<Ring, float>> rounds;
  if (tube.roundBottom) {
    auto end = RoundEnd(tube.rings.front(), -1);
    rounds.insert(rounds.end(), end.rbegin(), end.rend());
  }
  for (const Ring& r : tube.rings) rounds.push_back({r, 0.0f});
  if (tube.roundTop) {
    auto end = RoundEnd(tube.rings.back(), 1);
    rounds.insert(rounds.end(), end.begin(), end.end());
  }
  Mesh& m = *piece.mesh;
  const float bottom = rounds.front().first.y, height = std::max(1e-3f, rounds.back().first.y - bottom);
  const uint32_t first = static_cast<uint32_t>(m.vertices.size());
  const int columns = rider_skin::kRound;
  for (const auto& [ring, lean] : rounds) {
    for (int j = 0; j <= columns; ++j) {
      const float t = 2 * 3.14159265f * j / columns;
      const float c = std::cos(t), s = std::sin(t);
      m.vertices.push_back({tube.axis.x + ring.rx * c, ring.y, tube.axis.y + ring.rz * s});
      // The ellipse's outward normal, leaning along the axis on a rounded end.
      const Vec3 across = Vec3{c / std::max(ring.rx, 1e-3f), 0, s / std::max(ring.rz, 1e-3f)}.Normalized();
      const float upright = std::sqrt(std::max(0.0f, 1 - lean * lean));
      m.normals.push_back((across * upright + Vec3{0, lean, 0}).Normalized());
      m.uvs.push_back({float(j) / columns, (ring.y - bottom) / height});
      piece.weights.push_back(ring.weights);
    }
  }
  const uint32_t stride = columns + 1;
  for (size_t i = 0; i + 1 < rounds.size(); ++i)
    for (int j = 0; j < columns; ++j) {
      const uint32_t a = first + uint32_t(i) * stride + j, b = a + 1, c = a + stride + 1, d = a + stride;
      const Vec3 outward = m.normals[a] + m.normals[b] + m.normals[c] + m.normals[d];
      AddTriangle(m, a, b, c, outward);
      AddTriangle(m, a, c, d, outward);
    }
}

BoneWeights On(int bone) { return BoneWeights::One(bone); }
BoneWeights Between(int a, int b, float t) { return BoneWeights::Blend(a, b, t); }

void AddPiece(Scene& scene, GameObject* root, const char* name, Piece piece, const std::vector<GameObject*>& bones,
              const MaterialPtr& material) {
  piece.mesh->name = name;
  GameObject* o = scene.CreateObject(name, root);
  o->AddComponent<MeshRenderer>(piece.mesh, material);
  o->AddComponent<SkinnedMesh>(piece.mesh, std::move(piece.weights), bones);
}

}  // namespace

namespace rider_skin {

void Build(Scene& scene, GameObject* root, const RiderBones& b, const MaterialPtr& top, const MaterialPtr& bottom,
           const MaterialPtr& skin) {
  const std::vector<GameObject*> bones = {b.hips,       b.spine,        b.chest,     b.leftArm,  b.leftForeArm,
                                          b.rightArm,   b.rightForeArm, b.leftThigh, b.leftShin, b.leftFoot,
                                          b.rightThigh, b.rightShin,    b.rightFoot};
  auto at = [root](GameObject* bone) { return root->transform().InverseTransformPoint(bone->transform().position()); };
  const float hips = at(b.hips).y, spine = at(b.spine).y, chest = at(b.chest).y;

  // The pelvis and the legs, in the bottom's material. Each leg's top lies inside the pelvis
  // and follows it and the thigh, so a raised knee folds the hip instead of opening a gap.
  Piece legs;
  AddTube(legs,
          {{0, 0}, {{hips - 0.08f, 0.155f, 0.095f, On(kHips)}, {hips + 0.08f, 0.15f, 0.095f, On(kHips)}}, true, false});
  for (int side : {-1, 1}) {
    const bool left = side < 0;
    const int thigh = left ? kLeftThigh : kRightThigh, shin = left ? kLeftShin : kRightShin;
    const int foot = left ? kLeftFoot : kRightFoot;
    const Vec3 hip = at(left ? b.leftThigh : b.rightThigh), knee = at(left ? b.leftShin : b.rightShin);
    const Vec3 ankle = at(left ? b.leftFoot : b.rightFoot);
    const float kneeY = knee.y;
    std::vector<Ring> rings = {
        {ankle.y + 0.01f, 0.047f, 0.05f, Between(shin, foot, 0.35f)},
        {ankle.y + 0.08f, 0.05f, 0.053f, On(shin)},
        {kneeY - 0.2f, 0.055f, 0.058f, On(shin)},
        {kneeY - 0.07f, 0.058f, 0.06f, Between(shin, thigh, 0.15f)},
        {kneeY, 0.06f, 0.062f, Between(shin, thigh, 0.5f)},
        {kneeY + 0.07f, 0.062f, 0.064f, Between(shin, thigh, 0.85f)},
        {kneeY + 0.22f, 0.068f, 0.07f, On(thigh)},
        {hip.y - 0.03f, 0.074f, 0.075f, Between(thigh, kHips, 0.35f)},
        {hip.y + 0.05f, 0.074f, 0.075f, Between(thigh, kHips, 0.75f)},
    };
    AddTube(legs, {{hip.x, hip.z}, rings});
  }
  AddPiece(scene, root, "BodyBottom", std::move(legs), bones, bottom);

  // The torso and the sleeves, in the top's material. The torso's foot lies inside the
  // pelvis; its rings turn from the hips through the spine to the chest.
  Piece shirt;
  AddTube(shirt, {{0, 0},
                  {{hips + 0.01f, 0.148f, 0.093f, On(kHips)},
                   {spine, 0.148f, 0.092f, Between(kHips, kSpine, 0.5f)},
                   {spine + 0.06f, 0.15f, 0.09f, On(kSpine)},
                   {chest, 0.17f, 0.098f, Between(kSpine, kChest, 0.5f)},
                   {chest + 0.08f, 0.19f, 0.105f, On(kChest)},
                   {chest + 0.17f, 0.19f, 0.105f, On(kChest)},
                   {chest + 0.23f, 0.16f, 0.095f, On(kChest)}},
                  false,
                  true});
  for (int side : {-1, 1}) {
    const bool left = side < 0;
    const int arm = left ? kLeftArm : kRightArm, fore = left ? kLeftForeArm : kRightForeArm;
    const Vec3 shoulder = at(left ? b.leftArm : b.rightArm), elbow = at(left ? b.leftForeArm : b.rightForeArm);
    AddTube(shirt, {{shoulder.x, shoulder.z},
                    {{elbow.y - 0.035f, 0.046f, 0.046f, Between(arm, fore, 0.7f)},
                     {elbow.y, 0.048f, 0.048f, Between(arm, fore, 0.5f)},
                     {elbow.y + 0.05f, 0.05f, 0.05f, Between(arm, fore, 0.15f)},
                     {shoulder.y - 0.1f, 0.052f, 0.052f, On(arm)},
                     {shoulder.y - 0.02f, 0.055f, 0.055f, Between(arm, kChest, 0.4f)}},
                    false,
                    true});
  }
  AddPiece(scene, root, "BodyTop", std::move(shirt), bones, top);

  // The forearms, bare: from inside the sleeve to the wrist, where the hand sits.
  Piece forearms;
  for (int side : {-1, 1}) {
    const bool left = side < 0;
    const int arm = left ? kLeftArm : kRightArm, fore = left ? kLeftForeArm : kRightForeArm;
    const Vec3 elbow = at(left ? b.leftForeArm : b.rightForeArm);
    const float wrist = elbow.y - b.foreArmLength;
    AddTube(forearms, {{elbow.x, elbow.z},
                       {{wrist, 0.034f, 0.034f, On(fore)},
                        {elbow.y - 0.12f, 0.039f, 0.039f, On(fore)},
                        {elbow.y - 0.02f, 0.042f, 0.042f, Between(fore, arm, 0.4f)},
                        {elbow.y + 0.02f, 0.042f, 0.042f, Between(fore, arm, 0.6f)}},
                       true,
                       true});
  }
  AddPiece(scene, root, "BodySkin", std::move(forearms), bones, skin);
}

}  // namespace rider_skin
