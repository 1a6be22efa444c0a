// The rider rolling across a park at 60 frames a second over 50 Hz physics: he, his board and
// the camera following him are drawn moving in every frame, by even steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/ParkFile.h"
#include "content/ParkScene.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Widget.h"
#include "profile/ProfileTestSupport.h"

namespace {

using engine::Vec3;

class RiderDrawnPose : public profiletest::DataFolderTest {};

TEST_F(RiderDrawnPose, TheRiderTheBoardAndTheCameraMoveInEveryFrame) {
  ParkFile park;
  std::string error;
  ASSERT_TRUE(ParkFile::Parse(R"({"name": "Flat", "elements": [
      {"kind": "ground", "name": "Ground", "size": [80, 80]},
      {"kind": "spawn", "position": [0, 0.05, -30], "yaw": 0}]})",
                              "flat.json", park, error))
      << error;
  engine.RegisterScene(1, "Flat", [&park](engine::Scene& s) { BuildParkScene(s, park); });
  ASSERT_TRUE(engine.LoadSceneNow(1));
  engine::Scene& scene = *engine.activeScene();
  engine::GameObject* rider = scene.FindWithTag("Player");
  engine::GameObject* deck = scene.Find("Deck");
  engine::GameObject* camera = scene.FindWithTag("MainCamera");
  auto* push = scene.Find("PushButton")->GetComponent<engine::HoldButton>();
  ASSERT_TRUE(rider && deck && camera && push);

  // Pushes up to speed, then rolls.
  for (int frame = 0; frame < 150; ++frame) {
    push->pressed = frame >= 30 && frame < 90;
    engine.RunFrame(1 / 60.0);
  }
  std::vector<float> drawnSteps;
  int stillFrames = 0;
  float lastZ = rider->transform().position().z, lastDrawnZ = scene.physics().Drawn(rider->transform()).position.z;
  for (int frame = 0; frame < 60; ++frame) {
    engine.RunFrame(1 / 60.0);
    SCOPED_TRACE(frame);
    const engine::Transform& physics = rider->transform();
    if (physics.position().z == lastZ) ++stillFrames;
    lastZ = physics.position().z;
    const engine::PhysicsWorld::DrawnPlacement drawn = scene.physics().Drawn(physics);
    drawnSteps.push_back(drawn.position.z - lastDrawnZ);
    lastDrawnZ = drawn.position.z;
    // The board is drawn on him and the camera keeps its distance to him as drawn.
    const Vec3 shift = drawn.position - physics.position();
    EXPECT_LT(Vec3::Distance(scene.physics().Drawn(deck->transform()).position - drawn.position,
                             drawn.rotation * (physics.rotation().Inverse() * (deck->transform().position() - physics.position()))),
              1e-4f);
    EXPECT_LT(Vec3::Distance(scene.physics().Drawn(camera->transform()).position, camera->transform().position() + shift), 1e-4f);
  }
  EXPECT_EQ(stillFrames, 10) << "the physics stands still in one frame of six";
  // He slows down a little as he rolls, so each frame is compared with the one before.
  EXPECT_GT(*std::min_element(drawnSteps.begin(), drawnSteps.end()), 0.03f) << "he rolls at a few metres a second";
  for (size_t i = 1; i < drawnSteps.size(); ++i)
    EXPECT_NEAR(drawnSteps[i], drawnSteps[i - 1], 0.05f * drawnSteps[i - 1]) << "frame " << i;
}

}  // namespace
