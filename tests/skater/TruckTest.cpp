// The trucks probe the ground under their anchors and tilt to their largest angle while the
// skater grinds; off a rail they rest straight.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "skater/SkController.h"
#include "skater/Skateboard.h"
#include "skater/Truck.h"

using namespace engine;

namespace {

struct TruckCase {
  const char* name;
  bool grinding;
  std::optional<float> groundA, groundB;  // depth of the ground below each anchor, none: no ground
  float startX;                           // the truck's Euler x before the first frame
  int frames;
  std::optional<float> tilt;  // expected angle a; none: truck and roll left alone
};

constexpr float kMaxAngle = 12;
constexpr float kStartRoll = 5;

struct TruckRun {
  Engine engine;
  Truck* truck = nullptr;
  Skateboard* board = nullptr;
  SkController* sk = nullptr;

  explicit TruckRun(const TruckCase& c) {
    engine.RegisterScene(1, "Truck", [&](Scene& s) {
      GameObject* skater = s.CreateObject("Skater");
      skater->tag = "Player";
      sk = skater->AddComponent<SkController>();
      sk->SetEnabled(false);  // only its grind flag is read
      sk->IsGrinding = c.grinding;
      GameObject* boardObject = s.CreateObject("Board", skater);
      board = boardObject->AddComponent<Skateboard>();
      board->SetEnabled(false);  // so only the truck writes the roll
      board->zRot = kStartRoll;
      GameObject* truckObject = s.CreateObject("Truck", boardObject);
      truckObject->transform().SetLocalRotation(Quat::Euler(c.startX, 0, 0));
      truck = truckObject->AddComponent<Truck>();
      truck->TruckMaxAngle = kMaxAngle;
      truck->TruckAdjust = 3;
      truck->TruckMinDist = 0.05f;
      truck->TruckMaxDist = 0.5f;
      truck->Skateboard.Reset(board);
      const float xs[2] = {-0.5f, 0.5f};
      const std::optional<float> depths[2] = {c.groundA, c.groundB};
      for (int i = 0; i < 2; ++i) {
        GameObject* anchor = s.CreateObject(i == 0 ? "AnchorA" : "AnchorB");
        anchor->transform().SetPosition({xs[i], 1, 0});
        truck->anchors[i].Reset(anchor);
        if (!depths[i]) continue;
        GameObject* ground = s.CreateObject("Ground");
        ground->transform().SetPosition({xs[i], 1 - *depths[i] - 0.05f, 0});
        ground->AddComponent<BoxCollider>(Vec3{0.3f, 0.1f, 0.3f});
      }
    });
    EXPECT_TRUE(engine.LoadSceneNow(1));
  }
};

TEST(Truck, StartFindsTheSkater) {
  TruckRun run({"", false, 0.1f, 0.1f, -90, 0, 0.0f});
  EXPECT_EQ(run.truck->controller.Get(), run.sk);
}

TEST(Truck, AnAnchorTheSceneLeftOutFindsNoGround) {
  // Ground under both anchors, but the second one is gone: it reads as a miss.
  TruckRun run({"", true, 0.2f, 0.2f, -94, 1, std::nullopt});
  run.truck->anchors[1].Reset(nullptr);
  run.engine.RunFrame(1 / 60.f);
  EXPECT_FLOAT_EQ(run.board->zRot, -kMaxAngle) << "as with only A hit";
  run.truck->anchors.resize(1);  // a list too short for the second anchor
  run.engine.RunFrame(1 / 60.f);
  EXPECT_FLOAT_EQ(run.board->zRot, -kMaxAngle);
}

TEST(Truck, TiltAndRollOverGroundCases) {
  const TruckCase cases[] = {
      {"off a rail with ground under both: straight", false, 0.2f, 0.1f, -94, 1, 0.0f},
      {"off a rail with ground under one: straight", false, std::nullopt, 0.1f, -94, 1, 0.0f},
      {"no ground under either: left alone", false, std::nullopt, std::nullopt, -94, 1, std::nullopt},
      {"no ground while grinding: left alone", true, std::nullopt, std::nullopt, -94, 1, std::nullopt},
      {"grinding, anchor B nearer its ground", true, 0.3f, 0.1f, -94, 1, -kMaxAngle},
      {"grinding, equal distances", true, 0.2f, 0.2f, -94, 1, kMaxAngle},
      {"grinding, both within the minimum distance", true, 0.06f, 0.06f, -94, 1, kMaxAngle},
      {"grinding, only A hit: a miss counts as distance 0", true, 0.2f, std::nullopt, -94, 1, -kMaxAngle},
      {"grinding, only B hit", true, std::nullopt, 0.2f, -94, 1, kMaxAngle},
      {"grinding stays on the bound frame after frame", true, 0.3f, 0.1f, -94, 5, -kMaxAngle},
      // From an unturned truck the steps cancel; from then on its own write reads back as 270.
      {"grinding from identity, first frame", true, 0.3f, 0.3f, 0, 1, 0.0f},
      {"grinding from identity, second frame", true, 0.3f, 0.3f, 0, 2, kMaxAngle},
  };
  for (const TruckCase& c : cases) {
    SCOPED_TRACE(c.name);
    TruckRun run(c);
    for (int i = 0; i < c.frames; ++i) run.engine.RunFrame(1 / 60.f);
    const Quat rot = run.truck->transform().localRotation();
    if (!c.tilt) {
      EXPECT_LT(Quat::Angle(rot, Quat::Euler(c.startX, 0, 0)), 1e-3f);
      EXPECT_EQ(run.board->zRot, kStartRoll);
      continue;
    }
    const float a = *c.tilt;
    EXPECT_FLOAT_EQ(run.board->zRot, a);
    EXPECT_LT(Quat::Angle(rot, Quat::Euler(-90 - a, 0, 0)), 1e-3f);
    // What the next frame will read back: beyond the bound whatever the sign of the tilt.
    EXPECT_NEAR(run.truck->transform().localEulerAngles().x, 270 + std::fabs(a), 1e-3f);
  }
}

}  // namespace
