#pragma once
// A grindable rail or ledge: a polyline through the positions of its child objects. Every
// frame it sweeps a thin sphere along each segment and hands the skater it touches to the
// skater controller, which decides whether and which way to grind. The path itself keeps no
// grind state; the layer of its object picks the grind speed, and what the path is made of the
// grind's sound and whether the trucks throw sparks.
#include <optional>
#include <vector>

#include "content/Surface.h"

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
  // What the path is made of when its park element says so (a rail, ledge or bench whose
  // material names a surface, a coping's metal pipe); unset, the path grinds by its layer.
  std::optional<Surface> surface;
  // What a grind on the path sounds like and whether it sparks (metal does): its own surface,
  // else its layer's: metal on layer 10, concrete on the others.
  Surface GrindSurface() const;
  // Whether a grind starting on the path gives the skater its grind sound: a path with a surface
  // of its own, or one on the metal rail or ledge layer (10, 9). The slow rails (12) and other
  // layers without one leave the skater's sound as it is.
  bool SoundsWhenGround() const;
  static constexpr int kLedgeLayer = 9;
  static constexpr int kMetalRailLayer = 10;
  static constexpr int kSlowRailLayer = 12;
  // The path nearest to a point among the scene's paths (with at least one segment), if one
  // lies within maxDistance; the distance is to its segments.
  static Spline* Nearest(const engine::Scene& scene, engine::Vec3 point, float maxDistance);
  // Where on the path the point lies nearest: the segment's first point and its direction.
  bool NearestSegment(engine::Vec3 point, int& first, engine::Vec3& along) const;

  // Radius of the swept sphere and the layer of the skater's colliders.
  static constexpr float kSweepRadius = 0.01f;
  // A path runs this far above the surface the board slides on, so its sweep never touches the
  // rail's or the ledge's own collider (which would hide the skater).
  static constexpr float kPathClearance = 0.02f;
  static constexpr int kSkaterLayer = 11;

  void Start() override;
  void Update() override;
};
