/*
 * Sums the signed yaw steps fed to Track since Start, and turns such a sum into a name and points.
 * The static functions keep no state and get their count from HalfTurns, so label and points agree
 * on it.
 */
#include "skater/SpinCounter.h"

#include <cmath>

void SpinCounter::Start(float yawDegrees) {
  turned_ = 0;
  last_ = yawDegrees;
}

void SpinCounter::Track(float yawDegrees) {
  // From 350 to 10 the difference is -340, which the correction below makes 20. A real turn of
  // more than 180 between two calls would count the other way round.
  float step = std::fmod(yawDegrees - last_, 360.0f);
  if (step > 180) step -= 360;
  if (step < -180) step += 360;
  turned_ += step;
  last_ = yawDegrees;
}

int SpinCounter::HalfTurns(float degrees) {
  return static_cast<int>(std::floor((std::fabs(degrees) + kHalfTurnLeniency) / 180.0f));
}

std::string SpinCounter::Label(float degrees, bool goofy) {
  const int halves = HalfTurns(degrees);
  if (halves == 0) return {};
  const bool leftTurn = degrees < 0;
  const bool frontside = goofy ? !leftTurn : leftTurn;
  return std::string(frontside ? "Frontside " : "Backside ") + std::to_string(halves * 180);
}

int SpinCounter::Points(float degrees) {
  const int n = HalfTurns(degrees);
  return 5 * n * (n + 1);
}

std::string SpinCounter::TrickName(const std::string& trick, float degrees, bool goofy) {
  const std::string spin = Label(degrees, goofy);
  if (spin.empty()) return trick;
  if (trick.empty() || trick == "Ollie") return spin;
  const std::string nollie = "Nollie";
  if (trick.rfind(nollie, 0) == 0) {
    const std::string rest = trick.substr(nollie.size());
    return nollie + " " + spin + (rest.empty() ? "" : " " + rest);
  }
  return spin + " " + trick;
}
