#pragma once
// The level's arcade: a score that trick recognition raises in every kind of run, and the
// timer of an arcade run (or of the free-skating advertisement period).
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

class Ads;
class ArcadePanel;

class Arcade : public engine::Behaviour {
 public:
  engine::Ref<Ads> ad;           // the advertising wrapper
  int points = 0;                // score of the run, reset when the scene starts
  float timeStarted = 0;         // game clock at which the current timer period began
  float duration = 120;          // seconds of an arcade run and of the advertisement period
  engine::Ref<engine::Text> text;  // the countdown line
  engine::Ref<::ArcadePanel> ArcadePanel;  // the results panel
  bool hasFinished = false;      // the arcade run has ended
  bool active = false;           // this level is an arcade run (set by the level setup)

  void Start() override;
};
