/*
 * Keeps a body's settings in the component and mirrors them onto a Bullet body that exists between
 * OnAttach and OnDetach. Mass, kinematic, sweep and collision changes are stored and the body is
 * queued with the world, while velocities, forces and constraints reach Bullet at once. Transform
 * changes go to Bullet through Teleport, except while the world is writing a simulated placement
 * back. Without a Bullet body the settings still hold, but velocities and forces are dropped. The
 * recorded start and end of a step let DrawnPose blend a picture between them.
 */
#include "engine/physics/RigidBody.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsImpl.h"

namespace engine {

namespace {
// Bullet treats a mass of 0 as static; a dynamic body keeps at least this much.
constexpr float kMinMass = 1e-7f;
}  // namespace

RigidBody::RigidBody() = default;

// The Bullet pointer and the step record keep their defaults, so a copy has no velocity and no
// drawn pose until it is attached and stepped itself.
RigidBody::RigidBody(const RigidBody& other)
    : Component(other),
      drag(other.drag),
      angularDrag(other.angularDrag),
      useGravity(other.useGravity),
      interpolation(other.interpolation),  // not drawnAlong: those objects follow the original
      mass_(other.mass_),
      kinematic_(other.kinematic_),
      detectCollisions_(other.detectCollisions_),
      constraints_(other.constraints_),
      continuousRadius_(other.continuousRadius_) {}

RigidBody::~RigidBody() {
  if (impl_) OnDetach();
}

std::unique_ptr<Component> RigidBody::Clone() const { return std::make_unique<RigidBody>(*this); }

void RigidBody::SetMass(float kg) {
  // Zero and negative masses both end up at the minimum, so a dynamic body never turns static by
  // its mass.
  mass_ = std::max(kMinMass, kg);
  if (impl_) impl_->world->QueueBody(this);
}

Vec3 RigidBody::velocity() const { return impl_ ? FromBt(impl_->body->getLinearVelocity()) : Vec3{}; }

void RigidBody::SetVelocity(Vec3 v) {
  if (!impl_) return;
  // Bullet does not apply the factor to a velocity set directly, so locked axes are masked here:
  // with Y frozen, (3, 5, 0) becomes (3, 0, 0).
  impl_->body->setLinearVelocity(ToBt(v) * impl_->LinearFactor());
  // Setting zero leaves a sleeping body asleep.
  if (v.SqrLength() > 0) impl_->body->activate(true);
}

Vec3 RigidBody::angularVelocity() const { return impl_ ? FromBt(impl_->body->getAngularVelocity()) : Vec3{}; }

void RigidBody::SetAngularVelocity(Vec3 w) {
  if (!impl_) return;
  impl_->body->setAngularVelocity(ToBt(w) * impl_->AngularFactor());
  if (w.SqrLength() > 0) impl_->body->activate(true);
}

void RigidBody::SetKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (impl_) impl_->world->QueueBody(this);
}

void RigidBody::SetContinuousCollision(float sweptRadius) {
  // Negative radii become 0, which means off.
  continuousRadius_ = sweptRadius > 0 ? sweptRadius : 0;
  if (impl_) impl_->world->QueueBody(this);
}

void RigidBody::SetDetectCollisions(bool on) {
  if (detectCollisions_ == on) return;
  detectCollisions_ = on;
  if (impl_) impl_->world->QueueBody(this);
}

void RigidBody::SetConstraints(uint32_t c) {
  constraints_ = c;
  if (impl_) impl_->ApplyFactors();
}

void RigidBody::Sleep() {
  // A kinematic body is kept permanently active by ApplyMassAndFlags, so it has no sleep state to
  // enter.
  if (!impl_ || kinematic_) return;
  impl_->body->setLinearVelocity(btVector3(0, 0, 0));
  impl_->body->setAngularVelocity(btVector3(0, 0, 0));
  impl_->body->clearForces();  // a push queued for the next step must not wake it moving
  impl_->body->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
  if (impl_ && !kinematic_) impl_->body->activate(true);
}

bool RigidBody::IsSleeping() const { return impl_ && impl_->body->getActivationState() == ISLAND_SLEEPING; }

Vec3 RigidBody::worldCenterOfMass() const {
  if (!impl_) return gameObject() ? transform().position() : Vec3{};
  // Queued collider changes can move the centre of mass, so they are applied before comOffset is
  // read. An unrotated object at (0, 2, 0) with offset (0, 0.5, 0) gives (0, 2.5, 0).
  impl_->world->Flush();
  return FromBt((impl_->ObjectPlacement() * impl_->comOffset).getOrigin());
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
  if (!impl_ || kinematic_) return;
  btRigidBody& b = *impl_->body;
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(f); break;
    // Bullet divides by mass, so multiplying first cancels it: 10 m/s^2 on 80 kg is passed as 800
    // N.
    case ForceMode::Acceleration: b.applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: b.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b.applyCentralImpulse(f * mass_); break;
  }
  b.activate(true);
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
  if (!impl_ || kinematic_) return;
  // The lever arm below is measured from the centre of mass, which queued changes may still shift.
  impl_->world->Flush();
  btRigidBody& b = *impl_->body;
  btVector3 f = ToBt(force);
  btVector3 arm = ToBt(worldPosition) - b.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b.applyForce(f, arm); break;
    case ForceMode::Acceleration: b.applyForce(f * mass_, arm); break;
    case ForceMode::Impulse: b.applyImpulse(f, arm); break;
    // Mass cancels out of the spin as well as the speed, because ApplyMassAndFlags makes the
    // inertia proportional to mass.
    case ForceMode::VelocityChange: b.applyImpulse(f * mass_, arm); break;
  }
  b.activate(true);
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
  if (!impl_ || kinematic_) return;
  impl_->world->Flush();
  btRigidBody& b = *impl_->body;
  btVector3 t = ToBt(torque);
  // Acceleration and velocity-change torques ignore the inertia: scale by the inertia tensor
  // so Bullet's division by it cancels.
  auto inertiaTimes = [&](const btVector3& v) {
    btMatrix3x3 inertia = b.getInvInertiaTensorWorld();
    // A zero determinant means the body cannot be turned about some axis and the tensor has no
    // inverse; the torque then becomes zero.
    return inertia.determinant() != 0 ? inertia.inverse() * v : btVector3(0, 0, 0);
  };
  switch (mode) {
    case ForceMode::Force: b.applyTorque(t); break;
    case ForceMode::Acceleration: b.applyTorque(inertiaTimes(t)); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b.applyTorqueImpulse(inertiaTimes(t)); break;
  }
  b.activate(true);
}

// Only the transform is set; Bullet follows through OnTransformChanged and Teleport.
void RigidBody::MovePosition(Vec3 p) { transform().SetPosition(p); }

void RigidBody::RecordStepStart() {
  if (interpolation == RigidBodyInterpolation::None) return;
  stepStart_ = {transform().position(), transform().rotation()};
}

void RigidBody::RecordStepEnd() {
  if (interpolation == RigidBodyInterpolation::None) return;
  stepEnd_ = {transform().position(), transform().rotation()};
  stepped_ = true;
}

bool RigidBody::DrawnPose(float stepShare, Vec3& position, Quat& rotation) const {
  if (interpolation == RigidBodyInterpolation::None || !stepped_) return false;
  const Transform& t = transform();
  // Set since the step (a teleport, a respawn, a grind that carries the body every frame): that
  // placement is the one to draw.
  if (t.position() != stepEnd_.position || t.rotation() != stepEnd_.rotation) return false;
  const float share = std::clamp(stepShare, 0.0f, 1.0f);
  // The picture trails the physics by up to one step: from x = 2 to x = 3 with a share of 0.25,
  // the body is drawn at 2.25.
  position = stepStart_.position + (stepEnd_.position - stepStart_.position) * share;
  rotation = Quat::Slerp(stepStart_.rotation, stepEnd_.rotation, share);
  return true;
}

// Creates the Bullet body with an empty compound and no motion state, so placements come back only
// through the world's own write-back. The body is not added to Bullet here, just queued.
void RigidBody::OnAttach() {
  impl_ = new Impl();
  impl_->owner = this;
  impl_->world = &scene().physics().impl();
  impl_->compound = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, impl_->compound.get());
  impl_->body = std::make_unique<btRigidBody>(info);
  impl_->body->setUserIndex(static_cast<int>(PhysicsObjectKind::Body));
  impl_->body->setUserPointer(this);
  impl_->world->bodies.push_back(this);
  impl_->world->QueueBody(this);
  // Colliders already below now belong to this body, or leave the body above.
  for (Collider* c : gameObject()->GetComponentsInChildren<Collider>(true))
    if (c->impl()) impl_->world->QueueCollider(c->impl());
}

// Unhooks the body from each place that holds a raw pointer to it before freeing the Impl. The
// world's lists go first, then the colliders, then Bullet's user pointer.
void RigidBody::OnDetach() {
  if (!impl_) return;
  PhysicsWorld::Impl* world = impl_->world;
  auto drop = [this](std::vector<RigidBody*>& v) { v.erase(std::remove(v.begin(), v.end(), this), v.end()); };
  drop(world->bodies);
  drop(world->dirtyBodies);
  drop(world->bodiesToCheck);
  for (auto& child : impl_->children) {
    if (child.collider && child.collider->impl()) {
      // The collider outlives this body, so its link is cleared and it is queued to be assigned
      // afresh.
      child.collider->impl()->body = nullptr;
      world->QueueCollider(child.collider->impl());
    }
    // The compound refers to its child shapes by raw pointer, so they must not be freed ahead of
    // it.
    if (child.shape) world->sharedShapeGraveyard.push_back(child.shape);
  }
  // Bullet may still report the buried body, and this keeps such a report from leading back to the
  // component.
  impl_->body->setUserPointer(nullptr);
  impl_->body->setUserIndex(static_cast<int>(PhysicsObjectKind::None));
  // Bullet may still list the body until the next set point: its shape must outlive it.
  world->shapeGraveyard.push_back(std::move(impl_->compound));
  // A body that never entered the world is simply destroyed with the Impl below.
  if (impl_->inWorld) world->Bury(std::move(impl_->body));
  delete impl_;
  impl_ = nullptr;
}

void RigidBody::OnTransformChanged() {
  // The world's write-back also changes the transform. Treating that as a teleport would wake the
  // body after every step, and it could never fall asleep.
  if (!impl_ || impl_->world->writingBack == this) return;
  impl_->Teleport();
}

void RigidBody::OnHierarchyActiveChanged() {
  if (impl_) impl_->world->QueueBody(this);
}

void RigidBody::OnEnabledChanged() {
  if (impl_) impl_->world->QueueBody(this);
}

// ---- RigidBody::Impl

bool RigidBody::Impl::Participates() const {
  return owner->IsAlive() && owner->enabled() && owner->gameObject()->IsAlive() &&
         owner->gameObject()->activeInHierarchy();
}

// The object's origin without scale. Bullet places a body by its centre of mass, so callers
// multiply by comOffset.
btTransform RigidBody::Impl::ObjectPlacement() const {
  const Transform& t = owner->transform();
  return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

void RigidBody::Impl::Teleport() {
  btTransform placement = ObjectPlacement() * comOffset;
  body->setWorldTransform(placement);
  // Bullet works out a kinematic body's velocity from the gap between this transform and the
  // current one, so the old value is left for it to push contacts with. For a dynamic body the
  // jump must not count as motion.
  if (!owner->isKinematic()) body->setInterpolationWorldTransform(placement);
  if (inWorld) {
    // Refreshes the broadphase box so that queries before the next step find the body in its new
    // place.
    world->world.updateSingleAabb(body.get());
    body->activate(true);
  }
}

// 1 leaves an axis free and 0 locks it: kFreezePositionY alone gives (1, 0, 1).
btVector3 RigidBody::Impl::LinearFactor() const {
  uint32_t c = owner->constraints();
  return {c & kFreezePositionX ? 0.0f : 1.0f, c & kFreezePositionY ? 0.0f : 1.0f, c & kFreezePositionZ ? 0.0f : 1.0f};
}

btVector3 RigidBody::Impl::AngularFactor() const {
  uint32_t c = owner->constraints();
  return {c & kFreezeRotationX ? 0.0f : 1.0f, c & kFreezeRotationY ? 0.0f : 1.0f, c & kFreezeRotationZ ? 0.0f : 1.0f};
}

// Bullet's factors scale only what forces and impulses add, so the velocity the body already has
// is masked separately.
void RigidBody::Impl::ApplyFactors() {
  btVector3 lin = LinearFactor(), ang = AngularFactor();
  body->setLinearFactor(lin);
  body->setAngularFactor(ang);
  // A frozen axis keeps no velocity of its own either.
  body->setLinearVelocity(body->getLinearVelocity() * lin);
  body->setAngularVelocity(body->getAngularVelocity() * ang);
}

void RigidBody::Impl::ApplyMassAndFlags() {
  int flags = body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (owner->isKinematic()) {
    body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    // A kinematic body that fell asleep would stop following its transform's moves.
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    btScalar mass = owner->mass();
    // unitInertia is the inertia for 1 kg, so 0.4 on an axis becomes 2 at 5 kg. A non-zero mass
    // also clears the static flag that Bullet sets for mass 0.
    body->setMassProps(mass, unitInertia * mass);
    // Bullet's ordinary setter cannot leave DISABLE_DEACTIVATION, hence the forced one. Other
    // states are kept, so a sleeping body stays asleep when its settings are applied again.
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
  }
  // The world-space inverse inertia, which AddTorque reads, is derived from the mass properties
  // set above.
  body->updateInertiaTensor();
  ApplyFactors();
}

}  // namespace engine
