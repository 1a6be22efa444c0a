/*
 * Stores placement relative to the parent and derives world values on demand. World setters
 * convert through the parent into local values, and each setter ends in MarkChanged. Readers go
 * through UpdateWorld, which fills the cache from the parent chain.
 */
#include "engine/Transform.h"

#include "engine/GameObject.h"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

// Asking the parent for its values refreshes it first, so the recursion climbs only to the nearest
// valid ancestor. Scales multiply per axis: parent (2,1,1) and local (3,1,1) give (6,1,1).
void Transform::UpdateWorld() const {
  if (worldValid_) return;
  if (Transform* p = parent()) {
    worldRotation_ = p->rotation() * localRotation_;
    worldPosition_ = p->TransformPoint(localPosition_);
    worldScale_ = Vec3::Scale(p->lossyScale(), localScale_);
  } else {
    worldRotation_ = localRotation_;
    worldPosition_ = localPosition_;
    worldScale_ = localScale_;
  }
  worldValid_ = true;
}

// UpdateWorld only ever sets worldValid_, so a setter that left out this call could leave old
// world values in use.
void Transform::MarkChanged() { owner_->NotifyTransformChanged(); }

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkChanged();
}
void Transform::SetLocalRotation(Quat q) {
  // Normalizing keeps rounding errors from building up over repeated Rotate calls.
  localRotation_ = q.Normalized();
  MarkChanged();
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkChanged();
}
void Transform::SetLocalPositionAndRotation(Vec3 p, Quat q) {
  localPosition_ = p;
  localRotation_ = q.Normalized();
  MarkChanged();
}

Vec3 Transform::position() const {
  UpdateWorld();
  return worldPosition_;
}
Quat Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}
Vec3 Transform::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}

void Transform::SetPosition(Vec3 p) {
  Transform* par = parent();
  localPosition_ = par ? par->InverseTransformPoint(p) : p;
  MarkChanged();
}
void Transform::SetRotation(Quat q) {
  Transform* par = parent();
  // Undoes the parent's turn, as UpdateWorld multiplies parent by local: under a parent at 90
  // degrees, a wanted 120 about the same axis is stored as 30.
  localRotation_ = (par ? par->rotation().Inverse() * q : q).Normalized();
  MarkChanged();
}
void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  Transform* par = parent();
  localPosition_ = par ? par->InverseTransformPoint(p) : p;
  localRotation_ = (par ? par->rotation().Inverse() * q : q).Normalized();
  MarkChanged();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  UpdateWorld();
  return worldPosition_ + worldRotation_ * Vec3::Scale(worldScale_, local);
}

// Reverses TransformPoint step by step. An axis with zero scale yields 0: at position (1,0,0),
// unrotated, with scale (2,2,0), world (5,4,3) becomes (2,2,0).
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  UpdateWorld();
  Vec3 v = worldRotation_.Inverse() * (world - worldPosition_);
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDiv(v.x, worldScale_.x), safeDiv(v.y, worldScale_.y), safeDiv(v.z, worldScale_.z)};
}

// Multiplying on the right makes the turn apply about the object's own axes.
void Transform::Rotate(Vec3 eulerDeg) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDeg)); }

void Transform::RotateLocalAxis(Vec3 axis, float deg) { SetLocalRotation(localRotation_ * Quat::AngleAxis(deg, axis)); }

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 dir = target - position();
  // A target closer than about 1e-6 units gives no usable direction, so the rotation stays.
  if (dir.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(dir, worldUp));
}

}  // namespace engine
