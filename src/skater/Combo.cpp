#include "skater/Combo.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "grind/Spline.h"
#include "grind/SplineFollow.h"
#include "skater/SkController.h"
#include "skater/Truck.h"

using engine::Vec3;

namespace {
// A table trick whose pop did not lift the skater (the pop's lock-out) counts as landed once he
// has stayed on the ground this long after it.
constexpr float kPopWithoutAir = 0.3f;
}  // namespace

float Combo::Now() const { return engine().time().Now(); }

std::string Combo::SpinName() const { return inAir_ ? SpinCounter::Label(spin_.Turned(), Goofy) : std::string(); }

void Combo::Start() {
  if (!skater) skater.Reset(gameObject()->GetComponent<SkController>());
  SkController* sk = skater.Get();
  if (!sk) return;
  bailsSeen_ = sk->bails;
  lastPosition_ = sk->transform().position();
  sk->onTrick.AddListener([this](const std::string& name, int points) {
    poppedTrick_ = name;
    poppedPoints_ = points;
    popped_ = true;
    poppedAt_ = Now();
  });
}

void Combo::Join(const std::string& name, int points) {
  pieces_.push_back({name, points});
  base_ += points;
  lastPieceAt_ = Now();
  if (points > bestTrick_.points || bestTrick_.name.empty()) bestTrick_ = {name, points};
  onComboChanged.Invoke(base_, Multiplier());
}

void Combo::AddPiece(const std::string& name, int points) {
  if (const SkController* sk = skater.Get(); sk && sk->Bailing) return;
  Join(name, points);
}

void Combo::Bank() {
  if (!Running()) return;
  const int score = Score();
  const int count = Multiplier();
  runScore_ += score;
  bestCombo_ = std::max(bestCombo_, score);
  pieces_.clear();
  base_ = 0;
  onComboBanked.Invoke(score, count);
}

void Combo::Lose() {
  const bool had = Running();
  pieces_.clear();
  base_ = 0;
  popped_ = false;
  poppedTrick_.clear();
  grab_.TakeOff();
  manual_.Stop();
  grindName_.clear();
  grindNames_.clear();
  rail_ = nullptr;
  if (had) onComboLost.Invoke();
}

void Combo::TakeOff(SkController& sk) {
  spin_.Start(sk.transform().eulerAngles().y);
  grab_.TakeOff();
}

bool Combo::ComeDown(SkController& sk, float now) {
  if (grab_.Holding()) {
    // Landing with the board still in the hand: the rider goes down and the combo with him.
    sk.Slam();
    Lose();
    return false;
  }
  const float turned = spin_.Turned();
  const bool spun = SpinCounter::HalfTurns(turned) > 0;
  if (popped_ || spun) {
    const std::string name = SpinCounter::TrickName(popped_ ? poppedTrick_ : std::string(), turned, Goofy);
    const int points = (popped_ ? poppedPoints_ : 0) + SpinCounter::Points(turned);
    onTrickLanded.Invoke(name, points);
    Join(name, points);
  }
  popped_ = false;
  poppedTrick_.clear();
  lastPieceAt_ = std::max(lastPieceAt_, now);
  return true;
}

GrindPose Combo::PoseOnRail(SkController& sk) const {
  GrindPose pose;
  pose.boardForward = sk.transform().forward();
  pose.approach = grindApproach_;
  pose.tip = grindTip_;
  pose.contact = sk.transform().position();
  pose.frontTruck = pose.contact + pose.boardForward * 0.2f;
  pose.backTruck = pose.contact - pose.boardForward * 0.2f;
  if (sk.FrontTruck) pose.frontTruck = sk.FrontTruck->transform().position();
  if (sk.BackTruck) pose.backTruck = sk.BackTruck->transform().position();
  pose.railDirection = pose.boardForward;
  if (const SplineFollow* follow = sk.SplineFollow.Get()) {
    pose.contact = sk.transform().position() - follow->offset;
    if (const Spline* path = follow->spline.Get()) {
      const int count = static_cast<int>(path->points.size());
      const int a = follow->currentPoint, b = follow->currentPoint + follow->nextPoint;
      if (a >= 0 && b >= 0 && a < count && b < count) pose.railDirection = path->points[b] - path->points[a];
    }
  }
  return pose;
}

void Combo::StartGrind(SkController& sk, float now) {
  const SplineFollow* follow = sk.SplineFollow.Get();
  const Spline* path = follow ? follow->spline.Get() : nullptr;
  rail_ = path ? path->gameObject() : nullptr;
  grindApproach_ = lastVelocity_;
  grindSeconds_ = grindMetres_ = grindPoints_ = 0;
  grindNames_.clear();
  grindName_.clear();
  lastPieceAt_ = std::max(lastPieceAt_, now);
}

void Combo::TrackGrind(SkController& sk, float dt) {
  // A stick held part-way (short of the rail's gesture) tips the board onto one truck: the
  // back stick down for the back truck, the front stick up for the front one.
  constexpr float kTipNear = 0.12f, kTipFar = 0.3f;
  const float back = -sk.R_curYAxis, front = sk.L_curYAxis;
  int tip = 0;
  if (back > kTipNear && back < kTipFar)
    tip = 1;
  else if (front > kTipNear && front < kTipFar)
    tip = -1;
  // Coming onto the rail from a manual keeps that truck down until a stick says otherwise.
  if (tip != 0) heldTip_ = 0;
  grindTip_ = tip != 0 ? tip : heldTip_;
  const GrindPose pose = PoseOnRail(sk);
  const std::string name = GrindNamer::Name(pose);
  if (name != grindName_) {
    grindName_ = name;
    onGrindNamed.Invoke(grindName_);
  }
  auto it = std::find_if(grindNames_.begin(), grindNames_.end(), [&](const NamedTime& n) { return n.name == name; });
  if (it == grindNames_.end()) {
    grindNames_.push_back({name, 0});
    it = grindNames_.end() - 1;
  }
  it->seconds += dt;
  grindSeconds_ += dt;
  grindPoints_ += GrindNamer::PointsPerSecond(name) * dt;
}

void Combo::EndGrind() {
  if (grindNames_.empty()) {
    grindName_.clear();
    rail_ = nullptr;
    return;
  }
  const NamedTime longest =
      *std::max_element(grindNames_.begin(), grindNames_.end(),
                        [](const NamedTime& a, const NamedTime& b) { return a.seconds < b.seconds; });
  onGrindFinished.Invoke(longest.name, grindSeconds_, grindMetres_, rail_);
  Join(longest.name, static_cast<int>(std::lround(grindPoints_)));
  grindNames_.clear();
  grindName_.clear();
  rail_ = nullptr;
  grindTip_ = heldTip_ = 0;
}

void Combo::FinishManual(bool clean) {
  const std::string name = ManualBalance::NameOf(manual_.LastKind());
  const float seconds = manual_.LastSeconds();
  onManualFinished.Invoke(name, seconds, manualMetres_, clean);
  if (clean) Join(name, ManualBalance::Points(seconds));
  lastPieceAt_ = std::max(lastPieceAt_, Now());
}

void Combo::Update() {
  SkController* sk = skater.Get();
  if (!sk) return;
  const float now = Now();
  const float dt = engine().time().deltaTime;
  if (engine().time().timeScale == 0) return;

  // A bail loses the combo; nothing is watched until the rider is back on his board.
  const bool bailed = sk->bails != bailsSeen_ || (sk->Bailing && !bailingSeen_);
  if (bailed) Lose();
  bailsSeen_ = sk->bails;
  bailingSeen_ = sk->Bailing;
  if (bailed || sk->Bailing) {
    inAir_ = grinding_ = false;
    lastPosition_ = sk->transform().position();
    return;
  }

  const Vec3 position = sk->transform().position();
  const float moved = Vec3::Distance(position, lastPosition_);
  const bool grindingNow = sk->IsGrinding;
  const bool airNow = !sk->IsGrounded && !grindingNow;

  // Leaving the rail first, then the air, then the rail's start, so a pop off one rail onto the
  // next comes out in order.
  if (grinding_ && !grindingNow) EndGrind();
  if (grinding_ && grindingNow) grindMetres_ += moved;
  if (inAir_ && !airNow) {
    if (!ComeDown(*sk, now)) {
      inAir_ = grinding_ = false;
      lastPosition_ = position;
      return;
    }
  }
  if (!inAir_ && airNow) TakeOff(*sk);
  if (!grinding_ && grindingNow) {
    const bool fromManual = manual_.Stop();
    if (fromManual) FinishManual(true);
    StartGrind(*sk, now);
    // A manual rolled or popped onto the rail keeps its truck down.
    const ManualBalance::Kind carried = fromManual ? manual_.LastKind() : manualIntoAir_;
    if (carried != ManualBalance::Kind::None) heldTip_ = carried == ManualBalance::Kind::Nose ? -1 : 1;
    manualIntoAir_ = ManualBalance::Kind::None;
  }

  if (airNow) {
    spin_.Track(sk->transform().eulerAngles().y);
    if (grab_.Track(sk->L_curXAxis, sk->L_curYAxis, sk->R_curXAxis, sk->R_curYAxis, dt)) {
      const std::string name = grab_.LastName();
      const float seconds = grab_.LastSeconds();
      onGrab.Invoke(name, seconds);
      Join(name, GrabTracker::Points(name, seconds));
    }
  }
  if (grindingNow) TrackGrind(*sk, dt);

  const bool onGround = sk->IsGrounded && !grindingNow;
  const float speed = sk->rb ? sk->rb->velocity().Length() : 0.0f;
  const bool wasManual = manual_.Active();
  const ManualBalance::Change change = manual_.Track(onGround, speed, sk->L_curYAxis, sk->R_curYAxis, dt);
  if (change == ManualBalance::Change::Started) manualMetres_ = 0;
  if (wasManual && manual_.Active()) manualMetres_ += moved;
  if (change == ManualBalance::Change::Ended) FinishManual(true);
  if (change == ManualBalance::Change::Ended && airNow) manualIntoAir_ = manual_.LastKind();
  if (onGround || sk->Bailing) manualIntoAir_ = ManualBalance::Kind::None;
  if (change == ManualBalance::Change::Fell) FinishManual(false);
  if (manual_.Active()) lastPieceAt_ = now;

  // A table trick whose pop left the skater on the ground lands where it was done.
  if (popped_ && onGround && !inAir_ && now - poppedAt_ >= kPopWithoutAir) {
    onTrickLanded.Invoke(poppedTrick_, poppedPoints_);
    Join(poppedTrick_, poppedPoints_);
    popped_ = false;
    poppedTrick_.clear();
  }

  // Plain rolling for longer than the grace banks the combo.
  if (Running() && onGround && !manual_.Active() && !popped_ && now - lastPieceAt_ > RollGrace) Bank();

  inAir_ = airNow;
  grinding_ = grindingNow;
  lastPosition_ = position;
  if (sk->rb) lastVelocity_ = sk->rb->velocity();
}
