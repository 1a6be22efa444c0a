#pragma once
// A wheel of the board: sized by the settings when the level starts, and spun every physics
// step by the horizontal distance it travelled.
#include "engine/Component.h"
#include "engine/Math.h"

class Wheel : public engine::Behaviour {
 public:
  engine::Vec3 oldPos{};  // world position at the end of the last physics step

  void Start() override;
  void FixedUpdate() override;
};
