#include "skater/Wheel.h"

#include "engine/Transform.h"
#include "profile/Settings.h"

using engine::Vec3;

void Wheel::Start() {
  oldPos = transform().position();
  transform().SetLocalScale(transform().localScale() * Settings::WheelSize);
}

void Wheel::FixedUpdate() {
  const Vec3 p = transform().position();
  const float d = Vec3{p.x - oldPos.x, 0, p.z - oldPos.z}.Length();
  // The same sense of spin whichever way the board rolls.
  const Vec3 e = transform().localEulerAngles();
  transform().SetLocalEulerAngles({e.x, e.y + d * 300, e.z});
  oldPos = p;
}
