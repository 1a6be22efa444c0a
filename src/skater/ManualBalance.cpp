#include "skater/ManualBalance.h"

#include <algorithm>
#include <cmath>

float ManualBalance::Depth(Kind k, float frontY, float backY) { return k == Kind::Nose ? frontY : -backY; }

const char* ManualBalance::NameOf(Kind k) {
  switch (k) {
    case Kind::Manual: return "Manual";
    case Kind::Nose: return "Nose manual";
    default: return "";
  }
}

std::string ManualBalance::Name() const { return NameOf(kind_); }

int ManualBalance::Points(float seconds) { return 2 + static_cast<int>(12 * seconds); }

float ManualBalance::TiltDegrees() const {
  if (!Active()) return 0;
  const float tilt = kTilt + kTiltSwing * balance_;
  return kind_ == Kind::Nose ? -tilt : tilt;
}

// The drift the rider has to fight: two slow swings that do not repeat in step, starting gently
// and growing as the manual goes on. It depends on the manual's time alone, so a run replays
// the same.
float ManualBalance::Drift() const {
  const float t = seconds_;
  const float swing = std::sin(2.3f * t + 0.4f) + 0.6f * std::sin(3.7f * t + 1.9f);
  return kWobble * (1 + kTiring * t) * swing;
}

void ManualBalance::End(Change how) {
  lastKind_ = kind_;
  lastSeconds_ = seconds_;
  kind_ = Kind::None;
  balance_ = 0;
  seconds_ = 0;
  entering_ = Kind::None;
  enteringFor_ = 0;
  (void)how;
}

bool ManualBalance::Stop() {
  if (!Active()) return false;
  End(Change::Ended);
  return true;
}

ManualBalance::Change ManualBalance::Track(bool onGround, float speed, float frontY, float backY, float dt) {
  if (Active()) {
    // Off the ground (a pop, a ramp's lip) the manual ends with the wheels leaving it, cleanly.
    if (!onGround) {
      End(Change::Ended);
      return Change::Ended;
    }
    const float depth = Depth(kind_, frontY, backY);
    if (depth < kLetGo) {
      End(Change::Ended);
      return Change::Ended;
    }
    // The band's middle holds still; deeper tips further, shallower lets the board down. Past
    // the band (loading a pop) it steers as at the band's end.
    const float middle = 0.5f * (kBandNear + kBandFar);
    const float steer = std::clamp((depth - middle) / (kBandFar - middle), -1.0f, 1.0f);
    seconds_ += dt;
    balance_ += (kSteer * steer + kTopple * balance_ + Drift()) * dt;
    if (std::fabs(balance_) >= 1 || seconds_ >= kLongest || speed < kMinSpeed * 0.5f) {
      End(Change::Fell);
      return Change::Fell;
    }
    return Change::None;
  }

  // Entry: one stick steady in its band, the other near the centre, rolling.
  Kind candidate = Kind::None;
  if (onGround && speed >= kMinSpeed) {
    const float back = -backY, front = frontY;
    const bool backIn = back >= kBandNear && back <= kBandFar;
    const bool frontIn = front >= kBandNear && front <= kBandFar;
    if (backIn && std::fabs(frontY) < kOtherStick)
      candidate = Kind::Manual;
    else if (frontIn && std::fabs(backY) < kOtherStick)
      candidate = Kind::Nose;
  }
  if (candidate != entering_) {
    entering_ = candidate;
    enteringFor_ = 0;
  }
  if (candidate == Kind::None) return Change::None;
  enteringFor_ += dt;
  // A hair under the hold still counts: frame lengths added up fall just short of it.
  if (enteringFor_ < kEntryHold - 1e-4f) return Change::None;
  kind_ = candidate;
  balance_ = 0;
  seconds_ = 0;
  return Change::Started;
}
