// The two-bone foot solver of the Animator's foot-goal pass.
#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/animation/Animator.h"

namespace engine {

namespace {

// The shortest rotation taking direction a to direction b. Unlike Quat::FromToRotation it keeps
// tiny angles, which matter for millimetre foot placement.
Quat ExactFromTo(Vec3 a, Vec3 b) {
  a = a.Normalized();
  b = b.Normalized();
  float d = Vec3::Dot(a, b);
  if (d < -0.99999f) {
    Vec3 axis = Vec3::Cross(Vec3::Right(), a);
    if (axis.SqrLength() < 1e-6f) axis = Vec3::Cross(Vec3::Up(), a);
    return Quat::AngleAxis(180.0f, axis);
  }
  Vec3 c = Vec3::Cross(a, b);
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

// A unit vector perpendicular to dir, as close to hint as possible.
Vec3 Perpendicular(Vec3 dir, Vec3 hint) {
  Vec3 p = hint - dir * Vec3::Dot(hint, dir);
  if (p.SqrLength() > 1e-10f) return p.Normalized();
  p = Vec3::Cross(dir, Vec3::Right());
  if (p.SqrLength() < 1e-6f) p = Vec3::Cross(dir, Vec3::Up());
  return p.Normalized();
}

}  // namespace

void SolveTwoBoneIK(LegChain& leg, Vec3 goalPosition, float positionWeight, Quat goalRotation, float rotationWeight) {
  GameObject* upper = leg.upper.Get();
  GameObject* lower = leg.lower.Get();
  GameObject* foot = leg.foot.Get();
  if (!upper || !lower || !foot) return;
  positionWeight = mathf::Clamp01(positionWeight);
  rotationWeight = mathf::Clamp01(rotationWeight);
  Transform& hip = upper->transform();
  Transform& knee = lower->transform();
  Transform& ankle = foot->transform();

  if (positionWeight > 0) {
    Vec3 a = hip.position(), b = knee.position(), c = ankle.position();
    Vec3 target = Vec3::Lerp(c, goalPosition, positionWeight);
    float upperLen = (b - a).Length(), lowerLen = (c - b).Length();
    Vec3 toTarget = target - a;
    float dist = toTarget.Length();
    if (upperLen > 1e-5f && lowerLen > 1e-5f && dist > 1e-5f) {
      Vec3 dir = toTarget / dist;
      // The knee stays in the plane through hip, goal and the knee as it is now, on its side of
      // the hip-goal line. When the thigh already points at the goal the current bend decides,
      // and a straight leg bends towards the hip's forward.
      Vec3 hint = b - a;
      if (Vec3::Cross(hint, dir).SqrLength() < 1e-10f * hint.SqrLength()) {
        Vec3 chord = (c - a).Normalized();
        hint = (b - a) - chord * Vec3::Dot(b - a, chord);
        if (hint.SqrLength() < 1e-10f) hint = hip.forward();
      }
      Vec3 pole = Perpendicular(dir, hint);
      float reach = std::clamp(dist, std::max(std::abs(upperLen - lowerLen), 1e-4f), upperLen + lowerLen);
      // Law of cosines for the angle at the hip between the leg's chord and the upper bone.
      float cosHip =
          std::clamp((upperLen * upperLen + reach * reach - lowerLen * lowerLen) / (2 * upperLen * reach), -1.0f, 1.0f);
      float sinHip = std::sqrt(std::max(0.0f, 1 - cosHip * cosHip));
      Vec3 kneeGoal = a + dir * (upperLen * cosHip) + pole * (upperLen * sinHip);
      hip.SetRotation(ExactFromTo(b - a, kneeGoal - a) * hip.rotation());
      Vec3 b2 = knee.position(), c2 = ankle.position();
      knee.SetRotation(ExactFromTo(c2 - b2, target - b2) * knee.rotation());
    }
  }
  if (rotationWeight > 0) ankle.SetRotation(Quat::Slerp(ankle.rotation(), goalRotation, rotationWeight));
}

}  // namespace engine
