#pragma once
// The live skater's combo, on the skater's object beside SkController. It watches the skater
// every frame and names what he does beyond the pop tricks' table: the spin turned in the air,
// grabs, manuals, and grinds by how the board sits on the rail. Each landed piece (a trick with
// its spin, a grab, a manual, a grind, or a piece another behaviour adds, such as a cleared gap)
// joins the running combo: its base is the sum of the pieces' points and its multiplier the
// number of pieces. The combo stays open through a short roll after a landing; rolling on for
// longer than `RollGrace` with nothing new banks it (its score, base x multiplier, joins the
// run's combo score); a bail loses it.
//
// These points are the combo's own: the arcade's `points` still get only the trick table's
// points, from SkController, as before.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "grind/GrindNamer.h"
#include "skater/GrabTracker.h"
#include "skater/ManualBalance.h"
#include "skater/SpinCounter.h"
#include "content/TickOrder.h"

class SkController;

class Combo : public engine::Behaviour {
 public:
  struct Piece {
    std::string name;
    int points = 0;
  };

  engine::Ref<SkController> skater;  // the skater watched; the one on this object when unset
  float RollGrace = 1.0f;            // seconds of plain rolling after a piece before the combo banks
  bool Goofy = false;                // the rider's stance: false rides with the left foot at the nose

  // Events, all fired from this behaviour's frame tick (or from AddPiece), in this order within
  // a frame: the piece's own event, then onComboChanged.
  //
  // A trick came down clean, on the ground or onto a rail: its full name ("Backside 180
  // Kickflip", "Frontside 360" for a spun ollie, "Kickflip" without a spin) and its combo points
  // (the table's points plus the spin's).
  engine::Event<const std::string&, int> onTrickLanded;
  // A grind or slide ended (a pop, the rail's end, a respawn): the name held longest on it,
  // its seconds, the metres travelled along the rail, and the rail's object (its name is the
  // rail's name in the park file).
  engine::Event<const std::string&, float, float, engine::GameObject*> onGrindFinished;
  // The grind's name as it starts and each time it changes.
  engine::Event<const std::string&> onGrindNamed;
  // A manual ended: "Manual" or "Nose manual", seconds held, metres rolled, and whether it ended
  // cleanly (let go, popped or rolled onto a rail) rather than falling back onto four wheels.
  // Only a clean manual joins the combo.
  engine::Event<const std::string&, float, float, bool> onManualFinished;
  // A grab was let go in the air: its name ("Indy", "Melon", "Nose grab", "Tail grab") and
  // seconds held. Landing still holding is a bail and fires no onGrab.
  engine::Event<const std::string&, float> onGrab;
  // The running combo grew: its base points and multiplier.
  engine::Event<int, int> onComboChanged;
  // The combo was banked: its score (base x multiplier) and its number of pieces.
  engine::Event<int, int> onComboBanked;
  // The combo was lost to a bail.
  engine::Event<> onComboLost;

  // Adds a named piece to the running combo, opening one when none runs (a cleared gap). Ignored
  // while the rider is down in a bail.
  void AddPiece(const std::string& name, int points);

  // The running combo (0 and 0 when none runs).
  int Base() const { return base_; }
  int Multiplier() const { return static_cast<int>(pieces_.size()); }
  int Score() const { return base_ * Multiplier(); }
  bool Running() const { return !pieces_.empty(); }
  const std::vector<Piece>& Pieces() const { return pieces_; }
  // The run so far: the banked combos' scores together, the best banked combo's score, the
  // best single piece (empty name and 0 before the first).
  int RunScore() const { return runScore_; }
  int BestCombo() const { return bestCombo_; }
  const Piece& BestTrick() const { return bestTrick_; }

  // What goes on right now, for the screen and the trace.
  const std::string& GrindName() const { return grindName_; }   // empty when not grinding
  const std::string& GrabName() const { return grab_.Name(); }  // empty when not grabbing
  GrabTracker::Hand GrabHand() const { return grab_.HoldingHand(); }
  const ManualBalance& Manual() const { return manual_; }
  // Degrees turned in this air so far (signed, positive clockwise from above); 0 on the ground.
  float SpinDegrees() const { return inAir_ ? spin_.Turned() : 0.0f; }
  // The spin's name so far ("Frontside 180"), empty below a half turn or on the ground.
  std::string SpinName() const;

  void Start() override;
  void Update() override;
  // After the skater controller, which pops and names the table's tricks first.
  int ExecutionOrder() const override { return tick_order::kCombo; }

 private:
  float Now() const;
  void Join(const std::string& name, int points);
  void Bank();
  void Lose();
  void TakeOff(SkController& sk);
  // The air ends on the ground or on a rail; false when it ended in a bail.
  bool ComeDown(SkController& sk, float now);
  void StartGrind(SkController& sk, float now);
  void TrackGrind(SkController& sk, float dt);
  void EndGrind();
  GrindPose PoseOnRail(SkController& sk) const;
  void FinishManual(bool clean);

  SpinCounter spin_;
  GrabTracker grab_;
  ManualBalance manual_;

  std::vector<Piece> pieces_;
  int base_ = 0;
  int runScore_ = 0, bestCombo_ = 0;
  Piece bestTrick_;
  float lastPieceAt_ = 0;  // game clock of the last piece or touchdown keeping the combo open

  // The skater as seen last frame.
  bool inAir_ = false, grinding_ = false;
  int bailsSeen_ = 0;
  bool bailingSeen_ = false;
  engine::Vec3 lastPosition_{}, lastVelocity_{};

  // The table trick popped and not yet come down.
  std::string poppedTrick_;
  int poppedPoints_ = 0;
  bool popped_ = false;
  float poppedAt_ = 0;

  // The grind under way.
  std::string grindName_;
  engine::GameObject* rail_ = nullptr;
  engine::Vec3 grindApproach_{};
  int grindTip_ = 0;                                               // +1 on the back truck, -1 on the front one, 0 level
  int heldTip_ = 0;                                                // the truck a manual brought onto the rail
  ManualBalance::Kind manualIntoAir_ = ManualBalance::Kind::None;  // the manual this air was popped from
  float grindSeconds_ = 0, grindMetres_ = 0, grindPoints_ = 0;
  float manualMetres_ = 0;
  struct NamedTime {
    std::string name;
    float seconds = 0;
  };
  std::vector<NamedTime> grindNames_;
};
