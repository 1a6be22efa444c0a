#pragma once
// Keeps the character's feet on the board. Four targets mark where the feet go, two on the
// board and two for the air; each frame the stick values slide them a little towards places
// offset by the sticks, and in the animator's foot-goal pass the left foot is pinned to the
// front board target and the right foot to the back one, weighted by FootWeight.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/animation/Animator.h"
#include "skater/SkaterTuning.h"

class IKFootPlacement : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> Animator;        // the character's animator on this object, found at start
  engine::Ref<engine::GameObject> FrontFoot;     // board target of the front (left) foot
  engine::Ref<engine::GameObject> BackFoot;      // board target of the back (right) foot
  engine::Ref<engine::GameObject> FrontFootAir;  // air target of the front foot
  engine::Ref<engine::GameObject> BackFootAir;   // air target of the back foot
  // m of offset per unit of stick: x sideways (local x), y along the board (local z). They start
  // at the game's (skater/SkaterTuning.h); the scene sets them again.
  engine::Vec2 FrontFootMaxOffset = kGameTuning.FrontFootMaxOffset;
  engine::Vec2 BackFootMaxOffset = kGameTuning.BackFootMaxOffset;
  float FootWeight = 1;  // 1: feet on the board, 0: feet free during a board trick
  engine::Vec3 DefaultFFPos{}, DefaultBFPos{}, DefaultFFAPos{}, DefaultBFAPos{};  // rest places

  void Start() override;
  void OnAnimatorIK(int layer) override;

  // r is the right stick (back foot), l the left stick (front foot).
  void FeetOffset(float rx, float ry, float lx, float ly, bool NollieFirst);

  // Local positions of the active targets: the board ones while the feet are on the board,
  // else the air ones.
  engine::Vec3 GetFrontFootPos() const;
  engine::Vec3 GetBackFootPos() const;
  void SetFrontFootPos(engine::Vec3 v);
  void SetBackFootPos(engine::Vec3 v);

  void InAir() { FootWeight = 0; }
  void ReplayInAir() { FootWeight = 0; }
  void OnGround() { FootWeight = 1; }
  void ReplayOnGround() { FootWeight = 1; }

 private:
  engine::GameObject* ActiveFront() const { return FootWeight != 0 ? FrontFoot.Get() : FrontFootAir.Get(); }
  engine::GameObject* ActiveBack() const { return FootWeight != 0 ? BackFoot.Get() : BackFootAir.Get(); }
};
