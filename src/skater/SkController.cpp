#include "skater/SkController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/graphics/ParticleBurst.h"
#include "engine/physics/Collider.h"
#include "grind/Spline.h"
#include "grind/SplineFollow.h"
#include "menus/Arcade.h"
#include "profile/Settings.h"
#include "replay/Replay.h"
#include "skater/IKFootPlacement.h"
#include "skater/Skateboard.h"
#include "skater/Truck.h"

using engine::Quat;
using engine::Vec3;

namespace {

// Stick thresholds of the pop gestures.
constexpr float kPopThreshold = 0.75f;   // how far the popping stick must go
constexpr float kGrindThreshold = 0.3f;  // on a rail any direction past this starts a gesture
constexpr float kCentreWindow = 0.2f;    // release: the popping stick back inside +-this
constexpr double kRailResetBand = 0.99;  // on a rail a stick held this far clears the gesture

// Physics tick.
constexpr float kProbeLength = 100;        // ground probe length
constexpr float kGroundedDistance = 0.2f;  // ground hit at most this far below the probe
constexpr float kPopAirTime = 0.1f;        // after a pop the skater counts as airborne this long
constexpr float kPopLockout = 0.2f;        // least time between two pops
constexpr float kLeanProbeLength = 2;
constexpr float kLeanTolerance = 0.1f;
constexpr float kLyingReach =
    1;  // a surface this far below him is the one he lies on (a steep wall lies far below his side)
constexpr float kCleanTilt = 30;       // degrees off the ground's normal that still stand cleanly
constexpr double kRollingSpeed = 0.1;  // below this the skater counts as standing
constexpr float kFakieMinSpeed = 0.1f;

// Replay cadence: 0.5 s, less 0.01 s per step of the sampling setting.
constexpr float kCadenceBase = 0.5f;
constexpr float kCadencePerStep = -0.01f;

// One table row: the trick for a flick to the left, to the right, or none.
struct TrickRow {
  SkController::TrickChoice left, right, none;
};

constexpr SkController::TrickChoice kNoTrick{};

// Rows 1, 2, 3, 5 and 6 of each table; rows 4 and 7 give no trick.
constexpr TrickRow kRegular[5] = {
    {{"Kickflip", 10}, {"Heelflip", 10}, {"Ollie", 1}},
    {{"VarialFlip", 15}, {"InwardHeel", 20}, {"BSShov", 10}},
    {{"Hardflip", 20}, {"VarialHeel", 20}, {"FSShov", 15}},
    {{"TreFlip", 25}, {"InwardHeel", 20}, {"360BSShove", 20}},
    {{"Hardflip", 20}, {"LaserFlip", 30}, {"360FSShove", 25}},
};
constexpr TrickRow kNollie[5] = {
    {{"NollieKickflip", 20}, {"NollieHeel", 20}, {"Nollie", 2}},
    {{"NollieVarialFlip", 20}, {"NollieInwardHeel", 30}, {"NollieBSShov", 8}},
    {{"NollieHardflip", 25}, {"NollieVarialHeel", 18}, {"NollieFSShov", 10}},
    {{"NollieTreFlip", 35}, {"NollieInwardHeel", 30}, {"Nollie360BSShove", 24}},
    {{"NollieHardflip", 25}, {"NollieLaserFlip", 28}, {"Nollie360FSShove", 20}},
};

SkController::TrickChoice Column(const TrickRow& row, float f) {
  if (f < -0.3f) return row.left;
  if (f > 0.3f) return row.right;
  return row.none;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

SkController::TrickChoice SkController::ChooseTrick(bool nollie, float a, float b, float f) {
  const TrickRow* rows = nollie ? kNollie : kRegular;
  // The rows are tried from the top; the first that holds decides.
  if (a > -0.4f && b < 0.4f) return Column(rows[0], f);
  const bool insideWide = a > -0.9f && b < 0.9f;
  if (insideWide && a < -0.4f) return Column(rows[1], f);
  if (insideWide && b > 0.3f) return Column(rows[2], f);
  if (insideWide) return kNoTrick;
  if (a < -0.9f) return Column(rows[3], f);
  if (b > 0.9f) return Column(rows[4], f);
  return kNoTrick;
}

const char* SkController::PopAnimation(const std::string& trickName) {
  const std::string n = Lower(trickName);
  if (n.find("heel") != std::string::npos || n.find("laser") != std::string::npos) return "PopHeel";
  if (n.find("flip") != std::string::npos) return "PopFlip";
  return "PopOllie";
}

Vec3 SkController::PopVelocity(Vec3 boardUp, Vec3 velocity, float pop, float wallLean, float wallKick) {
  const Vec3 up = boardUp.Normalized();
  if (Vec3::Angle(up, Vec3::Up()) <= wallLean) return up * pop;
  const Vec3 off = Vec3{up.x, 0, up.z}.Normalized();  // away from the wall
  const float intoWall = std::max(0.0f, -Vec3::Dot(velocity, off));
  const float away = std::min(pop * Vec3{up.x, 0, up.z}.Length(), intoWall + wallKick);
  return off * away + Vec3::Up() * (pop * up.y);
}

float SkController::Now() const { return engine().time().Now(); }

void SkController::Start() {
  rb.Reset(gameObject()->GetComponent<engine::RigidBody>());
  SplineFollow.Reset(gameObject()->GetComponent<::SplineFollow>());
  if (!rb) engine::Log::Error("SkController on '" + gameObject()->name + "' has no RigidBody on its object");
  MoveToSpawnPoint();
  PopForce = Settings::PopForce;
  MaxSpeed = Settings::MaxSpeed;
  if (const std::optional<float> lowest = scene().physics().LowestStaticPoint()) fallHeight_ = *lowest - FallDepth;
}

// ---------------------------------------------------------------------------------------------
// Trick recognition

void SkController::ClearAxis() {
  L_minYAxis = L_minXAxis = L_maxYAxis = L_maxXAxis = 0;
  R_minYAxis = R_minXAxis = R_maxYAxis = R_maxXAxis = 0;
}

// The popping stick came back to the centre: pop, name the trick from the table, score it.
void SkController::ReleasePop(bool nollie, float sweepMin, float sweepMax, float flick) {
  Pop();
  const TrickChoice trick = ChooseTrick(nollie, sweepMin, sweepMax, flick);
  if (trick.name) {
    PerformTrick(trick.name);
    if (Arcade* a = arcade.Get()) a->points += trick.points;
    onTrick.Invoke(trick.name, trick.points);
  }
  ClearAxis();
}

void SkController::Trick() {
  engine::Input& input = engine().input();
  const engine::VirtualJoystick* left = LeftJoystick.Get();
  const engine::VirtualJoystick* right = RightJoystick.Get();
  // Stick and configured axis add up unclamped, so together they may reach 2.
  L_curXAxis = (left ? left->Horizontal() : 0.0f) + input.GetAxis("L_Hor");
  L_curYAxis = (left ? left->Vertical() : 0.0f) + input.GetAxis("L_Ver");
  R_curXAxis = (right ? right->Horizontal() : 0.0f) + input.GetAxis("R_Hor");
  R_curYAxis = (right ? right->Vertical() : 0.0f) + input.GetAxis("R_Ver");

  if (::Skateboard* board = Skateboard.Get()) {
    board->SetGround(IsGrounded);
    board->SetGrinding(IsGrinding);
    board->SetBoneFactor(L_curYAxis + R_curYAxis);
    board->SetRotateFactor(0.5f * L_curXAxis - 0.5f * R_curXAxis);
  }
  if (IKFootPlacement* feet = FootPlacement.Get())
    feet->FeetOffset(R_curXAxis, R_curYAxis, L_curXAxis, L_curYAxis, NollieFirst);

  engine::Animator* anim = Animator.Get();
  if (anim) anim->SetBool("Crouch", IsGrounded && (R_curYAxis < -0.1f || L_curYAxis > 0.1f));

  // In the air nothing is tracked or recognised; the extremes keep their values.
  if (!IsGrounded && !IsGrinding) return;

  // Holding a stick at the far end on a rail cancels the gesture (compared in double precision).
  if (IsGrinding &&
      (static_cast<double>(R_curYAxis) <= -kRailResetBand || static_cast<double>(L_curYAxis) >= kRailResetBand))
    ClearAxis();

  const bool regularUnderWay =
      R_minYAxis < -kPopThreshold || (IsGrinding && (R_minYAxis < -kGrindThreshold || R_maxYAxis > kGrindThreshold ||
                                                     R_maxXAxis > kGrindThreshold || R_minXAxis < -kGrindThreshold));
  if (regularUnderWay && !NollieFirst) {
    NollieFirst = false;
    RegularFirst = true;
    if (anim) anim->SetBool("Switch", false);
    if (-kCentreWindow < R_curYAxis && R_curYAxis < kCentreWindow) {
      // The sweep is the one tracked up to the previous frame; the release frame takes no part.
      ReleasePop(false, R_minXAxis, R_maxXAxis, L_curXAxis);
      return;
    }
  }

  const bool nollieUnderWay =
      L_maxYAxis > kPopThreshold || (IsGrinding && (L_maxYAxis > kGrindThreshold || L_minYAxis < -kGrindThreshold ||
                                                    L_maxXAxis > kGrindThreshold || L_minXAxis < -kGrindThreshold));
  if (nollieUnderWay && !RegularFirst) {
    NollieFirst = true;
    RegularFirst = false;
    if (anim) anim->SetBool("Switch", true);
    if (-kCentreWindow < L_curYAxis && L_curYAxis < kCentreWindow) {
      ReleasePop(true, L_minXAxis, L_maxXAxis, R_curXAxis);
      return;
    }
  }

  if (R_curYAxis < R_minYAxis) R_minYAxis = R_curYAxis;
  if (R_curYAxis > R_maxYAxis) R_maxYAxis = R_curYAxis;
  if (R_curXAxis < R_minXAxis) R_minXAxis = R_curXAxis;
  if (R_curXAxis > R_maxXAxis) R_maxXAxis = R_curXAxis;
  if (L_curYAxis < L_minYAxis) L_minYAxis = L_curYAxis;
  if (L_curYAxis > L_maxYAxis) L_maxYAxis = L_curYAxis;
  if (L_curXAxis < L_minXAxis) L_minXAxis = L_curXAxis;
  if (L_curXAxis > L_maxXAxis) L_maxXAxis = L_curXAxis;
}

void SkController::PerformTrick(const std::string& name) {
  // The board ignores a trick while it still runs one; the sample and the pop animation happen anyway.
  if (::Skateboard* board = Skateboard.Get()) board->PerformTrick(name);
  SaveReplayValue(name);
  if (engine::Animator* anim = Animator.Get()) anim->SetTrigger(PopAnimation(name));
}

// ---------------------------------------------------------------------------------------------
// Motion step

void SkController::FixedUpdate() {
  engine::RigidBody* body = rb.Get();
  if (!body) return;
  engine::PhysicsWorld& physics = scene().physics();
  engine::Animator* anim = Animator.Get();
  engine::AudioSource* audio = audioSource.Get();
  const float now = Now();

  const bool wasGrounded = IsGrounded;

  // Ground probe; a miss keeps the previous state.
  if (GroundChecker) {
    const engine::RaycastHit hit =
        physics.Raycast(GroundChecker->transform().position(), -transform().up(), kProbeLength, LayerMask);
    wheelsDown_ = hit.hit && hit.distance <= kGroundedDistance;
    if (wheelsDown_) groundNormal_ = hit.normal;
    if (wheelsDown_ && hit.collider) groundSurface = SurfaceFromNumber(hit.collider->material.surface);
    if (hit.hit) {
      if (IsGrinding)
        IsGrounded = false;
      else if (now - lastPopTime < kPopAirTime)
        IsGrounded = false;
      else
        IsGrounded = hit.distance <= kGroundedDistance;
    }
  }

  // Air lean: with the sticks centred, pitch the board towards the slope below nose and tail.
  if (!IsGrinding && !IsGrounded && Nose && Tail) {
    const Vec3 down{0, -1, 0};
    const engine::RaycastHit tail = physics.Raycast(Tail->transform().position(), down, kLeanProbeLength, LayerMask);
    const engine::RaycastHit nose =
        tail.hit ? physics.Raycast(Nose->transform().position(), down, kLeanProbeLength, LayerMask)
                 : engine::RaycastHit{};
    const float stickSum = L_curXAxis + R_curXAxis + L_curYAxis + R_curYAxis;
    if (tail.hit && nose.hit && stickSum == 0.0f && std::fabs(tail.distance - nose.distance) > kLeanTolerance) {
      Vec3 e = transform().localEulerAngles();
      e.x = tail.distance > nose.distance ? e.x - autoLean : e.x + autoLean;
      transform().SetLocalEulerAngles(e);
    }
  }

  // Rolling sound (the speed is compared in double precision).
  const float speed = body->velocity().Length();
  if (!IsGrinding) {
    if (static_cast<double>(speed) >= kRollingSpeed) {
      // A rolling clip that is already playing keeps playing: a new clip every physics step
      // would restart the sound fifty times a second and leave only a buzz.
      if (!(audio && audio->isPlaying() && IsRollingClip(audio->clip()))) SetRandomClip(RollingClips());
      if (audio && !audio->isPlaying()) audio->Play();
      if (audio) {
        audio->SetPitch(RollingPitch(speed));
        audio->volume = RollingVolume(speed);
      }
    } else {
      Fakie = false;
      if (audio) audio->Stop();
    }
  }
  // Grind loops and the one-shots of a standing skater play as they were made.
  if ((IsGrinding || static_cast<double>(speed) < kRollingSpeed) && audio) {
    audio->SetPitch(1);
    audio->volume = 1;
  }

  const float fallNow = std::max(0.0f, -body->velocity().y);
  if (IsGrounded) {
    if (anim) anim->SetBool("Switch", Fakie);
    if (!wasGrounded) {
      // Landing, as loud as the board came down; the contact may already have stopped the fall.
      body->SetConstraints(engine::kConstraintsNone);
      poppedSinceLanding = false;
      NollieFirst = false;
      RegularFirst = false;
      const float impact = std::max(fallSpeed_, fallNow);
      PlayRandomClip(land, LandingVolume(impact));
      if (impact >= kHardLandingSpeed) {
        PlayRandomClip(slam, 0.5f * LandingVolume(impact));
        engine().platform().Vibrate(kHardLandingBuzzMs);
        // The harder the slam, the more dust the wheels kick up.
        KickUpDust(LandingDust(impact));
      }
      ClearAxis();
      SetRandomClip(RollingClips());
      if (audio) audio->Play();
    }
  }
  fallSpeed_ = IsGrounded ? 0.0f : fallNow;

  // Fakie: the horizontal motion points nearly opposite to the way the skater rides.
  {
    const Vec3 forward = transform().forward();
    engine::Vec2 f{forward.x, forward.z};
    if (Fakie) f = f * -1.0f;
    const Vec3 v3 = body->velocity();
    const engine::Vec2 v{v3.x, v3.z};
    const float angle = std::fabs(Vec3::Angle({f.x, f.y, 0}, {v.x, v.y, 0}));
    if (180 - AngleDirChangeLimit < angle && angle < AngleDirChangeLimit + 180 && v.Length() > kFakieMinSpeed)
      Fakie = !Fakie;
  }

  if (anim) anim->SetBool("IsGrounded", IsGrounded);
  if (!IsGrinding && !Bailing) KeepHeading(*body);
  if (Bail(now)) return;  // no control while the rider is off the board

  engine::Input& input = engine().input();
  const long frame = engine().time().frameCount;
  if (marker_.InStep(input.GetButton("Marker"), frame)) SetSpawnPoint();
  if (respawn_.InStep(input.GetButton("Respawn"), frame)) MoveToSpawnPoint();
  if (input.GetButton("Push") || (PushButton && PushButton->pressed)) Push();

  // Right wins when both turns are held.
  if (TurnHeld(RightTurn, "RTrigger", "TurnRight"))
    Turn(1);
  else if (TurnHeld(LeftTurn, "LTrigger", "TurnLeft"))
    Turn(-1);

  CheckVelocity();
}

bool SkController::TurnHeld(const engine::Ref<engine::HoldButton>& button, const char* axis, const char* key) const {
  engine::Input& input = engine().input();
  return input.GetAxis(axis) > 0 || (button && button->pressed) || input.GetButton(key);
}

void SkController::Push() {
  if (!IsGrounded || IsGrinding) return;
  engine::RigidBody* body = rb.Get();
  if (!body) return;
  Vec3 d = transform().forward();
  if (Fakie) d = -d;
  body->AddForceAtPosition(d * PushForce, transform().position(), engine::ForceMode::Force);
}

void SkController::Turn(int dir) {
  const float rate = IsGrounded ? TurnSpeed : RotateSpeed;
  transform().RotateLocalAxis(Vec3::Up(), rate * static_cast<float>(dir));
}

void SkController::Pop() {
  const bool wasGrinding = IsGrinding;
  const float now = Now();
  if (now < lastPopTime + kPopLockout) return;
  lastPopTime = now;
  // Leaving a rail first ends the grind, which levels the skater and gives the exit push.
  if (IsGrinding)
    if (::SplineFollow* follower = SplineFollow.Get()) follower->StopFollow();
  if (engine::AudioSource* audio = audioSource.Get()) audio->Stop();
  const engine::RigidBody* moving = rb.Get();
  const float strength = PopStrength(wasGrinding ? 0.5f : 1.0f, moving ? moving->velocity().Length() : 0.0f);
  PlayRandomClip(pop, PopVolume(strength));
  if (strength >= kSnappyPop) PlayRandomClip(pop_snap, strength);
  IsGrounded = false;
  poppedSinceLanding = true;
  if (engine::RigidBody* body = rb.Get()) {
    const Vec3 up = transform().up();
    const float force = wasGrinding ? PopForce * 0.5f : PopForce;
    Vec3 push = up * force;
    if (Vec3::Angle(up, Vec3::Up()) > WallPopLean) {
      // The pop acts as an acceleration over one physics step.
      const float step = engine().time().fixedDeltaTime;
      push = PopVelocity(up, body->velocity(), force * step, WallPopLean, WallPopKick) / step;
    }
    body->AddForceAtPosition(push, body->worldCenterOfMass(), engine::ForceMode::Acceleration);
  }
}

void SkController::CheckVelocity() {
  if (!IsGrounded) return;
  engine::RigidBody* body = rb.Get();
  if (!body) return;
  Vec3 v = body->velocity();
  if (v.Length() > MaxSpeed) body->SetVelocity(v.Normalized() * MaxSpeed);
  // Only forward motion survives on the ground: the sideways part is the drift of a turn.
  Vec3 local = transform().InverseTransformDirection(body->velocity());
  local.x = 0;
  body->SetVelocity(transform().TransformDirection(local));
}

void SkController::KeepHeading(engine::RigidBody& body) {
  // In the air the board turns only by the turn buttons and the air lean: a knock would spin
  // it, and the pitch it took off a curved wall with would carry on and bring it down tail
  // first. Off level ground (banks, hips, walls) a contact's knock does not turn it either.
  constexpr float kLevel = 5;  // degrees from upright
  if (!IsGrounded) {
    body.SetAngularVelocity(Vec3::Zero());
    return;
  }
  const Vec3 up = transform().up();
  if (Vec3::Angle(up, Vec3::Up()) <= kLevel) return;
  const Vec3 w = body.angularVelocity();
  body.SetAngularVelocity(w - up * Vec3::Dot(w, up));
}

// ---------------------------------------------------------------------------------------------
// Bails

bool SkController::Bail(float now) {
  if (!BailEnabled) return false;
  if (fallHeight_ && transform().position().y < *fallHeight_) {
    // Off the edge of the world: nothing to watch on the way down.
    StartBail(now);
    FinishBail();
    return true;
  }
  if (Bailing) {
    if (now - bailStart_ >= BailDuration) FinishBail();
    return true;
  }
  if (Stranded(now)) {
    // Held still by something no rule above names: he waited long enough.
    StartBail(now);
    FinishBail();
    return true;
  }
  if (!LostFooting(now)) return false;
  StartBail(now);
  return true;
}

void SkController::Slam() {
  if (!BailEnabled || Bailing) return;
  StartBail(Now());
}

bool SkController::LostFooting(float now) {
  auto since = [now](bool holds, float& from) {
    if (!holds)
      from = -1;
    else if (from < 0)
      from = now;
    return holds ? now - from : -1.0f;
  };
  const bool upsideDown = Vec3::Angle(transform().up(), Vec3::Up()) > BailUpsideDown;
  // The probe, not the grounded flag: a miss keeps that flag, and a rider on his side misses.
  const bool offWheels = !IsGrinding && !wheelsDown_;
  const bool stuck = offWheels && rb && rb->velocity().Length() < BailStuckSpeed;
  // Lying on a surface far from upright to it: the surface under the wheels, else the one just
  // below him (a rider on his side on a ramp's wall, whose wheels still touch it).
  const Vec3 up = transform().up();
  bool tilted = false;
  if (!IsGrinding) {
    if (wheelsDown_) {
      tilted = Vec3::Angle(up, groundNormal_) > BailTilt;
    } else if (GroundChecker) {
      const engine::RaycastHit below =
          scene().physics().Raycast(GroundChecker->transform().position(), Vec3{0, -1, 0}, kLyingReach, LayerMask);
      tilted = below.hit && Vec3::Angle(up, below.normal) > BailTilt;
    }
  }
  const bool stoppedOnSlope = !IsGrinding && wheelsDown_ && rb && rb->velocity().Length() < BailStopSpeed &&
                              Vec3::Angle(groundNormal_, Vec3::Up()) > BailSlope;
  return since(upsideDown, upsideDownSince_) >= BailUpsideDownTime || since(stuck, stuckSince_) >= BailStuckTime ||
         since(offWheels, offWheelsSince_) >= BailAirTime || since(tilted, tiltedSince_) >= BailTiltTime ||
         since(stoppedOnSlope, stoppedOnSlopeSince_) >= BailSlopeTime;
}

bool SkController::CleanStance() const {
  return !IsGrinding && wheelsDown_ && Vec3::Angle(transform().up(), groundNormal_) <= kCleanTilt &&
         Vec3::Angle(groundNormal_, Vec3::Up()) <= BailSlope;
}

bool SkController::Stranded(float now) {
  const Vec3 at = transform().position();
  if (CleanStance()) {
    strandedSince_ = -1;
    return false;
  }
  if (strandedSince_ < 0 || Vec3::Distance(at, strandedAt_) > StrandedDistance) {
    strandedSince_ = now;
    strandedAt_ = at;
  }
  return now - strandedSince_ >= StrandedTime;
}

void SkController::KickUpDust(int count) {
  dustOwed_ += count;
  dustAt_ = transform().position();
}

void SkController::KickUpOwedDust() {
  if (dustOwed_ <= 0) return;
  // Under the board where the picture shows it (where he was put, when something moved him
  // since his last step).
  Vec3 at = dustAt_;
  Vec3 drawn;
  Quat turn;
  if (engine::RigidBody* body = rb.Get())
    if (body->DrawnPose(engine().time().stepShare, drawn, turn)) at = drawn;
  EmitDust(at);
}

void SkController::EmitDust(Vec3 at) {
  if (engine::ParticleBurst* dust = engine::ParticleBurst::Named(scene(), "Dust"))
    dust->Emit(at + engine::Vec3{0, 0.05f, 0}, engine::Vec3::Up(), dustOwed_);
  dustOwed_ = 0;
}

void SkController::StartBail(float now) {
  Bailing = true;
  bailStart_ = now;
  engine::Log::Info("Bail");
  if (IsGrinding)
    if (::SplineFollow* follower = SplineFollow.Get()) follower->StopFollow();
  if (engine::RigidBody* body = rb.Get()) body->SetConstraints(engine::kConstraintsNone);
  PlayRandomClip(slam.empty() ? land : slam);
  engine().platform().Vibrate(kBailBuzzMs);
  KickUpDust(kBailDust);
  if (IKFootPlacement* feet = FootPlacement.Get()) feet->FootWeight = 0;
  if (::Skateboard* board = Skateboard.Get())
    if (engine::GameObject* character = board->Character.Get()) {
      characterRestPosition_ = character->transform().localPosition();
      characterRestRotation_ = character->transform().localRotation();
    }
}

void SkController::FinishBail() {
  Bailing = false;
  ++bails;
  upsideDownSince_ = offWheelsSince_ = stuckSince_ = tiltedSince_ = stoppedOnSlopeSince_ = strandedSince_ = -1;
  if (::Skateboard* board = Skateboard.Get())
    if (engine::GameObject* character = board->Character.Get())
      character->transform().SetLocalPositionAndRotation(characterRestPosition_, characterRestRotation_);
  if (IKFootPlacement* feet = FootPlacement.Get()) feet->FootWeight = 1;
  NollieFirst = false;
  RegularFirst = false;
  ClearAxis();
  MoveToSpawnPoint();
}

// The rider topples off the side of the board within a third of a second and lies there.
void SkController::PoseFall() {
  ::Skateboard* board = Skateboard.Get();
  engine::GameObject* character = board ? board->Character.Get() : nullptr;
  if (!character) return;
  constexpr float kFallTime = 0.35f, kFallAngle = 85, kFallAside = 0.45f, kFallDrop = 0.1f;
  const float k = engine::mathf::Clamp01((Now() - bailStart_) / kFallTime);
  character->transform().SetLocalPositionAndRotation(characterRestPosition_ + Vec3{kFallAside * k, -kFallDrop * k, 0},
                                                     Quat::Euler(0, 0, -kFallAngle * k * k) * characterRestRotation_);
}

// ---------------------------------------------------------------------------------------------
// Frame tick

bool SkController::StepButton::InStep(bool held, long frame) {
  if (held) seenInFrame = frame;
  const bool act = held || pending;
  pending = false;
  return act;
}

void SkController::StepButton::InFrame(bool held, long frame) {
  if (held && seenInFrame != frame) pending = true;
}

void SkController::Update() {
  KickUpOwedDust();
  // A press that lasted only a frame in which no physics step ran is kept for the next step.
  const engine::Input& input = engine().input();
  const long frame = engine().time().frameCount;
  // While the game's clock stands still (the pause overlay, an ad) the skater takes no input: a
  // gesture then would score with no time passing, and the overlay's own keys (M opens the
  // editor, R respawns) must not also act on the skater once time runs again.
  const bool clockStopped = engine().time().stopped();
  if (!clockStopped) {
    marker_.InFrame(input.GetButton("Marker"), frame);
    respawn_.InFrame(input.GetButton("Respawn"), frame);
  }
  if (Bailing)
    PoseFall();
  else if (!clockStopped)
    Trick();
  if (engine::Animator* anim = Animator.Get()) anim->SetBool("IsGrinding", IsGrinding);

  if (Replay* rec = replay.Get()) {
    const float interval = kCadenceBase + static_cast<float>(rec->Frequency) * kCadencePerStep;
    if (Now() - rec->lastReplayKey > interval) {
      rec->lastReplayKey = Now();
      SaveReplayValue("none");
    }
  }

  engine::GameObject* rig = CameraHolder.Get();
  if (!rig) return;
  rig->transform().SetPosition(transform().position() + CameraOffset);
  const ::SplineFollow* follower = SplineFollow.Get();
  if (IsGrounded && !(follower && follower->follow)) {
    // The rig keeps its own pitch and roll and turns towards the riding direction.
    const Quat r0 = rig->transform().rotation();
    const Vec3 rigEuler = r0.EulerAngles();
    float yaw = transform().eulerAngles().y;
    if (Fakie) yaw += 180;
    rig->transform().SetRotation(Quat::Slerp(r0, Quat::Euler(rigEuler.x, yaw, rigEuler.z), CameraSmoothFollow));
  }
}

// ---------------------------------------------------------------------------------------------
// Spawn point and sounds

void SkController::SetSpawnPoint() {
  engine::GameObject* spawn = scene().FindWithTag("SpawnPoint");
  if (!spawn) {
    engine::Log::Warning("No object tagged \"SpawnPoint\": the spawn point cannot be stored");
    return;
  }
  spawn->transform().SetPosition(transform().position());
  spawn->transform().SetRotation(transform().rotation());
}

void SkController::MoveToSpawnPoint() {
  // Dust still owed (a fall off the world respawns him in the same step) stays where he fell:
  // from here on the picture shows him at the spawn point.
  if (dustOwed_ > 0) EmitDust(dustAt_);
  if (::SplineFollow* follower = SplineFollow.Get()) follower->StopFollow();
  engine::RigidBody* body = rb.Get();
  if (body) body->Sleep();
  if (engine::GameObject* spawn = scene().FindWithTag("SpawnPoint")) {
    transform().SetPosition(spawn->transform().position());
    transform().SetRotation(spawn->transform().rotation());
  } else {
    engine::Log::Warning("No object tagged \"SpawnPoint\": the skater stays where it is");
  }
  if (body) body->SetVelocity(Vec3::Zero());
  poppedSinceLanding = false;
  if (Replay* rec = replay.Get()) rec->Reset();
  Fakie = false;
}

void SkController::PlayRandomClip(const std::vector<engine::AudioClipPtr>& source, float volume) {
  engine::AudioSource* audio = audioSource.Get();
  if (!audio || source.empty()) return;
  const int i = engine().random().Range(0, static_cast<int>(source.size()));
  audio->PlayOneShot(source[i], volume);
}

// A clip of another surface counts as not rolling, so rolling onto wood swaps the loop.
bool SkController::IsRollingClip(const engine::AudioClipPtr& clip) const {
  const std::vector<engine::AudioClipPtr>& clips = RollingClips();
  return clip && std::find(clips.begin(), clips.end(), clip) != clips.end();
}

const std::vector<engine::AudioClipPtr>& SkController::RollingClips() const {
  const std::vector<engine::AudioClipPtr>* clips = &rolling;
  if (groundSurface == Surface::Wood) clips = &rolling_wood;
  if (groundSurface == Surface::Metal) clips = &rolling_metal;
  return clips->empty() ? rolling : *clips;
}

const std::vector<engine::AudioClipPtr>& SkController::GrindLoop(Surface surface, bool sliding) const {
  if (sliding && !slides.For(surface).empty()) return slides.For(surface);
  if (surface == Surface::Metal) return grind_rail;
  if (surface == Surface::Wood && !grind_wood.empty()) return grind_wood;
  return grind_concrete;
}

// A standing pop is already firm; speed adds the rest, full from a brisk roll.
float SkController::PopStrength(float forceShare, float speed) {
  const float pace = std::clamp(speed / 5.0f, 0.0f, 1.0f);
  return std::clamp(forceShare, 0.0f, 1.0f) * (0.6f + 0.4f * pace);
}

float SkController::LandingVolume(float fallSpeed) {
  return std::clamp(0.25f + 0.75f * (fallSpeed - 1.0f) / 5.0f, 0.25f, 1.0f);
}

// The wheels turn faster with speed: the roar rises a little in pitch and a lot in loudness.
float SkController::RollingPitch(float speed) { return std::clamp(0.8f + 0.06f * speed, 0.8f, 1.4f); }
float SkController::RollingVolume(float speed) { return std::clamp(0.25f + 0.12f * speed, 0.25f, 1.0f); }

void SkController::SetRandomClip(const std::vector<engine::AudioClipPtr>& source) {
  engine::AudioSource* audio = audioSource.Get();
  if (!audio || source.empty()) return;
  const int i = engine().random().Range(0, static_cast<int>(source.size()));
  audio->SetClip(source[i]);
}

// ---------------------------------------------------------------------------------------------
// Grind entry and replay samples

void SkController::StartFollow(int p1, int p2, Spline* sp, float dist, Vec3 hitPoint) {
  if (IsGrinding) return;
  // A hand-over that names no segment of the path cannot be followed.
  const int count = sp ? static_cast<int>(sp->points.size()) : 0;
  if (p1 < 0 || p2 < 0 || p1 >= count || p2 >= count) {
    engine::Log::Warning("Grind hand-over ignored: segment " + std::to_string(p1) + "-" + std::to_string(p2) +
                         " is not on the path");
    return;
  }
  const std::vector<Vec3>& P = sp->points;
  if (!MeansToGrind(P[p2] - P[p1])) return;
  IsGrinding = true;

  const Vec3 s{P[p2].x - P[p1].x, P[p2].z - P[p1].z, 0};
  const Vec3 v3 = rb ? rb->velocity() : Vec3::Zero();
  const Vec3 v{v3.x, v3.z, 0};

  int cp = p1;
  bool forward = true;
  const float length = Vec3::Distance(P[p2], P[p1]);
  // A zero-length segment has no fraction to speak of; start at its first point.
  float fraction = length > 0 ? dist / length : 0.0f;
  const float angle = Vec3::Angle(s, v);
  if (angle > 90) {
    cp = p2;
    forward = false;
    fraction = 1 - fraction;
  }
  engine::Log::Info(std::to_string(cp) + ";" + engine::FormatFloat(angle) + ";" + engine::FormatFloat(fraction) + ";" +
                    engine::FormatBool(forward));

  if (::SplineFollow* follower = SplineFollow.Get())
    follower->StartFollow(sp, v3.Length(), forward, cp, fraction, hitPoint);
  else
    IsGrinding = false;  // nothing can carry the skater along the path

  NollieFirst = false;
  RegularFirst = false;
  SaveReplayValue("none");
  ClearAxis();
}

// A grind is meant when the board meets the path moving mostly along it (standing still counts),
// or comes down onto it out of a pop with the board roughly level. Riding straight up a coped
// wall and over its lip crosses the coping without taking it.
bool SkController::MeansToGrind(Vec3 segment) const {
  constexpr float kLevelBoard = 45;  // degrees from upright the board may lean landing on a path
  const Vec3 v = rb ? rb->velocity() : Vec3::Zero();
  const Vec3 d = segment.Normalized();
  const float along = Vec3::Dot(v, d);
  const float across = (v - d * along).Length();
  if (std::fabs(along) >= across) return true;
  return poppedSinceLanding && v.y <= 0 && Vec3::Angle(transform().up(), Vec3::Up()) <= kLevelBoard;
}

void SkController::SaveReplayValue(const std::string& trigger) {
  if (!Settings::Replay || !gameObject()->activeSelf()) return;
  Replay* rec = replay.Get();
  if (!rec) return;

  const float time = rec->RecordingClock();
  const Vec3 pos = transform().position();
  const Quat rot = transform().rotation();
  const ::Skateboard* board = Skateboard.Get();
  const Quat boardRot = board ? board->GetLocalRot() : Quat::Identity();
  const IKFootPlacement* feet = FootPlacement.Get();
  const float footIk = feet ? feet->FootWeight : 1.0f;
  const engine::Animator* anim = Animator.Get();
  const bool sw = anim && anim->GetBool("Switch");
  const bool cr = anim && anim->GetBool("Crouch");
  const Quat front = FrontTruck ? FrontTruck->transform().localRotation() : Quat::Identity();
  const Quat back = BackTruck ? BackTruck->transform().localRotation() : Quat::Identity();
  const Vec3 frontFoot = feet ? feet->GetFrontFootPos() : Vec3::Zero();
  const Vec3 backFoot = feet ? feet->GetBackFootPos() : Vec3::Zero();
  rec->SaveValue(time, pos, rot, IsGrounded, trigger, boardRot, footIk, sw, cr, front, back, IsGrinding, frontFoot,
                 backFoot);
}
