/*
 * Runs a board trick around the Trick flag: PerformTrick raises it, stamps the start time,
 * switches the colliders off and sets the foot weight to 0, and FixedUpdate lowers it once
 * TrickDuration has passed. The factor setters only store clamped values, which the next physics
 * step turns into rotations of the board and the character. Start looks up the animator and the
 * controller; where either is missing, the code that needs it is skipped.
 */
#include "skater/Skateboard.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "skater/IKFootPlacement.h"
#include "skater/SkController.h"

using engine::Quat;
using engine::Vec3;

void Skateboard::Start() {
  SkateAnimator.Reset(gameObject()->GetComponent<engine::Animator>());
  engine::GameObject* player = scene().FindWithTag("Player");
  Controller.Reset(player ? player->GetComponent<SkController>() : nullptr);
}

void Skateboard::PerformTrick(const std::string& trickName) {
  if (Trick) return;
  Trick = true;
  EnableColliders(false);
  TrickStartTime = engine().time().Now();
  SetFootWeight(0);
  if (engine::Animator* anim = SkateAnimator.Get()) anim->SetTrigger(trickName);
}

Quat Skateboard::GetLocalRot() const {
  if (Trick) return Quat::Identity();
  return transform().localRotation();
}

// Input from -2 to 2 is halved into -1..1, so 1 gives 0.5 and 3 is first cut to 2 and gives 1.
void Skateboard::SetBoneFactor(float f) { BoneFactor = engine::mathf::Clamp(f, -2.0f, 2.0f) * 0.5f; }

void Skateboard::SetRotateFactor(float f) { RotateFactor = engine::mathf::Clamp(f, -1.0f, 1.0f); }

void Skateboard::FixedUpdate() {
  engine::Transform& board = transform();
  engine::GameObject* character = Character.Get();
  const float now = engine().time().Now();
  const float end = TrickStartTime + TrickDuration;
  const float yaw = RotateFactor * static_cast<float>(MaxFeetRotation);
  const float pitch = BoneAngle * BoneFactor;

  // This comes before the time check, so a grounded board without a trick returns to rest even
  // while the last trick's time is still running.
  if (!Trick && IsGrounded && !IsGrinding) {
    zRot = 0;
    board.SetLocalPositionAndRotation(Vec3::Zero(), Quat::Identity());
    if (character) character->transform().SetLocalRotation(Quat::Euler(0, 90, 0));
  }

  // The trick animation alone moves the board until its time is up.
  if (now < end) return;

  const Quat target = Quat::Euler(pitch, yaw, zRot);
  // The body rests at 90 and turns half as far as the board: at factor 1 and a maximum of 30, the
  // board yaws 30 and the body stands at 105.
  const float bodyYaw = 90 + RotateFactor * 0.5f * static_cast<float>(MaxFeetRotation);

  if (now > end && !IsGrounded && !ControllerGrinding()) {
    if (Trick) {
      SetFootWeight(1);
      board.SetLocalRotation(Quat::Identity());
      Trick = false;
      EnableColliders(true);
    }
    // Each step covers half of the angle still left, so 20 degrees off becomes 10, then 5.
    board.SetLocalRotation(Quat::Slerp(board.localRotation(), target, 0.5f));
    if (character) {
      engine::Transform& body = character->transform();
      body.SetLocalRotation(Quat::Slerp(body.localRotation(), Quat::Euler(0, bodyYaw, pitch), 0.2f));
    }
  }

  // A trick that outlasts the airtime ends on the ground; its colliders stay off until a later
  // trick ends in the air.
  if (IsGrounded && Trick) {
    SetFootWeight(1);
    Trick = false;
  }

  // Asks the controller itself, not the mirrored IsGrinding used above.
  if (ControllerGrinding()) {
    board.SetLocalRotation(Quat::Slerp(board.localRotation(), target, 0.5f));
    if (character) {
      engine::Transform& body = character->transform();
      body.SetLocalRotation(Quat::Slerp(body.localRotation(), Quat::Euler(0, bodyYaw, pitch * 0.4f), 0.2f));
    }
  }
}

void Skateboard::SetFootWeight(float w) {
  if (IKFootPlacement* feet = FootPlacement.Get()) feet->FootWeight = w;
}

void Skateboard::EnableColliders(bool on) {
  for (auto& c : colliders)
    if (engine::Collider* collider = c.Get()) collider->SetEnabled(on);
}

bool Skateboard::ControllerGrinding() const {
  const SkController* sk = Controller.Get();
  return sk && sk->IsGrinding;
}
