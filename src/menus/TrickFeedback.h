#pragma once
// The park's on-screen feedback: the trick's name and points once the skater lands it (or
// drops into a grind with it), a line when a grind starts, and the run's points while free
// skating (an arcade run shows them in its countdown line instead).
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

class Arcade;
class SkController;

class TrickFeedback : public engine::Behaviour {
 public:
  engine::Ref<SkController> skater;
  engine::Ref<Arcade> arcade;
  engine::Ref<engine::Text> trickText;   // "Kickflip +10"
  engine::Ref<engine::Text> pointsText;  // "Points: 25"
  float showSeconds = 1.6f;              // how long a trick line stays up

  void Start() override;
  void Update() override;

 private:
  void ShowLine(const std::string& line);

  std::string pendingTrick_;  // performed, not yet landed
  int pendingPoints_ = 0;
  bool leftGround_ = false;
  bool wasGrinding_ = false;
  float shownAt_ = -1;
};
