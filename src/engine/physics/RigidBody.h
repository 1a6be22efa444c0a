#pragma once
// A rigid body on its object. The colliders on the object and its children (down to another
// body) form its shape. Kinematic bodies follow their transform; dynamic ones write it.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

enum class ForceMode {
  Force,           // newtons over the next step, mass counts
  Acceleration,    // m/s^2 over the next step, mass ignored
  Impulse,         // N*s at once, mass counts
  VelocityChange,  // m/s at once, mass ignored
};

// Per-axis locks (Bullet linear and angular factors).
enum RigidBodyConstraints : uint32_t {
  kConstraintsNone = 0,
  kFreezePositionX = 1 << 1,
  kFreezePositionY = 1 << 2,
  kFreezePositionZ = 1 << 3,
  kFreezeRotationX = 1 << 4,
  kFreezeRotationY = 1 << 5,
  kFreezeRotationZ = 1 << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// How a body moved by the physics is drawn between two physics steps.
enum class RigidBodyInterpolation {
  None,         // where the last step left it: a picture drawn between two steps stands still
  Interpolate,  // between the last two steps, by the share of a step the clock has built up
};

class GameObject;

class RigidBody : public Component {
 public:
  RigidBody();
  // Copies the settings, not the Bullet side (for Instantiate).
  RigidBody(const RigidBody& other);
  ~RigidBody() override;
  std::unique_ptr<Component> Clone() const override;

  float mass() const { return mass_; }
  void SetMass(float kg);
  float drag = 0;             // linear damping per second: v *= 1 / (1 + drag * dt) each step
  float angularDrag = 0.05f;  // the same for the angular velocity
  bool useGravity = true;

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second, world axes
  void SetAngularVelocity(Vec3 w);

  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool on);
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool on);
  // Continuous collision: a body that moves further than `sweptRadius` metres in one step is
  // swept as a sphere of that radius round its centre of mass and stops where the sphere meets
  // something, so a fast small body cannot pass through a thin wall between two steps. 0 is off.
  // (The world sweeps after each step itself: Bullet's own sweep skips compound shapes, which
  // every body here has.)
  float continuousRadius() const { return continuousRadius_; }
  void SetContinuousCollision(float sweptRadius);
  uint32_t constraints() const { return constraints_; }
  void SetConstraints(uint32_t c);

  // Sleep stops the body (velocities and forces queued for the next step dropped) until
  // something wakes it: a force, a non-zero velocity, WakeUp or a contact.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // Centre of mass in world space.
  Vec3 worldCenterOfMass() const;
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Moves a body to a placement through physics (teleport for dynamic bodies).
  void MovePosition(Vec3 p);

  // Interpolate draws the body, everything below it and the objects in `drawnAlong` part of the
  // way between its last two physics steps, so a window drawing more often than the physics
  // steps shows it moving in every frame. Only the picture moves: the transform, and everything
  // the game reads, stays where the physics put it. A body moved outside a physics step (a
  // teleport, a grind carrying it) is drawn where it was put.
  RigidBodyInterpolation interpolation = RigidBodyInterpolation::None;
  // Objects outside the body's hierarchy that are placed from it every frame (the camera rig
  // that follows the rider): drawn shifted by as much as the body's drawn position is.
  std::vector<Ref<GameObject>> drawnAlong;
  // Where the body is drawn, `stepShare` (0..1) of a step past its last step; false when it is
  // drawn where its transform is (interpolation off, no step yet, or moved since the last step).
  bool DrawnPose(float stepShare, Vec3& position, Quat& rotation) const;
  // The physics world records the placement each step starts from and ends at.
  void RecordStepStart();
  void RecordStepEnd();

  struct Impl;
  Impl& impl() { return *impl_; }

  void OnAttach() override;
  void OnDetach() override;
  void OnTransformChanged() override;
  void OnHierarchyActiveChanged() override;
  void OnEnabledChanged() override;

 private:
  float mass_ = 1;
  bool kinematic_ = false;
  bool detectCollisions_ = true;
  uint32_t constraints_ = kConstraintsNone;
  float continuousRadius_ = 0;
  Impl* impl_ = nullptr;
  // The placements the last physics step started from and left, for drawing between steps.
  struct Placement {
    Vec3 position{};
    Quat rotation{};
  };
  Placement stepStart_, stepEnd_;
  bool stepped_ = false;
};

}  // namespace engine
