// The skater's camera keeps out of walls and ramps and out of the rider: a wall between the rig
// and the camera's place lifts it at once over the wall, looking down, and it eases back down
// once the wall is gone; boxed in, it comes in but never nearer than its least distance. The
// rider's own layer never moves it.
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

TEST_F(CameraRig, AWallLiftsTheCameraOverItAtOnceAndItEasesBackDownWhenTheWallIsGone) {
  engine.RunFrame(1.0 / 60);
  // The wall's top is 2 m over the rig and its near face 2 m behind: the sphere (radius 0.25)
  // clears its edge from just over 50 degrees up, 55 in the heights tried, at the whole
  // distance; the view turns down as much.
  EXPECT_FLOAT_EQ(clearance->rise(), 55);
  EXPECT_FLOAT_EQ(clearance->clearFraction(), 1);
  const Vec3 p = camera->transform().localPosition();
  EXPECT_NEAR(p.Length(), 4, 1e-4f);
  EXPECT_GT(p.y, 2.25f) << "over the wall, not in front of it";
  EXPECT_NEAR(camera->transform().localEulerAngles().x, 55, 0.01f) << "looking down at the rider";

  wall->SetActive(false);
  engine.RunFrame(1.0 / 60);
  EXPECT_GT(clearance->rise(), 50) << "down gently, not in one jump";
  for (int i = 0; i < 60; ++i) engine.RunFrame(1.0 / 60);
  EXPECT_FLOAT_EQ(CameraZ(), -4) << "back at its rest place";
  EXPECT_FLOAT_EQ(clearance->rise(), 0);
}

TEST_F(CameraRig, BoxedInItComesInButNeverNearerThanItsLeastDistance) {
  wall->transform().SetPosition({0, 1, -1.2f});  // near face 0.7 m behind the rig
  GameObject* roof = wall->scene().CreateObject("Roof");
  roof->transform().SetPosition({0, 2.5f, 0});  // 1 m over the rig's pivot
  roof->AddComponent<BoxCollider>(Vec3{10, 1, 10});
  engine.RunFrame(1.0 / 60);
  EXPECT_GE(camera->transform().localPosition().Length(), clearance->minDistance - 1e-4f);
}

}  // namespace
