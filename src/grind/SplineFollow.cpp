#include "grind/SplineFollow.h"

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioSource.h"
#include "grind/Spline.h"
#include "skater/SkController.h"

using engine::Vec3;
namespace mathf = engine::mathf;

float SplineFollow::Now() const { return engine().time().Now(); }

void SplineFollow::Start() {
  rb.Reset(gameObject()->GetComponent<engine::RigidBody>());
  sc.Reset(gameObject()->GetComponent<SkController>());
  if (!rb || !sc)
    engine::Log::Error("SplineFollow on '" + gameObject()->name +
                       "' needs a RigidBody and an SkController on its object");
}

void SplineFollow::StartFollow(Spline* sp, float speed, bool forward, int cp, float percent, Vec3 contact) {
  SkController* skater = sc.Get();
  engine::RigidBody* body = rb.Get();
  if (!skater) return;
  if (!body) {
    skater->IsGrinding = false;  // nothing to carry along the path
    return;
  }
  const float now = Now();
  if (now < lastGrindTime + grindDelay) {
    skater->IsGrinding = false;
    return;
  }
  // The rail just left must be left behind before it can carry the skater again: a hop off a
  // ledge that lands back on it would otherwise start the same grind over and over.
  if (sp && sp == lastRail.Get() && !lastRailLeft) {
    skater->IsGrinding = false;
    return;
  }
  // A path that cannot carry this segment would leave the skater stuck with the grind flag set.
  const int step = forward ? 1 : -1;
  const int count = sp ? static_cast<int>(sp->points.size()) : 0;
  if (cp < 0 || cp >= count || cp + step < 0 || cp + step >= count) {
    engine::Log::Warning("Grind refused: point " + std::to_string(cp) + " has no segment on the path");
    skater->IsGrinding = false;
    return;
  }

  body->SetKinematic(false);
  spline.Reset(sp);
  Speed = mathf::Clamp(speed, 1.0f, skater->MaxSpeed);
  transform().SetRotation(OldRot);

  // The layer alone sets the speed, whatever the path is made of.
  if (sp->gameObject()->layer() == Spline::kSlowRailLayer) Speed /= kSlowRailDivisor;

  Forward = forward;
  currentPoint = cp;
  nextPoint = step;
  CalculateDuration(cp);
  TakeSeat(ContactPoint - contact);
  // Grinds and slides sound like what the path is made of; the trucks clank onto metal.
  if (sp->SoundsWhenGround()) {
    const Surface surface = sp->GrindSurface();
    if (surface == Surface::Metal && !sliding_) skater->PlayRandomClip(skater->grind_rail_land);
    skater->SetRandomClip(skater->GrindLoop(surface, sliding_));
    if (skater->audioSource) skater->audioSource->Play();
  }
  follow = true;
  timeStarted = now - duration * percent;
  // The skater keeps the angle he came in at to the rail, segment after segment.
  headingToRail = OldRot.EulerAngles().y - SegmentYaw();
}

bool SplineFollow::MeetsAcross(Vec3 heading, Vec3 along) {
  const Vec3 levelHeading = Vec3{heading.x, 0, heading.z}.Normalized();
  const Vec3 levelAlong = Vec3{along.x, 0, along.z}.Normalized();
  return std::fabs(Vec3::Dot(levelHeading, levelAlong)) < std::sqrt(0.5f);
}

Vec3 SplineFollow::Segment() const {
  const Spline* path = spline.Get();
  const int target = currentPoint + nextPoint;
  if (!path || currentPoint < 0 || target < 0 || currentPoint >= static_cast<int>(path->points.size()) ||
      target >= static_cast<int>(path->points.size()))
    return Vec3::Zero();
  return path->points[target] - path->points[currentPoint];
}

void SplineFollow::TakeSeat(Vec3 touched) {
  const Vec3 along = Segment().Normalized();
  const Vec3 across = Vec3::Cross(Vec3::Up(), along).Normalized();
  sliding_ = MeetsAcross(transform().forward(), along);
  // Along and across the first segment the body keeps its place for the whole grind, so it
  // runs beside the path without a jump at a bend; only its height is set again per segment.
  seatBeside_ = along * Vec3::Dot(touched, along) + across * Vec3::Dot(touched, across);
  offset = SeatOffset();
}

Vec3 SplineFollow::SeatOffset() const {
  // The path's height where the body is: its point's height plus the current segment's rise
  // over the body's level distance from that point.
  const Vec3 d = Segment();
  const float run = std::sqrt(d.x * d.x + d.z * d.z);
  const float level = Vec3::Dot(Vec3{seatBeside_.x, 0, seatBeside_.z}, Vec3{d.x, 0, d.z}) / (run > 0 ? run : 1);
  const float pathRise = run > 0 ? level * d.y / run : 0;
  const float seat = Spline::kPathClearance + (sliding_ ? DeckSeat : TruckSeat);
  return Vec3{seatBeside_.x, pathRise - seat, seatBeside_.z};
}

float SplineFollow::SegmentYaw() const {
  const Vec3 d = Segment();
  if (d.x == 0 && d.z == 0) return 0;
  return std::atan2(d.x, d.z) * engine::kRad2Deg;
}

void SplineFollow::FaceAlongSegment() {
  const float yaw = SegmentYaw() + headingToRail;
  const float turn = yaw - transform().eulerAngles().y;
  transform().SetRotation(engine::Quat::Euler(0, turn, 0) * transform().rotation());
}

void SplineFollow::OnHierarchyActiveChanged() {
  if (!gameObject()->activeInHierarchy()) {
    if (awaySince_ < 0) awaySince_ = Now();
    return;
  }
  if (awaySince_ < 0) return;
  // The segment's clock ran on while nobody moved the body: shift it by the time away.
  if (follow) timeStarted += Now() - awaySince_;
  awaySince_ = -1;
}

void SplineFollow::CalculateDuration(int p) {
  engine::Log::Warning("NextPoint: " + std::to_string(p + nextPoint));
  Spline* path = spline.Get();
  const int count = path ? static_cast<int>(path->points.size()) : 0;
  const int q = p + nextPoint;
  if (p < 0 || p >= count || q < 0 || q >= count) {
    duration = 0;
    return;
  }
  duration = Vec3::Distance(path->points[p], path->points[q]) / Speed;
}

void SplineFollow::Update() {
  if (!follow) return;
  Spline* path = spline.Get();
  engine::RigidBody* body = rb.Get();
  if (!path || !body) {
    // The path (or the body) vanished mid-grind: end the grind rather than hang on to it.
    StopFollow();
    return;
  }
  body->SetVelocity(Vec3::Zero());
  body->SetAngularVelocity(Vec3::Zero());

  // Every point reached by now is passed, and the time left over carries into the next
  // segment, so the speed along the rail is the same however closely its points lie.
  const std::vector<Vec3>& pts = path->points;
  const int last = static_cast<int>(pts.size()) - 1;
  while (true) {
    const int target = currentPoint + nextPoint;
    const Vec3 a = pts[currentPoint] + offset;
    const Vec3 b = pts[target] + offset;
    // A zero-length segment (two equal points) is crossed at once instead of dividing by zero.
    const float t = duration > 0 ? (Now() - timeStarted) / duration : 1.0f;
    transform().SetPosition(a + (b - a) * mathf::Clamp01(t));
    const bool pathEnds = target <= 0 || target >= last;
    const bool arrived =
        t >= 1 || (pathEnds && Vec3::Distance(transform().position() - offset, pts[target]) < kArrivalDistance);
    if (!arrived) break;
    if (pathEnds) {
      engine::Log::Warning("Stop Follow");
      StopFollow();
      return;
    }
    timeStarted += duration;  // the moment the point was reached
    currentPoint = target;
    CalculateDuration(currentPoint);
    offset = SeatOffset();
    FaceAlongSegment();
  }
  if (path->GrindSurface() == Surface::Metal)
    ThrowSparks(transform().position() - offset, pts[currentPoint + nextPoint] - pts[currentPoint]);
}

void SplineFollow::ThrowSparks(Vec3 at, Vec3 travel) {
  if (!sparks_) sparks_ = engine::ParticleBurst::Named(scene(), "Sparks");
  engine::ParticleBurst* sparks = sparks_.Get();
  if (!sparks) return;
  sparksOwed_ += engine().time().deltaTime * SparksPerSecond(Speed);
  const int count = static_cast<int>(sparksOwed_);
  if (count <= 0) return;
  sparksOwed_ -= float(count);
  const Vec3 back = travel.Length() > 1e-5f ? travel.Normalized() * -1.0f : Vec3::Zero();
  sparks->Emit(at, back + Vec3{0, 0.7f, 0}, count, back * (Speed * 0.3f));
}

void SplineFollow::StopFollow() {
  if (!follow) return;
  follow = false;
  lastGrindTime = Now();
  lastRail = spline;
  lastRailLeft = false;

  engine::RigidBody* body = rb.Get();
  if (body) {
    body->SetKinematic(false);
    body->SetDetectCollisions(true);
  }
  transform().SetRotation(engine::Quat::Euler(0, transform().eulerAngles().y, 0));

  if (body) {
    Vec3 dir = Vec3::Zero();
    if (Spline* path = spline.Get()) {
      const int count = static_cast<int>(path->points.size());
      const int target = currentPoint + nextPoint;
      if (currentPoint >= 0 && currentPoint < count && target >= 0 && target < count)
        dir = (path->points[target] - path->points[currentPoint]).Normalized();
    }
    const float push = mathf::Clamp(Speed, kMinExitSpeed, kMaxExitSpeed);
    body->AddForceAtPosition(dir * push, body->worldCenterOfMass(), engine::ForceMode::VelocityChange);
    const float popOut = sc ? sc->PopOut : 0.0f;
    body->AddForceAtPosition(transform().up() * popOut, body->worldCenterOfMass(), engine::ForceMode::Acceleration);
  }
  if (SkController* skater = sc.Get()) skater->IsGrinding = false;
}

void SplineFollow::RailClear(const Spline* path) {
  if (path && path == lastRail.Get()) lastRailLeft = true;
}

float SplineFollow::LastGrindTime() const { return Now() - lastGrindTime; }

bool SplineFollow::hasNextPoint() const {
  const int count = spline ? static_cast<int>(spline->points.size()) : 0;
  const int w = currentPoint + nextPoint;
  return w >= 1 && w < count - 1;
}

Vec3 SplineFollow::Lerp(Vec3 start, Vec3 end, float timeStartedLerping, float lerpTime) const {
  const float t = lerpTime > 0 ? mathf::Clamp01((Now() - timeStartedLerping) / lerpTime) : 1.0f;
  return start + (end - start) * t;
}
