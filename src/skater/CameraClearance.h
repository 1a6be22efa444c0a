#pragma once
// Keeps the skater's camera out of the park's geometry and out of the rider. When a ramp or a
// wall stands between the camera rig's pivot and the camera's place (his back to a wall, or
// riding fakie down a quarter pipe, which turns the rig so the camera would sit inside the
// pipe), the camera rises over the pivot, looking down at the rider by as much as it rose,
// until the view is clear; only what rising cannot clear brings it in along its line, and never
// nearer than `minDistance`. It goes up or in at once and eases back once clear. It sits on the
// camera, whose parent object is the rig.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/physics/PhysicsWorld.h"

class CameraClearance : public engine::Behaviour {
 public:
  // Where the camera sits below its rig with nothing in the way; its local position (and
  // rotation) at Start when left at zero.
  engine::Vec3 restLocalPosition{};
  float radius = 0.25f;        // room kept between the camera and a surface, metres
  float easeOutPerSecond = 3;  // how fast the camera goes back out, in whole distances a second
  float minDistance = 1.6f;    // the camera never comes nearer the pivot (the rider's chest)
  float maxRise = 80;          // degrees the camera may rise over the pivot
  float lowerPerSecond = 60;   // degrees a second it comes back down once clear
  // With this above 0, a height counts as clear only when the camera also sees the point this
  // far below the pivot (the rider's board), not just his chest over the top of a wall.
  float lowestSeenBelowPivot = 0;
  uint32_t blockingLayers = engine::kDefaultRaycastLayers;

  void Start() override;
  void LateUpdate() override;
  // How much of the rest distance the camera stands at now (1: all of it).
  float clearFraction() const { return fraction_; }
  // Degrees the camera has risen over the pivot (0: at its rest height).
  float rise() const { return rise_; }

 private:
  // Where the camera stands risen by `rise` degrees, at its whole distance.
  engine::Vec3 PlaceAt(float rise) const;
  // The part of the way from the pivot to the camera risen by `rise` degrees that is clear.
  float ClearAt(float rise) const;
  // Whether the camera risen by `rise` degrees sees the lowest point it must see.
  bool SeesRiderAt(float rise) const;

  engine::Quat restLocalRotation_{};
  float fraction_ = 1;
  float rise_ = 0;
};
