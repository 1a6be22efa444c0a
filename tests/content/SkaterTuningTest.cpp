// One set of tunings: a skater put together by hand (as the test rigs do) starts with the
// game's values, and the park's skater takes every value of the tuning it is built with.
#include <gtest/gtest.h>

#include <string>

#include "content/ParkFile.h"
#include "content/ParkScene.h"
#include "content/SkaterBuilder.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/RigidBody.h"
#include "profile/ProfileTestSupport.h"
#include "skater/IKFootPlacement.h"
#include "skater/SkController.h"
#include "skater/Skateboard.h"
#include "skater/SkaterTuning.h"
#include "skater/Truck.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Checks that tuning values reach the behaviours that use them, once on a rig put together by hand
// and once on a skater built by BuildParkScene. Each test gathers pointers to the four behaviours
// here and passes them to ExpectTuning, which compares them with the wanted tuning. The pointers
// are borrowed from the loaded scene, so the engine has to stay alive while they are read. Mass
// belongs to the rigid body and is checked separately in the park test.
struct Tuned {
  SkController* controller = nullptr;
  Skateboard* board = nullptr;
  Truck* truck = nullptr;
  IKFootPlacement* feet = nullptr;
};

// Every value the tuning gives the skater's behaviours, as they hold it.
void ExpectTuning(const Tuned& t, const SkaterTuning& want, const std::string& who) {
  SCOPED_TRACE(who);
  // Exact comparison of floats is right here, because the values are meant to be copied and not
  // recalculated.
  EXPECT_EQ(t.controller->PushForce, want.PushForce);
  EXPECT_EQ(t.controller->TurnSpeed, want.TurnSpeed);
  EXPECT_EQ(t.controller->RotateSpeed, want.RotateSpeed);
  EXPECT_EQ(t.controller->AngleDirChangeLimit, want.AngleDirChangeLimit);
  EXPECT_EQ(t.controller->PopOut, want.PopOut);
  EXPECT_EQ(t.controller->CameraSmoothFollow, want.CameraSmoothFollow);
  // Of the offsets only y is compared, and y is also the only part the park test moves.
  EXPECT_EQ(t.controller->CameraOffset.y, want.CameraOffset.y);
  EXPECT_EQ(t.board->TrickDuration, want.TrickDuration);
  EXPECT_EQ(t.board->BoneAngle, want.BoneAngle);
  EXPECT_EQ(t.board->MaxFeetRotation, want.MaxFeetRotation);
  EXPECT_EQ(t.feet->FrontFootMaxOffset.y, want.FrontFootMaxOffset.y);
  EXPECT_EQ(t.feet->BackFootMaxOffset.y, want.BackFootMaxOffset.y);
  EXPECT_EQ(t.truck->TruckMaxAngle, want.TruckMaxAngle);
  EXPECT_EQ(t.truck->TruckAdjust, want.TruckAdjust);
  EXPECT_EQ(t.truck->TruckMinDist, want.TruckMinDist);
  EXPECT_EQ(t.truck->TruckMaxDist, want.TruckMaxDist);
}

class SkaterTuningTest : public profiletest::DataFolderTest {};

TEST_F(SkaterTuningTest, AHandMadeSkaterStartsWithTheGameTuning) {
  engine::Engine engine;
  Tuned t;
  // The builder runs inside LoadSceneNow, so the pointers in t are null until that call has
  // returned.
  engine.RegisterScene(1, "Rig", [&t](engine::Scene& s) {
    engine::GameObject* skater = s.CreateObject("Skater");
    t.controller = skater->AddComponent<SkController>();
    t.board = s.CreateObject("Board", skater)->AddComponent<Skateboard>();
    t.truck = s.CreateObject("Truck", skater)->AddComponent<Truck>();
    t.feet = s.CreateObject("Character", skater)->AddComponent<IKFootPlacement>();
  });
  ASSERT_TRUE(engine.LoadSceneNow(1));
  ExpectTuning(t, kGameTuning, "by hand");
}

TEST_F(SkaterTuningTest, TheParkSkaterTakesEveryValueOfItsTuning) {
  // A value that is not passed on keeps the game's number and fails: a forgotten PushForce would
  // be 1 too low. A new tuning field needs a shift here and a line in ExpectTuning, or nothing
  // checks it.
  SkaterTuning odd = kGameTuning;  // every value moved off the game's
  odd.PushForce += 1, odd.TurnSpeed += 1, odd.RotateSpeed += 1, odd.AngleDirChangeLimit += 1, odd.PopOut += 1;
  odd.CameraSmoothFollow += 0.01f, odd.CameraOffset.y += 0.1f;
  odd.TrickDuration += 0.1f, odd.BoneAngle += 1, odd.MaxFeetRotation += 1;
  odd.FrontFootMaxOffset.y += 0.01f, odd.BackFootMaxOffset.y += 0.01f;
  odd.TruckMaxAngle += 1, odd.TruckAdjust += 1, odd.TruckMinDist += 0.01f, odd.TruckMaxDist += 0.1f;
  odd.Mass += 5;

  ParkFile park;
  std::string error;
  ASSERT_TRUE(ParkFile::Parse(R"({"name": "Flat", "elements": [
      {"kind": "ground", "name": "Ground", "size": [20, 20]},
      {"kind": "spawn", "position": [0, 0.05, 0], "yaw": 0}]})",
                              "flat.json", park, error))
      << error;
  engine::Engine engine;
  // Park and tuning are captured by reference; both are locals that outlive the load below.
  engine.RegisterScene(1, "Flat", [&](engine::Scene& s) { BuildParkScene(s, park, odd); });
  ASSERT_TRUE(engine.LoadSceneNow(1));
  engine::Scene& scene = *engine.activeScene();
  engine::GameObject* skater = scene.Find("Skater");
  ASSERT_NE(skater, nullptr);
  // The skater has two trucks, so the check runs once for each; the other three behaviours are the
  // same in both passes.
  for (const char* truck : {"FrontTruck", "BackTruck"}) {
    // The values are filled in by position and must follow the order of Tuned's fields.
    Tuned t{skater->GetComponent<SkController>(), skater->GetComponentInChildren<Skateboard>(),
            scene.Find(truck)->GetComponent<Truck>(), skater->GetComponentInChildren<IKFootPlacement>()};
    ExpectTuning(t, odd, truck);
  }
  EXPECT_EQ(skater->GetComponent<engine::RigidBody>()->mass(), odd.Mass);
}

}  // namespace
