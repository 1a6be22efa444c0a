/*
 * Puts frame f of a recording on the puppet's rig as local rotations, foot weight and foot
 * targets, skipping unset references; f must lie inside the recording, since the channels assert
 * it.
 */
#include "replay/ReplayPuppet.h"

#include "replay/ReplayRecording.h"
#include "skater/IKFootPlacement.h"

using engine::Quat;

void ReplayPuppet::SetAnimSpeeds(float speed) {
  if (SkaterAnim) SkaterAnim->speed = speed;
  if (anim) anim->speed = speed;
}

void ReplayPuppet::PoseFeet(const ReplayRecording& recording, int f) {
  IKFootPlacement* feet = FootPlacement.Get();
  if (!feet) return;
  feet->FootWeight = recording.footik[f] >= 1 ? 1.0f : 0.0f;
  feet->SetFrontFootPos(recording.frontfootpos[f]);
  feet->SetBackFootPos(recording.backfootpos[f]);
}

void ReplayPuppet::PoseBoardAndCharacter(const ReplayRecording& recording, int f) {
  float z = 0;
  // Outside "zero" the board keeps its current rotation and the character's z stays 0; in "zero",
  // a board x angle of 10 gives Euler(0, 90, 10).
  if (SkaterAnim && SkaterAnim->IsInState("zero")) {
    if (Skateboard) Skateboard->transform().SetLocalRotation(recording.boardrotation[f]);
    z = recording.boardrotation[f].EulerAngles().x;
  }
  if (Character) Character->transform().SetLocalRotation(Quat::Euler(0, 90, z));
}

void ReplayPuppet::PoseTrucks(const ReplayRecording& recording, int f) {
  if (FrontTruck) FrontTruck->transform().SetLocalRotation(recording.ftruckrotation[f]);
  if (BackTruck) BackTruck->transform().SetLocalRotation(recording.btruckrotation[f]);
}
