#pragma once
// Keeps the skater's camera out of the park's geometry: when a ramp or a wall stands between
// the camera rig's pivot and the camera's place (riding fakie down a quarter pipe turns the rig
// so the camera would sit inside the pipe), the camera moves in along that line to just in
// front of the surface, and eases back out once the view is clear. It sits on the camera,
// whose parent object is the rig.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/physics/PhysicsWorld.h"

class CameraClearance : public engine::Behaviour {
 public:
  // Where the camera sits below its rig with nothing in the way; its local position at Start
  // when left at zero.
  engine::Vec3 restLocalPosition{};
  float radius = 0.25f;            // room kept between the camera and a surface, metres
  float easeOutPerSecond = 3;      // how fast the camera goes back out, in whole distances a second
  uint32_t blockingLayers = engine::kDefaultRaycastLayers;

  void Start() override;
  void LateUpdate() override;
  // How much of the rest distance the camera stands at now (1: all of it).
  float clearFraction() const { return fraction_; }

 private:
  float fraction_ = 1;
};
