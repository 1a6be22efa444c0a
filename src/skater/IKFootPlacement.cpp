/*
 * Slides foot targets by the sticks and hands the board pair to the animator as foot goals. Start
 * stores the targets' rest places, and FeetOffset measures its offsets from those, so they do not
 * add up from call to call. FootWeight is the shared switch: it selects which pair FeetOffset
 * slides, which pair the getters and setters reach, and how strongly OnAnimatorIK pins the feet.
 */
#include "skater/IKFootPlacement.h"

using engine::Vec3;

namespace {

Vec3 LocalPos(const engine::Ref<engine::GameObject>& target) {
  const engine::GameObject* o = target.Get();
  return o ? o->transform().localPosition() : Vec3::Zero();
}

// P + (Q - P) * k per component.
void MoveTowards(const engine::Ref<engine::GameObject>& target, Vec3 q, float k) {
  engine::GameObject* o = target.Get();
  if (!o) return;
  const Vec3 p = o->transform().localPosition();
  o->transform().SetLocalPosition({p.x + (q.x - p.x) * k, p.y + (q.y - p.y) * k, p.z + (q.z - p.z) * k});
}

void Place(const engine::Ref<engine::GameObject>& target, Vec3 p) {
  if (engine::GameObject* o = target.Get()) o->transform().SetLocalPosition(p);
}

}  // namespace

void IKFootPlacement::Start() {
  engine::Animator* anim = gameObject()->GetComponent<engine::Animator>();
  Animator.Reset(anim);
  // Without the foot-goal pass the feet would never be pinned.
  if (anim) anim->ikPass = true;
  // Must be read before the first FeetOffset moves the targets. A target that is not set gets zero
  // as its rest place.
  DefaultFFPos = LocalPos(FrontFoot);
  DefaultBFPos = LocalPos(BackFoot);
  DefaultFFAPos = LocalPos(FrontFootAir);
  DefaultBFAPos = LocalPos(BackFootAir);
}

void IKFootPlacement::FeetOffset(float rx, float ry, float lx, float ly, bool NollieFirst) {
  // The wider side is the way each stick pops: down for the back foot, up for the front. Callers
  // may pass values beyond 1, and the sideways ones are used unclamped.
  const float ryc = engine::mathf::Clamp(ry, -0.5f, 0.2f);
  const float lyc = engine::mathf::Clamp(ly, -0.2f, 0.5f);

  if (FootWeight != 0) {
    const Vec3 front{DefaultFFPos.x + FrontFootMaxOffset.x * lx, DefaultFFPos.y + lyc * 0.2f,
                     DefaultFFPos.z + lyc * FrontFootMaxOffset.y};
    // Each call covers a hundredth of the distance left, so the target eases in without
    // overshooting.
    MoveTowards(FrontFoot, front, 0.01f);
    // Minus because this stick pops downwards: ry = -0.8 clamps to -0.5, and -(-0.5) * 0.2 raises
    // the target by 0.1, just as ly = 0.8 does for the front foot.
    const Vec3 back{DefaultBFPos.x + BackFootMaxOffset.x * rx, DefaultBFPos.y - ryc * 0.2f,
                    DefaultBFPos.z + ryc * BackFootMaxOffset.y};
    MoveTowards(BackFoot, back, 0.01f);
    // Put back at rest while on the board, so the next trick starts its air movement from there.
    Place(FrontFootAir, DefaultFFAPos);
    Place(BackFootAir, DefaultBFAPos);
    return;
  }

  // Centred sticks let the feet settle more gently than a stick that is being worked.
  const float k = (rx + ry + lx + ly == 0) ? 0.05f : 0.1f;
  // The foot that popped lifts less than the one that flicks.
  const float frontLift = NollieFirst ? 0.1f : 0.2f;
  const float backLift = NollieFirst ? 0.2f : 0.1f;
  // With NollieFirst false and ly at 0.5 or more, the front target aims 0.2 + 0.05 = 0.25 above
  // its rest height.
  const Vec3 front{DefaultFFAPos.x + FrontFootMaxOffset.x * 1.5f * lx, frontLift + DefaultFFAPos.y + lyc * 0.1f,
                   DefaultFFAPos.z + lyc * (FrontFootMaxOffset.y * 1.2f)};
  MoveTowards(FrontFootAir, front, k);
  const Vec3 back{DefaultBFAPos.x + BackFootMaxOffset.x * 1.5f * rx, backLift + DefaultBFAPos.y - ryc * 0.1f,
                  DefaultBFAPos.z + ryc * (BackFootMaxOffset.y * 1.2f)};
  MoveTowards(BackFootAir, back, k);
}

void IKFootPlacement::OnAnimatorIK(int layer) {
  engine::Animator* anim = Animator.Get();
  if (!anim) return;
  using engine::AvatarIKGoal;
  // At weight 0 the goals set below have no effect and the animation places the feet.
  anim->SetIKPositionWeight(AvatarIKGoal::LeftFoot, FootWeight);
  anim->SetIKPositionWeight(AvatarIKGoal::RightFoot, FootWeight);
  anim->SetIKRotationWeight(AvatarIKGoal::LeftFoot, FootWeight);
  anim->SetIKRotationWeight(AvatarIKGoal::RightFoot, FootWeight);
  const engine::GameObject* front = FrontFoot.Get();
  const engine::GameObject* back = BackFoot.Get();
  if (front) anim->SetIKPosition(AvatarIKGoal::LeftFoot, front->transform().position());
  if (back) anim->SetIKPosition(AvatarIKGoal::RightFoot, back->transform().position());
  if (front) anim->SetIKRotation(AvatarIKGoal::LeftFoot, front->transform().rotation());
  if (back) anim->SetIKRotation(AvatarIKGoal::RightFoot, back->transform().rotation());
}

Vec3 IKFootPlacement::GetFrontFootPos() const {
  const engine::GameObject* o = ActiveFront();
  return o ? o->transform().localPosition() : Vec3::Zero();
}

Vec3 IKFootPlacement::GetBackFootPos() const {
  const engine::GameObject* o = ActiveBack();
  return o ? o->transform().localPosition() : Vec3::Zero();
}

void IKFootPlacement::SetFrontFootPos(Vec3 v) {
  // The target is picked by FootWeight at the time of the call, so set the weight first or the
  // other pair moves.
  if (engine::GameObject* o = ActiveFront()) o->transform().SetLocalPosition(v);
}

void IKFootPlacement::SetBackFootPos(Vec3 v) {
  if (engine::GameObject* o = ActiveBack()) o->transform().SetLocalPosition(v);
}
