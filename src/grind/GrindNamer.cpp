#include "grind/GrindNamer.h"

#include <cmath>

using engine::Vec3;

namespace {

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

struct Rate {
  const char* name;
  int perSecond;
};
constexpr Rate kRates[] = {
    {"50-50", 10},      {"5-0", 15},      {"Nosegrind", 15}, {"Crooked", 20},   {"Feeble", 20},
    {"Boardslide", 12}, {"Lipslide", 15}, {"Noseslide", 18}, {"Tailslide", 18},
};

}  // namespace

const char* GrindNamer::Name(const GrindPose& pose) {
  const Vec3 rail = Flat(pose.railDirection);
  const Vec3 board = Flat(pose.boardForward);
  float angle = Vec3::Angle(board, rail);  // 0..180
  if (angle > 90) angle = 180 - angle;

  if (angle < kAlongDegrees) {
    if (pose.tip > 0) return "5-0";
    if (pose.tip < 0) return "Nosegrind";
    return "50-50";
  }

  // Where the rail crosses the board: 0 at the centre between the trucks, +1 at the front
  // truck, -1 at the back one.
  const Vec3 mid = (pose.frontTruck + pose.backTruck) * 0.5f;
  const Vec3 half = Flat(pose.frontTruck - mid);
  const float halfLength2 = Vec3::Dot(half, half);
  const float along = halfLength2 > 1e-8f ? Vec3::Dot(Flat(pose.contact - mid), half) / halfLength2 : 0.0f;

  if (angle <= kAcrossDegrees) return along >= 0 ? "Crooked" : "Feeble";
  if (along > kEndZone) return "Noseslide";
  if (along < -kEndZone) return "Tailslide";
  // The sideways part of the approach: towards which side of the rail the skater moved.
  const float railLength2 = Vec3::Dot(rail, rail);
  Vec3 sideways = Flat(pose.approach);
  if (railLength2 > 1e-8f) sideways = sideways - rail * (Vec3::Dot(sideways, rail) / railLength2);
  return Vec3::Dot(board, sideways) >= 0 ? "Boardslide" : "Lipslide";
}

int GrindNamer::PointsPerSecond(const std::string& name) {
  for (const Rate& r : kRates)
    if (name == r.name) return r.perSecond;
  return 10;
}
