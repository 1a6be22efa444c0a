// The free camera: turning by the drag's direction scaled by the field of view, the pitch
// limits, and level travel with the stick's dead zone and linear range.
#include <gtest/gtest.h>

#include "ReplayEditorRig.h"
#include "VecExpect.h"

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {

struct FreeCamera : ReplayEditorRig {
  void SetUp() override {
    ReplayEditorRig::SetUp();
    gui->SetActive(true);
    freeCamObject->SetActive(true);
    engine.RunFrame(0);  // starts the free camera
    // The pose is set after the starting frame, so each test begins level at a height of 2
    // whatever that frame did.
    freeCamObject->transform().SetPositionAndRotation({0, 2, 0}, Quat::Identity());
  }
  // Calls Update directly with a chosen time step; no engine frame runs, so nothing else moves the
  // camera.
  void Tick(float dt = 0.5f) {
    engine.time().deltaTime = dt;
    freeCam->Update();
  }
  float Yaw() const { return freeCamObject->transform().eulerAngles().y; }
};

TEST_F(FreeCamera, WithoutInputItStandsStillButDropsAnotherPartsPitchAndRoll) {
  freeCamObject->transform().SetPositionAndRotation({1, 2, 3}, Quat::Euler(25, 40, 10));
  Tick();
  ExpectNear(freeCamObject->transform().position(), Vec3(1, 2, 3), 1e-6f);
  ExpectSameRotation(freeCamObject->transform().rotation(), Quat::Euler(0, 40, 0), 1e-5f);
}

TEST_F(FreeCamera, ADragTurnsByItsDirectionOnlyScaledByTheFieldOfView) {
  // Half a unit and 300 units must both turn 4 degrees in a tick, as only the direction counts.
  for (Vec2 d : {Vec2{0.5f, 0}, Vec2{300, 0}}) {
    const float before = Yaw();
    drag->delta = d;
    Tick();
    EXPECT_NEAR(Yaw() - before, 4, 1e-3f) << d.x;
  }
  freeCamera->fieldOfView = 120;
  const float before = Yaw();
  Tick();
  // The drag of 300 is still set. The turn grows with the field of view over 68: 4 × 120 / 68 is
  // about 7.06 degrees.
  EXPECT_NEAR(Yaw() - before, 120.0f / 68 * 4, 1e-3f);
}

TEST_F(FreeCamera, PitchStopsAtItsLimits) {
  drag->delta = {0, 10};
  for (int i = 0; i < 40; ++i) Tick();
  EXPECT_EQ(freeCam->RotX(), 90);
  drag->delta = {0, -10};
  // Twice as many ticks as before, because the pitch now has 180 degrees to cross instead of 90.
  for (int i = 0; i < 80; ++i) Tick();
  EXPECT_EQ(freeCam->RotX(), -90);
}

TEST_F(FreeCamera, TheStickHasADeadZoneALinearRangeAndFullSpeedBeyondIt) {
  // Between the dead zone and 0.25 the speed is the push divided by 0.25: a push of 0.1 gives 0.4
  // of full speed, so 0.4 m in the tick.
  const std::pair<float, float> cases[] = {{0.005f, 0}, {0.1f, 0.4f}, {0.25f, 1}, {0.5f, 1}, {1, 1}};
  for (auto [push, fraction] : cases) {
    freeCamObject->transform().SetPosition({0, 2, 0});
    stick->value = {0, push};
    Tick(0.5f);  // moveSpeed 2 m/s for 0.5 s: 1 m at full speed
    ExpectNear(freeCamObject->transform().position(), Vec3(0, 2, fraction), 1e-5f);
  }
}

TEST_F(FreeCamera, TravelStaysLevelWhateverThePitchAndFollowsTheYaw) {
  freeCamObject->transform().SetEulerAngles({0, 90, 0});
  drag->delta = {0, -1};
  for (int i = 0; i < 30; ++i) Tick();  // looking straight down
  // The drag is cleared so that the last tick only travels. With a yaw of 90 degrees, forward is
  // +x, and the height must stay at 2 although the camera looks down.
  drag->delta = {};
  stick->value = {0, 1};
  freeCamObject->transform().SetPosition({0, 2, 0});
  Tick();
  ExpectNear(freeCamObject->transform().position(), Vec3(1, 2, 0), 1e-4f);
}

TEST_F(FreeCamera, TheUpButtonWinsOverTheDownButton) {
  up->pressed = down->pressed = true;
  Tick();
  ExpectNear(freeCamObject->transform().position(), Vec3(0, 3, 0), 1e-5f);
  // The down button is still held, so releasing up brings the camera back from 3 to 2.
  up->pressed = false;
  Tick();
  ExpectNear(freeCamObject->transform().position(), Vec3(0, 2, 0), 1e-5f);
}

TEST_F(FreeCamera, KeyboardAndGamepadFlyItToo) {
  engine.input().SetAxis("gamepad", "L_Ver", 1);
  engine.input().SetAxis("gamepad", "RTrigger", 1);
  engine.input().SetAxis("gamepad", "R_Hor", 0.3f);
  Tick();
  // The stick turns the camera by 4 degrees before it moves in the same tick, so the metre forward
  // splits into sin 4° = 0.0698 in x and cos 4° = 0.9976 in z. The trigger adds the metre of
  // height.
  ExpectNear(freeCamObject->transform().position(), Vec3(0.0697565f, 3, 0.9975641f), 1e-4f);
  EXPECT_NEAR(Yaw(), 4, 1e-3f);
}

}  // namespace
