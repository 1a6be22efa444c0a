// The skater's camera keeps out of walls and ramps: a wall between the rig and the camera's
// place pulls it in at once to just in front of the wall, and it eases back out once the wall
// is gone. The rider's own layer never pulls it in.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "skater/CameraClearance.h"

using namespace engine;

namespace {

struct CameraRig : testing::Test {
  Engine engine;
  CameraClearance* clearance = nullptr;
  GameObject* camera = nullptr;
  GameObject* wall = nullptr;
  GameObject* rider = nullptr;

  void SetUp() override {
    engine.RegisterScene(1, "Camera", [&](Scene& s) {
      GameObject* rig = s.CreateObject("CameraHolder");
      rig->transform().SetPosition({0, 1, 0});
      camera = s.CreateObject("Main Camera", rig);
      camera->transform().SetLocalPosition({0, 0, -4});
      clearance = camera->AddComponent<CameraClearance>();
      clearance->blockingLayers = kDefaultRaycastLayers & ~LayerBit(11);
      wall = s.CreateObject("Wall");
      wall->transform().SetPosition({0, 1, -2.5f});  // its near face 2 m behind the rig
      wall->AddComponent<BoxCollider>(Vec3{4, 4, 1});
      rider = s.CreateObject("Rider");
      rider->SetLayer(11);
      rider->transform().SetPosition({0, 1, -1});
      rider->AddComponent<BoxCollider>(Vec3{1, 1, 0.5f});
    });
    ASSERT_TRUE(engine.LoadSceneNow(1));
  }
  float CameraZ() const { return camera->transform().localPosition().z; }
};

TEST_F(CameraRig, AWallPullsTheCameraInAtOnceAndItEasesBackOutWhenTheWallIsGone) {
  engine.RunFrame(1.0 / 60);
  // The sphere (radius 0.25) stops against the wall's face 2 m out; the rider is passed over.
  EXPECT_NEAR(CameraZ(), -(2 - 0.25f), 0.02f);

  wall->SetActive(false);
  engine.RunFrame(1.0 / 60);
  EXPECT_GT(CameraZ(), -2.0f) << "out gently, not in one jump";
  for (int i = 0; i < 60; ++i) engine.RunFrame(1.0 / 60);
  EXPECT_FLOAT_EQ(CameraZ(), -4) << "back at its rest place";
  EXPECT_FLOAT_EQ(clearance->clearFraction(), 1);
}

}  // namespace
