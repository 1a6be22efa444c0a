#pragma once
// The main menu's goals page (the carousel park's goals and bests) and its "How to play" page,
// with the main page's buttons that open them ("GoalsPage", "HowToPage").
#include <vector>

#include "menus/GoalsPage.h"

namespace engine {
class Scene;
}

// Call after the main menu's own pages are built; `parks` in carousel order.
void BuildGoalsAndHowToPages(engine::Scene& scene, std::vector<GoalsPage::Park> parks);
