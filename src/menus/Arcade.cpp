#include "menus/Arcade.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "menus/Ads.h"
#include "menus/ArcadePanel.h"

int Arcade::Money(int points, bool rewarded) {
  return engine::mathf::NearestInt(float(points) * (rewarded ? 0.2f : 0.1f));
}

int Arcade::Experience(int points, bool rewarded) {
  return engine::mathf::NearestInt(float(points) * (rewarded ? 0.4f : 0.2f));
}

void Arcade::Start() {
  // Registered with this behaviour's life, so an ad that ends after the level has gone never
  // calls into it.
  engine().ads().AddListener(this, Life());
  // Every level begins a fresh run: points scored in an earlier visit of the scene do not carry over.
  points = 0;
  hasFinished = false;
  timeStarted = engine().time().Now();
}

void Arcade::OnDestroy() { engine().ads().RemoveListener(this); }

void Arcade::Update() {
  const float now = engine().time().Now();
  const float elapsed = now - timeStarted;
  if (elapsed > duration && !hasFinished) {
    if (active) {
      hasFinished = true;
      Finish();
    } else {
      timeStarted = now;
      if (Ads* a = ad.Get()) a->ShowVideo();
    }
  } else if (active) {
    // Keeps running after the end: the line then counts below zero and still shows new points.
    if (engine::Text* t = text.Get())
      t->text = "Time left: " + std::to_string(engine::mathf::NearestInt(duration - elapsed)) +
                "s , Points : " + std::to_string(points);
  }
}

void Arcade::Finish() {
  if (Ads* a = ad.Get()) a->ShowVideo();
  if (::ArcadePanel* panel = ArcadePanel.Get())
    panel->Show(points, Money(points, false), Experience(points, false), false);
}

void Arcade::OnAdsError(const std::string& message) { engine::Log::Error(message); }

void Arcade::OnAdsFinish(const std::string& placement, engine::ShowResult result) {
  const bool rewarded = placement == "Rewarded_Android" || placement == "Rewarded_iOS";
  if (!rewarded || result != engine::ShowResult::Finished) return;
  if (::ArcadePanel* panel = ArcadePanel.Get())
    panel->Show(points, Money(points, true), Experience(points, true), true);
}
