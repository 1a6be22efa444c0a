/*
 * Turns trick events into a timed line of text. A trick waits as pending until a later frame sees
 * it landed or taken into a grind, and a newer trick replaces one still waiting.
 */
#include "menus/TrickFeedback.h"

#include "engine/Engine.h"
#include "menus/Arcade.h"
#include "skater/SkController.h"

void TrickFeedback::Start() {
  if (SkController* s = skater.Get()) {
    // The listener holds a Ref instead of a bare pointer, so an event that finds this component
    // gone does nothing.
    engine::Ref<TrickFeedback> self(this);
    s->onTrick.AddListener([self](const std::string& name, int points) {
      if (TrickFeedback* f = self.Get()) {
        f->pendingTrick_ = name;
        f->pendingPoints_ = points;
        f->leftGround_ = false;
      }
    });
  }
  ShowLine("");
}

void TrickFeedback::Update() {
  SkController* s = skater.Get();
  if (!s) return;
  const std::string trick = pendingTrick_.empty() ? "" : pendingTrick_ + " +" + std::to_string(pendingPoints_);
  // Fires only on the first frame of a grind. Clearing the pending trick keeps the landing from
  // showing it again.
  if (s->IsGrinding && !wasGrinding_) {
    ShowLine(trick.empty() ? "Grind" : trick + "\nGrind");
    pendingTrick_.clear();
  } else if (!pendingTrick_.empty()) {
    // The trick counts as landed once the board is back on the ground after the pop.
    if (!s->IsGrounded)
      leftGround_ = true;
    else if (leftGround_) {
      ShowLine(trick);
      pendingTrick_.clear();
    }
  }
  wasGrinding_ = s->IsGrinding;

  // A negative shownAt_ means no line is up.
  if (shownAt_ >= 0 && engine().time().Now() - shownAt_ > showSeconds) {
    if (trickText) trickText->text.clear();
    shownAt_ = -1;
  }
  Arcade* a = arcade.Get();
  if (engine::Text* t = pointsText.Get()) t->text = a && !a->active ? "Points: " + std::to_string(a->points) : "";
}

void TrickFeedback::ShowLine(const std::string& line) {
  if (trickText) trickText->text = line;
  shownAt_ = line.empty() ? -1 : engine().time().Now();
}
