/*
 * Turns the state of the combo into text each frame. Start subscribes to the banked and lost
 * reports, which leave a message and its time in result_ and resultAt_. Update polls everything
 * else from the combo: it expires that message, then fills the combo, action and run lines and
 * moves the balance needle. Without a combo both return at once and the widgets are left as they
 * are.
 */
#include "menus/ComboHud.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "menus/Arcade.h"
#include "skater/Combo.h"

namespace {
constexpr size_t kPiecesShown = 4;  // a longer combo shows "... + " and its last pieces
}  // namespace

std::string ComboHud::RunLine(int runScore, int bestCombo, const std::string& bestTrick, int bestTrickPoints) {
  std::string line =
      "Combo score: " + std::to_string(runScore) + "   Best combo: " + std::to_string(bestCombo) + "   Best trick: ";
  line += bestTrick.empty() ? "-" : bestTrick + " (" + std::to_string(bestTrickPoints) + ")";
  return line;
}

std::string ComboHud::ComboLine(const Combo& c) {
  if (!c.Running()) return {};
  const auto& pieces = c.Pieces();
  std::string names;
  // With six pieces first is 2, so the line reads "... + " and then pieces 2 to 5. With four or
  // fewer it is 0 and nothing is cut.
  const size_t first = pieces.size() > kPiecesShown ? pieces.size() - kPiecesShown : 0;
  if (first > 0) names = "... + ";
  for (size_t i = first; i < pieces.size(); ++i) names += (i > first ? " + " : "") + pieces[i].name;
  return names + "\n" + std::to_string(c.Base()) + " x " + std::to_string(c.Multiplier());
}

void ComboHud::Start() {
  Combo* c = combo.Get();
  if (!c) return;
  engine::Ref<ComboHud> self(this);
  c->onComboBanked.AddListener([self](int score, int) {
    if (ComboHud* h = self.Get()) {
      h->result_ = "Combo " + std::to_string(score) + "!";
      h->resultAt_ = h->engine().time().Now();
    }
  });
  c->onComboLost.AddListener([self]() {
    if (ComboHud* h = self.Get()) {
      h->result_ = "Combo lost";
      h->resultAt_ = h->engine().time().Now();
    }
  });
  if (engine::GameObject* bar = balanceBar.Get()) bar->SetActive(false);
}

void ComboHud::Update() {
  const Combo* c = combo.Get();
  if (!c) return;
  const float now = engine().time().Now();
  // A negative resultAt_ means no message is up. Resetting it to -1 stops the clearing from
  // running again each frame.
  if (resultAt_ >= 0 && now - resultAt_ > showSeconds) {
    result_.clear();
    resultAt_ = -1;
  }
  // A running combo takes the line over at once, even if the last result still has time left.
  if (engine::Text* t = comboText.Get()) t->text = c->Running() ? ComboLine(*c) : result_;

  // What the skater does right now.
  std::string action = c->GrindName();
  if (action.empty() && c->Manual().Active()) action = c->Manual().Name();
  if (action.empty()) {
    const std::string spin = c->SpinName();
    const std::string& grab = c->GrabName();
    // Grinds and manuals have already taken precedence here. In the air, spin and grab are joined
    // only when both have a name, so no stray space appears.
    action = spin.empty() ? grab : grab.empty() ? spin : spin + " " + grab;
  }
  if (engine::Text* t = actionText.Get()) t->text = action;

  if (engine::GameObject* bar = balanceBar.Get()) {
    const bool manual = c->Manual().Active();
    if (bar->activeSelf() != manual) bar->SetActive(manual);
    // The clamp keeps the needle on the bar: with a half width of 90, a balance of 0.5 gives 45
    // and one of 1.7 stops at 90.
    if (engine::Image* needle = balanceNeedle.Get(); needle && manual)
      needle->offset.x = std::clamp(c->Manual().Balance(), -1.0f, 1.0f) * balanceHalfWidth;
  }

  const Arcade* a = arcade.Get();
  const std::string run = RunLine(c->RunScore(), c->BestCombo(), c->BestTrick().name, c->BestTrick().points);
  if (engine::Text* t = runText.Get()) t->text = a && a->active ? "" : run;
  if (engine::Text* t = panelText.Get()) t->text = run;
}
