#pragma once
// The skater's tuning: the one place its values are written. The behaviours' fields start at
// these values (so a skater put together by hand in a test rides as the game's does), and the
// skater builder sets them again from the SkaterTuning it is given. docs/tuning.md says why
// each value is what it is. The physics step is 0.02 s; "per step" means per physics step.
#include "engine/Math.h"

struct SkaterTuning {
  // SkController
  float PushForce = 190;                  // N, applied once per step while pushing
  float TurnSpeed = 2.2f;                 // degrees per step, on the ground
  float RotateSpeed = 5;                  // degrees per step, in the air
  float AngleDirChangeLimit = 35;         // degrees of tolerance of the fakie test
  float PopOut = 120;                     // m/s^2 upwards over one step when leaving a rail
  engine::Vec3 CameraOffset{0, 1.1f, 0};  // m, the camera rig's pivot above the skater, world axes
  float CameraSmoothFollow = 0.08f;       // share of the way the rig turns to the heading each frame (0..1)
  // Skateboard
  float TrickDuration = 0.5f;  // s a board trick runs before the stick pose takes over again
  float BoneAngle = 20;        // degrees of board pitch (and character roll) at full stick
  int MaxFeetRotation = 30;    // degrees of board yaw at full sideways stick
  // IKFootPlacement: m of foot travel per unit of stick, x across the board, y along it
  engine::Vec2 FrontFootMaxOffset{0.05f, 0.08f};
  engine::Vec2 BackFootMaxOffset{0.05f, 0.1f};
  // Truck
  float TruckMaxAngle = 12;    // degrees, the largest tilt
  float TruckAdjust = 3;       // degrees of tilt step per probe that finds its ground far off
  float TruckMinDist = 0.05f;  // m, ground this near an anchor counts as under the wheel
  float TruckMaxDist = 0.5f;   // m, the probes' length
  // The body
  float Mass = 60;          // kg, rider and board
  float Drag = 0.03f;       // per s
  float AngularDrag = 2;    // per s
  float WheelFriction = 0;  // 0..1, averaged with the ground's: the park surfaces give the rolling resistance
  // The gameplay camera below its rig: behind and above the skater, looking a little down.
  engine::Vec3 CameraLocalPosition{0, 0.75f, -3.4f};  // m in the rig's axes
  float CameraPitch = 11;                             // degrees down
};

// The game's skater.
inline constexpr SkaterTuning kGameTuning{};
