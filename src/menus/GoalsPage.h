#pragma once
// The main menu's goals page: the goals of the park the carousel shows, each marked met or
// not, the park's personal bests, and the park's name between arrows that flip through the
// parks. It reads the progress file each time it is shown, so what a park wrote is there.
#include <string>
#include <vector>

#include "content/ParkFile.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"
#include "content/TickOrder.h"

class MainMenu;

class GoalsPage : public engine::Behaviour {
 public:
  struct Park {
    std::string key;   // PlayerProgress::ParkKey
    std::string name;  // as the carousel shows it
    std::vector<ParkGoal> goals;
  };
  std::vector<Park> parks;     // park k is entry k - 1
  engine::Ref<MainMenu> menu;  // its CurrentMap is the park shown
  engine::Ref<engine::Text> title, summary, bests;
  std::vector<engine::Ref<engine::Text>> lines;  // one per goal, up to ParkFile::kMaxGoals

  // The page's line for a goal: "[x] " for a met goal, "[ ] " for one still to do.
  static std::string GoalLine(const ParkGoal& goal, bool met);

  void Refresh();
  void OnHierarchyActiveChanged() override;
  // After the profile, so money a park owed is paid into the profile the menu shows.
  void Start() override;
  int ExecutionOrder() const override { return tick_order::kGoalsPage; }
};
