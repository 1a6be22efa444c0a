#pragma once
// One of the board's two trucks. Every frame it probes the ground below its two anchors; while
// the skater grinds it tilts to its largest angle and hands the same angle to the board as its
// roll, otherwise it rests straight.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/physics/PhysicsWorld.h"
#include "content/TickOrder.h"
#include "skater/SkaterTuning.h"

class Skateboard;
class SkController;

class Truck : public engine::Behaviour {
 public:
  // The two probe points; the scene fills both entries.
  std::vector<engine::Ref<engine::GameObject>> anchors = std::vector<engine::Ref<engine::GameObject>>(2);
  // Everything the casts see except the skater's own colliders.
  uint32_t LayerMask = engine::kDefaultRaycastLayers & ~engine::LayerBit(11);
  // The tuning starts at the game's (skater/SkaterTuning.h); the scene sets it again.
  float TruckMaxAngle = kGameTuning.TruckMaxAngle;  // degrees, the largest tilt
  float TruckAdjust = kGameTuning.TruckAdjust;  // degrees of tilt step of a probe whose ground lies beyond TruckMinDist
  float TruckMinDist = kGameTuning.TruckMinDist;  // m, ground this near an anchor adds no step
  float TruckMaxDist = kGameTuning.TruckMaxDist;  // m, the probes' length
  engine::Ref<::Skateboard> Skateboard;           // receives the roll
  engine::Ref<SkController> controller;           // the skater, found at start

  void Start() override;
  void Update() override;
  // After the skater, the rails and the grind follower have had their frame.
  int ExecutionOrder() const override { return tick_order::kTrucks; }

 private:
  engine::RaycastHit Probe(int anchor) const;
};
