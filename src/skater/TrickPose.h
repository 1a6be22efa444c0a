#pragma once
// Poses the rider for the tricks beyond the board's table: during a manual the board tips up
// about the axle it rolls on and the rider leans over it; during a grab the board comes up to
// the tucked rider and the grabbing hand reaches down to its edge, nose or tail. It only adds
// to the board's and the character's pose of the physics step (after the board has set its
// own) and to the arms after the animation; nothing here moves the body or touches the physics.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "content/TickOrder.h"

class Combo;
class Skateboard;

class TrickPose : public engine::Behaviour {
 public:
  engine::Ref<Combo> combo;
  engine::Ref<Skateboard> board;              // its object is tipped and lifted
  engine::Ref<engine::GameObject> character;  // leans and tucks; its arms reach for the board
  float AxleZ = 0.2f;                         // the axles' distance from the board's centre, metres
  float LeanShare = 0.6f;                     // the rider leans this share of the board's tip
  float GrabLift = 0.35f;                     // the board comes up this far to the hand ...
  float GrabTuck = 0.45f;                     // ... and the rider drops this far towards it (knees bent) ...
  float GrabBend = 50;                        // ... and bends over it this many degrees
  float GrabEase = 0.12f;                     // seconds to reach the grab's pose (or leave it)
  float DeckTop = 0.09f;                      // height of the deck's top above the board's origin
  float DeckEdge = 0.09f;                     // a hand on an edge grips this far from the centre line
  float NoseZ = 0.34f;                        // where a hand grips the nose or tail

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  // After the board's own pose in the physics step.
  int ExecutionOrder() const override { return tick_order::kTrickPose; }

  // Where a grab's hand grips the board, in the board's frame; false for a name that is no grab.
  bool GripPoint(const std::string& grab, engine::Vec3& local, bool& frontHand) const;

 private:
  float grab_ = 0;  // 0..1: how far into the grab's pose
  bool afterBail_ = false;
  engine::Vec3 characterRest_{};
  engine::GameObject* arms_[2][2] = {};  // [left, right][upper, fore]
  engine::GameObject* spine_ = nullptr;
};
