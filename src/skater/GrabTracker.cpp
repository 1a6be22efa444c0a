/*
 * Turns stick positions into at most one held grab. While nothing is held, Track passes both
 * sticks to Aim, which times how long each stays on one grab; one reaching kHold sets name_ and
 * hand_. From then on just that hand's stick is read, until it comes back inside kLetGo.
 */
#include "skater/GrabTracker.h"

#include <cmath>

void GrabTracker::TakeOff() {
  front_ = {};
  back_ = {};
  name_.clear();
  seconds_ = 0;
  hand_ = Hand::None;
}

std::string GrabTracker::GrabFor(bool frontStick, float x, float y) {
  if (std::fabs(y) > kMostUpright) return {};
  if (frontStick) {
    if (x < -kReach) return "Melon";
    if (x > kReach) return "Nose grab";
  } else {
    if (x > kReach) return "Indy";
    if (x < -kReach) return "Tail grab";
  }
  return {};
}

int GrabTracker::Points(const std::string& name, float seconds) {
  const int own = (name == "Nose grab" || name == "Tail grab") ? 6 : 5;
  // The cast drops the fraction: an Indy held 0.5 s gives 5 + 7 = 12.
  return own + static_cast<int>(15 * seconds);
}

void GrabTracker::Aim(StickState& s, bool front, float x, float y, float dt) {
  if (std::fabs(x) < kCentre) s.armed = true;
  const std::string grab = s.armed ? GrabFor(front, x, y) : std::string();
  if (grab.empty() || grab != s.aiming) {
    s.aiming = grab;
    s.outFor = grab.empty() ? 0 : dt;
  } else {
    s.outFor += dt;
  }
}

bool GrabTracker::Track(float lx, float ly, float rx, float ry, float dt) {
  if (Holding()) {
    const float x = hand_ == Hand::Front ? lx : rx;
    if (std::fabs(x) >= kLetGo) {
      seconds_ += dt;
      return false;
    }
    lastName_ = name_;
    lastSeconds_ = seconds_;
    name_.clear();
    seconds_ = 0;
    hand_ = Hand::None;
    // Makes Aim restart outFor, which still holds the old time and would grab again at once. armed
    // stays set, so the next grab needs no return to the centre.
    front_.aiming.clear();
    back_.aiming.clear();
    return true;
  }
  Aim(front_, true, lx, ly, dt);
  Aim(back_, false, rx, ry, dt);
  // The back hand wins when both sticks reach a grab in the same frame.
  StickState* s = back_.outFor >= kHold ? &back_ : front_.outFor >= kHold ? &front_ : nullptr;
  if (s) {
    name_ = s->aiming;
    hand_ = s == &back_ ? Hand::Back : Hand::Front;
    seconds_ = s->outFor;
  }
  return false;
}
