// The rider rolling across a park at 60 frames a second over 50 Hz physics: he, his board and
// the camera following him are drawn moving in every frame, by even steps, and the dust he
// kicks up and the sparks his trucks throw come from under the board where it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/ParkFile.h"
#include "content/ParkScene.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/ParticleBurst.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Widget.h"
#include "grind/Spline.h"
#include "grind/SplineFollow.h"
#include "profile/ProfileTestSupport.h"
#include "skater/SkController.h"

namespace {

using engine::Quat;
using engine::Vec3;

class RiderDrawnPose : public profiletest::DataFolderTest {
 protected:
  // A flat park (and whatever else `elements` adds), loaded and run past the first half second.
  engine::Scene& OpenFlatPark(const std::string& elements = "") {
    std::string error;
    EXPECT_TRUE(ParkFile::Parse(R"({"name": "Flat", "elements": [
        {"kind": "ground", "name": "Ground", "size": [80, 80]},)" +
                                    elements + R"(
        {"kind": "spawn", "position": [0, 0.05, -30], "yaw": 0}]})",
                                "flat.json", flatPark, error))
        << error;
    engine.RegisterScene(1, "Flat", [this](engine::Scene& s) { BuildParkScene(s, flatPark); });
    EXPECT_TRUE(engine.LoadSceneNow(1));
    Run(40);
    return *engine.activeScene();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine.RunFrame(1 / 60.0);
  }
  ParkFile flatPark;
};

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
                             drawn.rotation *
                                 (physics.rotation().Inverse() * (deck->transform().position() - physics.position()))),
              1e-4f);
    EXPECT_LT(Vec3::Distance(scene.physics().Drawn(camera->transform()).position,
                             camera->transform().position() + shift),
              1e-4f);
  }
  EXPECT_EQ(stillFrames, 10) << "the physics stands still in one frame of six";
  // He slows down a little as he rolls, so each frame is compared with the one before.
  EXPECT_GT(*std::min_element(drawnSteps.begin(), drawnSteps.end()), 0.03f) << "he rolls at a few metres a second";
  for (size_t i = 1; i < drawnSteps.size(); ++i)
    EXPECT_NEAR(drawnSteps[i], drawnSteps[i - 1], 0.05f * drawnSteps[i - 1]) << "frame " << i;
}

}  // namespace

namespace {

// A hard landing found in a physics step kicks up its dust under the board as the picture shows
// it in that frame, whichever share of a step the picture lags the physics by.
TEST_F(RiderDrawnPose, DustFromAHardLandingRisesUnderTheBoardWhereItIsDrawn) {
  engine::Scene& scene = OpenFlatPark();
  engine::GameObject* rider = scene.FindWithTag("Player");
  auto* body = rider->GetComponent<engine::RigidBody>();
  auto* dust = engine::ParticleBurst::Named(scene, "Dust");
  ASSERT_TRUE(body && dust);
  float largestLag = 0;
  // Six frames of 1/60 s take five steps of 1/50 s: each start frame lands at another share.
  for (int phase = 0; phase < 6; ++phase) {
    SCOPED_TRACE(phase);
    while (engine.time().frameCount % 6 != phase) Run(1);
    dust->Advance(100, {});  // the last drop's dust is gone
    // 1.6 m up, 5 m/s forwards: comes down at 5.6 m/s, a hard landing.
    rider->transform().SetPositionAndRotation({-15 + 5.0f * float(phase), 1.6f, -30}, Quat::Identity());
    body->SetVelocity({0, 0, 5});
    body->SetAngularVelocity(Vec3::Zero());
    for (int frame = 0; frame < 120 && dust->alive() == 0; ++frame) Run(1);
    ASSERT_GT(dust->alive(), 0) << "the landing kicks up dust";
    const Vec3 drawn = scene.physics().Drawn(rider->transform()).position;
    EXPECT_LT(Vec3::Distance(dust->lastEmittedAt(), drawn + Vec3{0, 0.05f, 0}), 1e-3f);
    largestLag = std::max(largestLag, Vec3::Distance(drawn, rider->transform().position()));
    Run(60);
  }
  EXPECT_GT(largestLag, 0.02f) << "the picture lags the physics by centimetres";
}

// A fall off the world respawns the rider in the same step: the picture shows him at the spawn
// point then, and the fall's dust stays where he fell.
TEST_F(RiderDrawnPose, TheDustOfAFallOffTheWorldStaysWhereHeFell) {
  engine::Scene& scene = OpenFlatPark();
  engine::GameObject* rider = scene.FindWithTag("Player");
  auto* dust = engine::ParticleBurst::Named(scene, "Dust");
  ASSERT_NE(dust, nullptr);
  rider->transform().SetPositionAndRotation({60, 0.05f, -30}, Quat::Identity());  // beyond the ground
  float lowest = 0;
  for (int frame = 0; frame < 600 && dust->alive() == 0; ++frame) {
    lowest = std::min(lowest, rider->transform().position().y);
    Run(1);
  }
  ASSERT_GT(dust->alive(), 0) << "the fall kicks up dust";
  EXPECT_LT(Vec3::Distance(rider->transform().position(), {0, 0.05f, -30}), 0.01f) << "back at the spawn point";
  EXPECT_NEAR(dust->lastEmittedAt().x, 60, 0.01f);
  EXPECT_LT(dust->lastEmittedAt().y, lowest + 0.05f + 1) << "down where he fell";
}

// The trucks' sparks leave the rail under the board where it is drawn: the follower carries
// the body in the frame tick, and the picture shows it where it was put.
TEST_F(RiderDrawnPose, SparksFlyFromUnderTheBoardWhereItIsDrawn) {
  engine::Scene& scene =
      OpenFlatPark(R"({"kind": "rail", "name": "Rail", "layer": 10, "points": [[0, 0.4, -20], [0, 0.4, 0]]},)");
  engine::GameObject* rider = scene.FindWithTag("Player");
  auto* sparks = engine::ParticleBurst::Named(scene, "Sparks");
  Spline* rail = scene.Find("Rail")->GetComponent<Spline>();
  SkController& sk = *rider->GetComponent<SkController>();
  SplineFollow& follower = *sk.SplineFollow.Get();
  ASSERT_TRUE(sparks && rail);
  const Vec3 contact{0, 0.4f, -16};
  sk.transform().SetPositionAndRotation(contact + Vec3{0, 0.05f, 0}, Quat::Identity());
  follower.OldRot = sk.transform().rotation();
  follower.ContactPoint = sk.transform().position();
  sk.IsGrinding = true;
  follower.StartFollow(rail, 4, true, 0, 0.2f, contact);
  ASSERT_TRUE(follower.follow);
  int checked = 0;
  Vec3 last = sparks->lastEmittedAt();
  for (int frame = 0; frame < 60 && follower.follow; ++frame) {
    Run(1);
    if (sparks->lastEmittedAt() == last) continue;  // none thrown in this frame
    last = sparks->lastEmittedAt();
    const Vec3 drawn = scene.physics().Drawn(rider->transform()).position;
    EXPECT_LT(Vec3::Distance(last, drawn - follower.offset), 1e-4f) << "frame " << frame;
    ++checked;
  }
  EXPECT_GT(checked, 30);
}

}  // namespace
