#pragma once
// Carries the skater along a rail path. While a grind is under way the follower owns the
// skater's body: every frame it places the body on the path at constant speed, segment by
// segment, with the body's motion zeroed. At the path's first or last point, on a pop or on a
// respawn the grind ends and the body is launched along the last segment and upwards.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/graphics/ParticleBurst.h"
#include "engine/physics/RigidBody.h"

class SkController;
class Spline;

class SplineFollow : public engine::Behaviour {
 public:
  float lastGrindTime = 0;  // game clock when the last grind ended
  float grindDelay = 0.5f;  // least time between the end of one grind and the start of the next
  engine::Ref<Spline> spline;
  engine::Ref<engine::ParticleBurst> sparks_;  // the park's, found at the first grind on metal
  float sparksOwed_ = 0;                       // a share of a spark carried to the next frame
  bool Forward = true;                         // travel in the ascending order of the path's points
  float Speed = 1;                             // metres per second along the path
  bool follow = false;                         // a grind is under way
  float duration = 0;                          // seconds to travel the current segment
  int currentPoint = 0;
  float timeStarted = 0;  // game clock at which travel along the current segment began
  int nextPoint = 1;      // +1 forward, -1 backward
  engine::Vec3 offset{};  // body position minus path point, held for the whole grind
  // How high above the body's origin (the wheels' bottom) the board rests on a path: the
  // trucks' hangers for a grind along it, the deck's underside for a slide across it.
  float TruckSeat = 0.014f;
  float DeckSeat = 0.08f;
  engine::Vec3 ContactPoint{};
  engine::Quat OldRot{};
  engine::Ref<engine::RigidBody> rb;
  engine::Ref<SkController> sc;

  // Travel speed on the slow rails is this much lower; the exit push is clamped to this range.
  static constexpr float kSlowRailDivisor = 6;
  static constexpr float kMinExitSpeed = 1, kMaxExitSpeed = 7;
  static constexpr float kArrivalDistance = 0.1f;
  // How many sparks a second a grind at this speed (m/s) throws.
  static float SparksPerSecond(float speed) { return 110 * engine::mathf::Clamp(speed / 4, 0.4f, 2.0f); }

  void Start() override;
  void Update() override;
  // The skater is away while the replay editor is open; a grind under way resumes where it was.
  void OnHierarchyActiveChanged() override;

  // Starts a grind on `sp` at `percent` of the segment starting at point `cp`; `offset` carries
  // the world contact point. A start too soon after the last grind is refused by clearing the
  // skater's grind flag.
  void StartFollow(Spline* sp, float speed, bool forward, int cp, float percent, engine::Vec3 offset);
  // Steel trucks on a metal rail throw sparks back along it: some each frame, more the faster.
  void ThrowSparks(engine::Vec3 at, engine::Vec3 travel);
  // A board heading this way meets a path running `along` across it: it slides on its deck
  // instead of grinding on its trucks (both directions level).
  static bool MeetsAcross(engine::Vec3 heading, engine::Vec3 along);
  bool sliding() const { return sliding_; }
  void CalculateDuration(int p);
  // Ends the grind and launches the skater; nothing happens when no grind is under way.
  void StopFollow();

  // A path's sweep found the skater nowhere on it this frame.
  void RailClear(const Spline* path);

  float LastGrindTime() const;
  bool hasNextPoint() const;
  engine::Vec3 Lerp(engine::Vec3 start, engine::Vec3 end, float timeStartedLerping, float lerpTime) const;

 private:
  float Now() const;
  // Heading of the current segment in the direction of travel, degrees about the up axis.
  float SegmentYaw() const;
  // The body's place relative to its path point on the current segment: along and across the
  // path as the contact found it, at the height that seats the trucks (or, sliding across the
  // path, the deck) on the path's surface. The height is worked out again on every segment, so
  // the board stays on a rail that bends down a stair set.
  engine::Vec3 SeatOffset() const;
  // Notes where the contact found the body (body minus contact point) and seats it.
  void TakeSeat(engine::Vec3 touched);
  engine::Vec3 Segment() const;
  // Turns the skater about the up axis so he meets the current segment at his entry angle.
  void FaceAlongSegment();

  float headingToRail = 0;       // the skater's heading minus the rail's at the grind's start
  engine::Vec3 seatBeside_{};    // where the contact found the body, along and across the path
  bool sliding_ = false;         // the board meets the path across it
  engine::Ref<Spline> lastRail;  // the path of the last grind
  bool lastRailLeft = true;      // the skater has been clear of that path since
  float awaySince_ = -1;         // game clock when the skater's object went inactive, -1 while present
};
