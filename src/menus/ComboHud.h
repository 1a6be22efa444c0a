#pragma once
// The combo on screen: the running combo's pieces with base x multiplier as it grows, the
// banked or lost combo for a moment after, the grind's name while grinding (as it starts and
// changes), the spin and grab under way in the air, a small balance bar during a manual, and
// the run's combo score, best combo and best trick (below the points while free skating, on
// the results panel after an arcade run). None of it touches the arcade's points.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

class Arcade;
class Combo;

class ComboHud : public engine::Behaviour {
 public:
  engine::Ref<Combo> combo;
  engine::Ref<Arcade> arcade;
  engine::Ref<engine::Text> comboText;         // "Kickflip + 50-50\n35 x 2"
  engine::Ref<engine::Text> actionText;        // "Crooked", "Backside 180", "Indy", "Manual"
  engine::Ref<engine::GameObject> balanceBar;  // shown during a manual
  engine::Ref<engine::Image> balanceNeedle;    // slides along the bar with the balance
  float balanceHalfWidth = 90;                 // reference pixels from the bar's centre to an end
  engine::Ref<engine::Text> runText;           // free skating: the run's combo figures
  engine::Ref<engine::Text> panelText;         // the results panel's combo line
  float showSeconds = 1.6f;                    // how long a banked or lost combo stays up

  void Start() override;
  void Update() override;

  // "Combo score: 120   Best combo: 80   Best trick: Backside 180 Kickflip (20)"
  static std::string RunLine(int runScore, int bestCombo, const std::string& bestTrick, int bestTrickPoints);
  // "Kickflip + 50-50 + Manual" then "35 x 3" on the next line; long combos keep their last pieces.
  static std::string ComboLine(const Combo& c);

 private:
  std::string result_;  // "Combo 105" or "Combo lost", shown for a moment
  float resultAt_ = -1;
};
