#include "replay/FreeCam.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {

// Dead below 0.01, four times the input up to 0.25, then full speed in the stick's direction.
float StickInput(float component, float length) {
  if (length > 0.25f) return component / length;
  if (length < 0.01f) return 0;
  return component * 4;
}

// Device sticks read up to 1 per axis; together with the on-screen stick they stay a unit vector at most.
Vec2 ClampLength(Vec2 v) {
  float length = v.Length();
  return length > 1 ? v / length : v;
}

}  // namespace

void FreeCam::Start() { cam.Reset(gameObject()->GetComponent<engine::Camera>()); }

void FreeCam::Update() {
  Aiming();
  Movement();
}

Vec2 FreeCam::StickVector() const {
  const engine::Input& input = engine().input();
  Vec2 v{input.GetAxis("L_Hor"), input.GetAxis("L_Ver")};
  if (left) v = v + left->value;
  return ClampLength(v);
}

Vec2 FreeCam::TurnInput() const {
  const engine::Input& input = engine().input();
  Vec2 d{input.GetAxis("R_Hor"), input.GetAxis("R_Ver")};
  if (right) d = d + right->delta;
  return d;
}

bool FreeCam::Raising() const {
  const engine::Input& input = engine().input();
  return (up && up->pressed) || input.GetButton("TurnRight") || input.GetAxis("RTrigger") > 0.5f;
}

bool FreeCam::Lowering() const {
  const engine::Input& input = engine().input();
  return (down && down->pressed) || input.GetButton("TurnLeft") || input.GetAxis("LTrigger") > 0.5f;
}

void FreeCam::Aiming() {
  // Only the drag's direction counts: a short and a long drag turn by the same angle.
  const Vec2 d = TurnInput().Normalized();
  const float fov = cam ? cam->fieldOfView : 68.0f;
  const float k = turnSpeed * (fov / 68.0f);
  rotX = engine::mathf::Clamp(rotX + d.y * k, minTurnAngle, maxTurnAngle);
  transform().SetEulerAngles({-rotX, transform().eulerAngles().y + d.x * k, 0});
}

void FreeCam::Movement() {
  const Vec2 v = StickVector();
  const float m = v.Length();
  const float a = StickInput(v.x, m);
  const float b = StickInput(v.y, m);
  const float c = Raising() ? 1.0f : (Lowering() ? -1.0f : 0.0f);
  const Quat heading = Quat::Euler(0, transform().eulerAngles().y, 0);
  const Vec3 sideways = heading * Vec3(1, 0, 0);
  const Vec3 forward = heading * Vec3(0, 0, 1);
  const Vec3 move = (Vec3::Up() * c + sideways * a + forward * b) * moveSpeed * engine().time().deltaTime;
  transform().SetPosition(transform().position() + move);
}
