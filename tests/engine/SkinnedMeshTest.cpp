// A skin over two bones, an upper and a lower one hanging from it (a thigh and a shin): the
// skin follows each bone, the round at the joint follows both, and the frame bends it after
// every behaviour has moved the bones.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SkinnedMesh.h"

using namespace engine;

namespace {

void ExpectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(Vec3::Distance(a, b), 0, 1e-4)
      << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Moves a bone in LateUpdate, the last tick before the skin.
class LateBend : public Behaviour {
 public:
  GameObject* bone = nullptr;
  void LateUpdate() override { bone->transform().SetLocalRotation(Quat::Euler(90, 0, 0)); }
};

struct TwoBones : testing::Test {
  Engine engine;
  Scene* scene = nullptr;
  GameObject *root = nullptr, *upper = nullptr, *lower = nullptr;
  SkinnedMesh* skin = nullptr;
  MeshPtr mesh;

  // Vertices: on the upper bone, at the joint (half each), on the lower bone, one whose
  // weights name a bone that does not exist.
  void SetUp() override {
    engine.RegisterScene(1, "Skin", [](Scene&) {});
    engine.LoadSceneNow(1);
    scene = engine.activeScene();
    root = scene->CreateObject("Root");
    root->transform().SetPosition({5, 0, 0});
    root->transform().SetRotation(Quat::Euler(0, 90, 0));
    upper = scene->CreateObject("Upper", root);
    upper->transform().SetLocalPosition({0, 1, 0});
    lower = scene->CreateObject("Lower", upper);
    lower->transform().SetLocalPosition({0, -0.5f, 0});
    mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0.1f, 0.8f, 0}, {0.1f, 0.5f, 0}, {0.1f, 0.2f, 0}, {0.1f, 0.1f, 0}};
    mesh->normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    mesh->indices = {0, 1, 2, 1, 2, 3};
    GameObject* body = scene->CreateObject("Body", root);
    body->AddComponent<MeshRenderer>(mesh, nullptr);
    skin = body->AddComponent<SkinnedMesh>(mesh,
                                           std::vector<BoneWeights>{BoneWeights::One(0),
                                                                    BoneWeights::Blend(0, 1, 0.5f),
                                                                    BoneWeights::One(1),
                                                                    {{0, 7}, {0.5f, 0.5f}}},
                                           std::vector<GameObject*>{upper, lower});
  }
};

}  // namespace

TEST_F(TwoBones, EachVertexFollowsItsBonesAndTheJointFollowsBoth) {
  skin->Skin();
  ExpectNear(mesh->vertices[2], {0.1f, 0.2f, 0}, "at rest nothing moves");

  // The lower bone swings forward a quarter turn about the joint (the knee at y 0.5).
  lower->transform().SetLocalRotation(Quat::Euler(-90, 0, 0));
  const uint64_t before = mesh->version();
  skin->Skin();
  EXPECT_GT(mesh->version(), before) << "the renderers must upload the bent mesh";
  ExpectNear(mesh->vertices[0], {0.1f, 0.8f, 0}, "the upper bone did not move");
  const Vec3 swung = Quat::Euler(-90, 0, 0) * Vec3{0.1f, -0.3f, 0} + Vec3{0, 0.5f, 0};
  ExpectNear(mesh->vertices[2], swung, "a lower-bone vertex turns with the lower bone");
  const Vec3 half = (Vec3{0.1f, 0.5f, 0} + (Quat::Euler(-90, 0, 0) * Vec3{0.1f, 0, 0} + Vec3{0, 0.5f, 0})) * 0.5f;
  ExpectNear(mesh->vertices[1], half, "the joint's round goes half-way with each");
  ExpectNear(mesh->normals[2], Quat::Euler(-90, 0, 0) * Vec3{1, 0, 0}, "normals turn too");
  ExpectNear(mesh->vertices[3], {0.1f, 0.1f, 0}, "a vertex with a bad bone index stays where it was made");

  // The whole figure moving (its root) moves no vertex in the skin's own frame.
  root->transform().SetPosition({-3, 2, 1});
  skin->Skin();
  ExpectNear(mesh->vertices[2], swung, "the skin lives in its object's frame");
}

TEST_F(TwoBones, TheFrameBendsTheSkinAfterTheLateTick) {
  scene->CreateObject("Bender")->AddComponent<LateBend>()->bone = lower;
  engine.RunFrame(1 / 60.0);
  ExpectNear(mesh->vertices[2], Quat::Euler(90, 0, 0) * Vec3{0.1f, -0.3f, 0} + Vec3{0, 0.5f, 0},
             "the frame drawn shows the bones as the last tick left them");

  // A skin whose object is inactive is left alone (the hidden replay rider).
  skin->gameObject()->SetActive(false);
  lower->transform().SetLocalRotation(Quat::Identity());
  const uint64_t before = mesh->version();
  SkinMeshes(*scene);
  EXPECT_EQ(mesh->version(), before);
}

// A still pose (a paused game, a still replay frame) is not bent or uploaded again; a bone that
// moves, or the mesh changed by someone else (a new outfit), bends it afresh.
TEST_F(TwoBones, AStillPoseIsNotBentAgainAndAMovedBoneIs) {
  skin->Skin();
  const uint64_t bent = mesh->version();
  skin->Skin();
  engine.RunFrame(1 / 60.0);
  EXPECT_EQ(mesh->version(), bent) << "no bone moved: nothing to bend or upload";

  lower->transform().SetLocalRotation(Quat::Euler(-90, 0, 0));
  engine.RunFrame(1 / 60.0);
  EXPECT_GT(mesh->version(), bent) << "the last bone moved";
  const Vec3 swung = Quat::Euler(-90, 0, 0) * Vec3{0.1f, -0.3f, 0} + Vec3{0, 0.5f, 0};
  ExpectNear(mesh->vertices[2], swung, "bent to the new pose");

  mesh->vertices[2] = {};
  mesh->Changed();
  skin->Skin();
  ExpectNear(mesh->vertices[2], swung, "a mesh changed since the last bend is bent again");
}
