#pragma once
// The level's arcade: a score that trick recognition raises in every kind of run, and the
// timer of an arcade run (or of the free-skating advertisement period). It listens to the
// advertising service for the rewarded video that doubles the gains.
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ads/AdService.h"
#include "engine/ui/Widget.h"

class Ads;
class ArcadePanel;

class Arcade : public engine::Behaviour, public engine::AdsListener {
 public:
  engine::Ref<Ads> ad;                     // the advertising wrapper
  int points = 0;                          // score of the run, reset when the scene starts
  float timeStarted = 0;                   // game clock at which the current timer period began
  float duration = 120;                    // seconds of an arcade run and of the advertisement period
  engine::Ref<engine::Text> text;          // the countdown line
  engine::Ref<::ArcadePanel> ArcadePanel;  // the results panel
  bool hasFinished = false;                // the arcade run has ended
  bool active = false;                     // this level is an arcade run (set by the level setup)

  // The gains of a run with `points`: the normal end, and after a completed rewarded video.
  static int Money(int points, bool rewarded);
  static int Experience(int points, bool rewarded);

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // The end of an arcade run: the interstitial, then the results panel with the normal gains.
  void Finish();

  void OnAdsReady(const std::string& placement) override {}
  void OnAdsError(const std::string& message) override;
  void OnAdsStart(const std::string& placement) override {}
  void OnAdsFinish(const std::string& placement, engine::ShowResult result) override;
};
