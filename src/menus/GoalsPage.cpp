/*
 * Shows one park's goals and bests from the progress file. Start first settles money owed from
 * earlier runs, then draws the page; each later showing draws it again through
 * OnHierarchyActiveChanged. Refresh loads the file anew each time and keeps no copy between calls.
 */
#include "menus/GoalsPage.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "menus/MainMenu.h"
#include "profile/GameProfile.h"
#include "profile/PlayerProgress.h"

std::string GoalsPage::GoalLine(const ParkGoal& goal, bool met) { return (met ? "[x] " : "[ ] ") + goal.text; }

void GoalsPage::Start() {
  // Goal money earned in a park that had no profile to pay into.
  PlayerProgress progress(engine().platform().dataFolder());
  if (progress.Load() && progress.UnpaidReward() > 0)
    if (GameProfile* profile = GameProfile::GetInstance()) {
      const int owed = progress.UnpaidReward();
      progress.SetUnpaidReward(0);
      // The profile is paid only once the cleared debt is on disk. If the save fails the file
      // still holds the debt, and paying now would pay it twice.
      if (progress.Save()) profile->AddBalance(owed);
    }
  Refresh();
}

void GoalsPage::OnHierarchyActiveChanged() {
  if (gameObject()->activeInHierarchy()) Refresh();
}

void GoalsPage::Refresh() {
  const MainMenu* m = menu.Get();
  // CurrentMap counts from 1, so 3 picks parks[2]. An entry outside the list gives no park, and
  // the page goes blank.
  const int index = m ? m->CurrentMap - 1 : 0;
  const Park* park = index >= 0 && index < int(parks.size()) ? &parks[size_t(index)] : nullptr;
  PlayerProgress progress(engine().platform().dataFolder());
  progress.Load();
  int met = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    engine::Text* line = lines[i].Get();
    if (!line) continue;
    // Rows beyond this park's goals are emptied, or they would keep the text of the park shown
    // before.
    if (!park || i >= park->goals.size()) {
      line->text.clear();
      continue;
    }
    const bool done = progress.GoalMet(park->key, park->goals[i].id);
    met += done;
    line->text = GoalLine(park->goals[i], done);
    line->color = done ? engine::Color{0.55f, 1, 0.6f, 1} : engine::Color::White();
  }
  if (title) title->text = park ? park->name : "";
  if (summary)
    summary->text = !park ? ""
                    : park->goals.empty()
                        ? "This park has no goals"
                        : std::to_string(met) + " of " + std::to_string(park->goals.size()) + " goals met";
  if (bests)
    bests->text = park ? "Best combo: " + std::to_string(progress.BestCombo(park->key)) +
                             "    Best arcade run: " + std::to_string(progress.BestPoints(park->key))
                       : "";
}
