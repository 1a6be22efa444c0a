#pragma once
// The replay puppet: the second skater rig that the recording is shown on, with its own
// character, board, trucks, foot placement, animation controllers and sounds. The scene sets
// these references; the puppet's body is the Replay's own object. Here one recorded frame's
// pose goes onto the rig.
#include <vector>

#include "content/SurfaceClips.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"

class IKFootPlacement;
class ReplayRecording;

struct ReplayPuppet {
  engine::Ref<engine::Animator> anim;  // the character's controller: "IsGrounded", "Switch", "Crouch", "IsGrinding"
  engine::Ref<engine::GameObject> Character;
  engine::Ref<engine::GameObject> player;  // the whole puppet, shown only while the editor is open
  engine::Ref<IKFootPlacement> FootPlacement;
  engine::Ref<engine::GameObject> Skateboard;
  engine::Ref<engine::Animator> SkaterAnim;  // the board's trick controller; its rest state is "zero"
  engine::Ref<engine::GameObject> FrontTruck;
  engine::Ref<engine::GameObject> BackTruck;
  std::vector<engine::AudioClipPtr> land;
  std::vector<engine::AudioClipPtr> pop;
  std::vector<engine::AudioClipPtr> rolling;
  std::vector<engine::AudioClipPtr> grind;
  // Playback sounds like the run: rolling by the ground under the puppet, grinds and slides by
  // the path it rides, landings and pops as loud as they were. Empty tables fall back to
  // `rolling` and `grind`.
  SurfaceClips rollings, grinds, slides;
  std::vector<engine::AudioClipPtr> grindStrike, slam, popSnap;

  // Both animation controllers run at `speed` (100 poses a frame at once).
  void SetAnimSpeeds(float speed);
  // FootWeight and the foot targets in use for frame f.
  void PoseFeet(const ReplayRecording& recording, int f);
  // Board and character rotation for frame f (the board only while no trick plays).
  void PoseBoardAndCharacter(const ReplayRecording& recording, int f);
  void PoseTrucks(const ReplayRecording& recording, int f);
};
