// Wheels take their size from the settings and spin with the horizontal distance travelled.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "profile/Settings.h"
#include "skater/Wheel.h"

using namespace engine;

namespace {

struct WheelScene : testing::Test {
  Engine engine;
  Wheel* wheel = nullptr;
  // Read when the fixture is built, before Load overwrites the static setting, so TearDown can put
  // it back for later tests.
  float savedSize = Settings::WheelSize;

  // The size is set before the scene loads, so the wheel already finds it when it starts. A test
  // may call this repeatedly; `wheel` then points at the newest one.
  void Load(float wheelSize, Vec3 startScale = Vec3::One()) {
    Settings::WheelSize = wheelSize;
    engine.RegisterScene(1, "Wheel", [&](Scene& s) {
      GameObject* o = s.CreateObject("Wheel");
      o->transform().SetPosition({1, 0.05f, 2});
      o->transform().SetLocalScale(startScale);
      wheel = o->AddComponent<Wheel>();
    });
    // A failed ASSERT returns from Load only, so the calling test would still run on.
    ASSERT_TRUE(engine.LoadSceneNow(1));
  }
  void TearDown() override { Settings::WheelSize = savedSize; }
  // Exactly one physics step.
  void Step() { engine.RunFrame(engine.time().fixedDeltaTime); }
};

TEST_F(WheelScene, StartScalesByWheelSizeOnceAndRemembersThePosition) {
  struct Case {
    float wheelSize;
    Vec3 startScale, scale;
  };
  // A non-uniform wheel keeps its proportions.
  for (Case c : {Case{1.2f, {1, 1, 1}, {1.2f, 1.2f, 1.2f}}, Case{0.5f, {2, 1, 4}, {1, 0.5f, 2}}}) {
    SCOPED_TRACE(testing::Message() << "wheel size " << c.wheelSize);
    Load(c.wheelSize, c.startScale);
    EXPECT_EQ(wheel->transform().localScale(), c.scale);
    EXPECT_EQ(wheel->oldPos, (Vec3{1, 0.05f, 2}));
    // Differs from both cases' sizes, so scaling again during the step would show.
    Settings::WheelSize = 2;  // a running level keeps its wheels
    Step();
    EXPECT_EQ(wheel->transform().localScale(), c.scale);
  }
}

TEST_F(WheelScene, SpinFollowsHorizontalTravelOnly) {
  Load(1);
  struct Move {
    const char* name;
    Vec3 delta;
    float turn;  // degrees about the wheel's y axis
  };
  // At size 1, 0.1 of travel turns 30 degrees; the diagonal's length is also sqrt(0.06² + 0.08²) =
  // 0.1.
  const Move moves[] = {
      {"forward", {0, 0, 0.1f}, 30},       {"backward spins the same way", {0, 0, -0.1f}, 30},
      {"diagonal", {0.06f, 0, 0.08f}, 30}, {"straight up", {0, 0.5f, 0}, 0},
      {"standing still", {0, 0, 0}, 0},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    // Spin adds up, so each move starts from no turn.
    wheel->transform().SetLocalRotation(Quat::Identity());
    Step();  // settles oldPos
    const Vec3 from = wheel->transform().position();
    wheel->transform().SetPosition(from + m.delta);
    Step();
    // DeltaAngle wraps, so a reading of 359.9999 counts as nearly 0.
    EXPECT_NEAR(mathf::DeltaAngle(0, wheel->transform().localEulerAngles().y), m.turn, 1e-3f);
    // Comparing whole rotations also catches tilt about x or z.
    EXPECT_LT(Quat::Angle(wheel->transform().localRotation(), Quat::Euler(0, m.turn, 0)), 1e-2f);
    EXPECT_EQ(wheel->oldPos, from + m.delta);
  }
}

}  // namespace
