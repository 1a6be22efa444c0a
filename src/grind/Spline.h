#pragma once
// A grindable rail or ledge: a polyline through the positions of its child objects. Every
// frame it sweeps a thin sphere along each segment and hands the skater it touches to the
// skater controller, which decides whether and which way to grind. The path itself keeps no
// grind state; the layer of its object picks the grind sound and speed.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"

class SkController;

class Spline : public engine::Behaviour {
 public:
  // World positions of the children, copied once at start: moving a child later has no effect.
  std::vector<engine::Vec3> points;
  std::vector<engine::Ref<engine::GameObject>> transforms;
  engine::Ref<SkController> player;

  // Radius of the swept sphere and the layer of the skater's colliders.
  static constexpr float kSweepRadius = 0.01f;
  // A path runs this far above the surface the board slides on, so its sweep never touches the
  // rail's or the ledge's own collider (which would hide the skater).
  static constexpr float kPathClearance = 0.02f;
  static constexpr int kSkaterLayer = 11;

  void Start() override;
  void Update() override;
};
