#pragma once
// Shows the rider pushing: while the skater pushes on the ground the character's "Push" state
// plays and the back foot is let go of the board, so the animation can put it on the ground.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/animation/Animator.h"

class SkController;

class PushAnimation : public engine::Behaviour {
 public:
  engine::Ref<SkController> Controller;    // the skater whose push is shown
  engine::Ref<engine::Animator> Animator;  // the character's animator, on this object
  float BlendTime = 0.15f;                 // seconds for the back foot to leave or rejoin the board

  // True while the skater pushes: on the ground, not grinding, push held.
  bool Pushing() const;

  void Update() override;
  // Runs after IKFootPlacement on the same object and lets go of the back foot's goal.
  void OnAnimatorIK(int layer) override;

 private:
  float release_ = 0;  // 0: back foot pinned to the board, 1: free for the push
};
