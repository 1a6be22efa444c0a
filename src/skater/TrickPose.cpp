#include "skater/TrickPose.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "skater/Combo.h"
#include "skater/SkController.h"
#include "skater/Skateboard.h"

using engine::Quat;
using engine::Vec3;

namespace {
constexpr float kUpperArm = 0.28f, kForeArm = 0.26f;  // the figure's arm bones
const char* kArmPaths[2][2] = {{"Hips/Spine/Chest/LeftArm", "Hips/Spine/Chest/LeftArm/LeftForeArm"},
                               {"Hips/Spine/Chest/RightArm", "Hips/Spine/Chest/RightArm/RightForeArm"}};
}  // namespace

void TrickPose::Start() {
  if (engine::GameObject* c = character.Get()) {
    characterRest_ = c->transform().localPosition();
    for (int side = 0; side < 2; ++side)
      for (int bone = 0; bone < 2; ++bone) arms_[side][bone] = c->Find(kArmPaths[side][bone]);
    spine_ = c->Find("Hips/Spine");
  }
}

bool TrickPose::GripPoint(const std::string& grab, Vec3& local, bool& frontHand) const {
  // The rider faces the board's right (toe) edge with his left side to the nose: the left
  // hand is the front hand.
  if (grab == "Indy")
    local = {DeckEdge, DeckTop, -0.05f}, frontHand = false;
  else if (grab == "Tail grab")
    local = {0, DeckTop, -NoseZ}, frontHand = false;
  else if (grab == "Melon")
    local = {-DeckEdge, DeckTop, 0.05f}, frontHand = true;
  else if (grab == "Nose grab")
    local = {0, DeckTop, NoseZ}, frontHand = true;
  else
    return false;
  return true;
}

void TrickPose::FixedUpdate() {
  const Combo* c = combo.Get();
  Skateboard* sb = board.Get();
  engine::GameObject* figure = character.Get();
  if (!c || !sb) return;
  engine::Transform& b = sb->transform();
  const float dt = engine().time().fixedDeltaTime;
  // The fall of a bail poses the rider itself; once he is back, he stands as he was built.
  if (const SkController* sk = c->skater.Get(); sk && sk->Bailing) {
    afterBail_ = true;
    return;
  }
  if (afterBail_) {
    afterBail_ = false;
    grab_ = 0;
    if (figure) figure->transform().SetLocalPosition(characterRest_);
  }

  const ManualBalance& manual = c->Manual();
  if (manual.Active() && !sb->Trick) {
    // Tipped about the axle still on the ground: the back one for a manual, the front one for
    // a nose manual.
    const float tilt = manual.TiltDegrees();
    const Vec3 pivot{0, 0, tilt > 0 ? -AxleZ : AxleZ};
    const Quat r = Quat::Euler(-tilt, 0, 0);
    b.SetLocalPositionAndRotation(pivot - r * pivot, r);
    if (figure) figure->transform().SetLocalRotation(Quat::Euler(-tilt * LeanShare, 90, 0));
  }

  const bool grabbing = !c->GrabName().empty();
  const float was = grab_;
  grab_ = std::clamp(grab_ + (grabbing ? dt : -dt) / GrabEase, 0.0f, 1.0f);
  if (grab_ > 0 || was > 0) {
    const float k = grab_ * grab_ * (3 - 2 * grab_);  // eased
    // A board trick's animation still owns the board; the rider tucks down to it all the same.
    if (!sb->Trick) b.SetLocalPosition({0, GrabLift * k, 0});
    if (figure) figure->transform().SetLocalPosition(characterRest_ + Vec3{0, -GrabTuck * k, 0});
  }
}

void TrickPose::LateUpdate() {
  const Combo* c = combo.Get();
  const Skateboard* sb = board.Get();
  if (!c || !sb || grab_ <= 0) return;
  Vec3 grip;
  bool front = false;
  if (!GripPoint(c->GrabName(), grip, front)) return;
  engine::GameObject* upper = arms_[front ? 0 : 1][0];
  engine::GameObject* fore = arms_[front ? 0 : 1][1];
  const engine::GameObject* figure = character.Get();
  if (!upper || !fore || !figure) return;

  // The rider bends over the board first, then two bones run from the shoulder to the grip,
  // the elbow bent out in front of the chest.
  const float k = grab_ * grab_ * (3 - 2 * grab_);
  if (spine_)
    spine_->transform().SetLocalRotation(Quat::Euler(GrabBend * k, 0, 0) * spine_->transform().localRotation());
  const Vec3 shoulder = upper->transform().position();
  const Vec3 target = sb->transform().TransformPoint(grip);
  Vec3 toTarget = target - shoulder;
  const float reach = std::clamp(toTarget.Length(), 0.05f, kUpperArm + kForeArm - 0.001f);
  const Vec3 along = toTarget.Normalized();
  Vec3 bend = figure->transform().forward() - along * Vec3::Dot(figure->transform().forward(), along);
  if (bend.Length() < 1e-4f) bend = figure->transform().up();
  bend = bend.Normalized();
  const float x = (kUpperArm * kUpperArm - kForeArm * kForeArm + reach * reach) / (2 * reach);
  const float h = std::sqrt(std::max(0.0f, kUpperArm * kUpperArm - x * x));
  const Vec3 elbow = shoulder + along * x + bend * h;
  const Vec3 hand = shoulder + along * reach;
  const Vec3 down{0, -1, 0};
  const Quat upperAim = Quat::FromToRotation(down, elbow - shoulder);
  const Quat foreAim = Quat::FromToRotation(down, hand - elbow);
  upper->transform().SetRotation(Quat::Slerp(upper->transform().rotation(), upperAim, k));
  fore->transform().SetRotation(Quat::Slerp(fore->transform().rotation(), foreAim, k));
}
