/*
 * Update moves release_ towards 1 while pushing and back to 0 otherwise, and OnAnimatorIK lowers
 * the right foot's goal weights by that share.
 */
#include "skater/PushAnimation.h"

#include <algorithm>

#include "engine/Engine.h"
#include "skater/SkController.h"

bool PushAnimation::Pushing() const {
  const SkController* c = Controller.Get();
  if (!c || !c->IsGrounded || c->IsGrinding) return false;
  return engine().input().GetButton("Push") || (c->PushButton && c->PushButton->pressed);
}

void PushAnimation::Update() {
  const bool pushing = Pushing();
  if (engine::Animator* a = Animator.Get()) a->SetBool("Push", pushing);
  // With BlendTime 0.15, a 0.03 s frame moves release_ by 0.2; at zero it switches in one frame.
  const float step = BlendTime > 0 ? engine().time().deltaTime / BlendTime : 1;
  release_ = std::clamp(release_ + (pushing ? step : -step), 0.0f, 1.0f);
}

void PushAnimation::OnAnimatorIK(int) {
  engine::Animator* a = Animator.Get();
  if (!a || release_ == 0) return;
  using engine::AvatarIKGoal;
  const float keep = 1 - release_;
  // Scales the weight IKFootPlacement has just set, so a foot already free at 0 stays free.
  a->SetIKPositionWeight(AvatarIKGoal::RightFoot, a->GetIKPositionWeight(AvatarIKGoal::RightFoot) * keep);
  a->SetIKRotationWeight(AvatarIKGoal::RightFoot, a->GetIKRotationWeight(AvatarIKGoal::RightFoot) * keep);
}
