/*
 * Adds two pages to a main menu that is already built, and the buttons that open them. The pages
 * are appended to the menu's page list, and the buttons switch to them by their index there. The
 * goals page steps the menu's own carousel, so both stay on the same park, while the how-to page
 * is laid out from the gesture list.
 */
#include "content/MenuGoalsPages.h"

#include <string>
#include <tuple>

#include "content/AddWidget.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"
#include "menus/HowToPlay.h"
#include "menus/MainMenu.h"

using namespace engine;

namespace {

void BuildGoals(Scene& scene, GameObject* page, MainMenu& menu, std::vector<GoalsPage::Park> parks) {
  GoalsPage* goals = page->AddComponent<GoalsPage>();
  goals->parks = std::move(parks);
  goals->menu = &menu;
  Image* backdrop = AddWidget<Image>(scene, "GoalsBackdrop", page, Anchor::Center, {0, -10}, {900, 580});
  backdrop->color = Color{0.05f, 0.06f, 0.08f, 0.85f};
  goals->title = AddLabel(scene, "GoalsTitle", page, Anchor::Center, {0, -265}, {420, 46}, "", Text::Align::Center);
  goals->title->fontSize = 32;
  Ref<GoalsPage> self(goals);
  // The step is both the direction and the side: -1 puts its arrow at x = -270, 1 at x = 270.
  for (auto [name, label, step] : {std::tuple{"GoalsPrevPark", "<", -1}, std::tuple{"GoalsNextPark", ">", 1}}) {
    Button* b = AddWidget<Button>(scene, name, page, Anchor::Center, {step * 270.0f, -265}, {70, 48});
    OnPhones(b, Anchor::Center, {step * 290.0f, -265}, {Widget::kThumb, Widget::kThumb});
    b->label = label;
    // The callback holds references rather than raw pointers, so it can check that the page and
    // the menu are still there.
    b->onClick.AddListener([self, step = step] {  // a structured binding is copied by name
      GoalsPage* g = self.Get();
      MainMenu* m = g ? g->menu.Get() : nullptr;
      if (!m) return;
      step > 0 ? m->NextMap() : m->PreviousMap();
      // The map has to change first, as the page is refreshed for the park now chosen.
      g->Refresh();
    });
  }
  goals->summary = AddLabel(scene, "GoalsSummary", page, Anchor::Center, {0, -215}, {800, 34}, "", Text::Align::Center);
  // Clear of the thumb-sized arrows above it on a phone.
  OnPhones(goals->summary.Get(), Anchor::Center, {0, -205}, {800, 34});
  for (int i = 0; i < ParkFile::kMaxGoals; ++i) {
    const std::string name = "GoalLine" + std::to_string(i);
    Text* line = AddLabel(scene, name.c_str(), page, Anchor::Center, {0, -170 + 40.0f * float(i)}, {800, 36}, "");
    line->fontSize = 24;
    goals->lines.push_back(line);
  }
  goals->bests = AddLabel(scene, "GoalsBests", page, Anchor::Center, {0, 240}, {800, 36}, "", Text::Align::Center);
  // Upright screens are 720 wide: the page and its lines narrow to fit.
  Upright(backdrop, Anchor::Center, {0, -10}, {710, 580});
  // Only the width changes; each text keeps its offset and height.
  for (Text* t : {goals->summary.Get(), goals->bests.Get()}) Upright(t, Anchor::Center, t->offset, {690, t->size.y});
  // Upright phones need their own entry to combine the narrow width with the lower place that
  // clears the arrows.
  PhoneUpright(goals->summary.Get(), Anchor::Center, {0, -205}, {690, 34});
  for (const Ref<Text>& line : goals->lines) Upright(line.Get(), Anchor::Center, line->offset, {690, line->size.y});
}

void BuildHowTo(Scene& scene, GameObject* page) {
  HowToPlay* howTo = page->AddComponent<HowToPlay>();
  Image* backdrop = AddWidget<Image>(scene, "HowToBackdrop", page, Anchor::Center, {0, -10}, {1240, 620});
  backdrop->color = Color{0.05f, 0.06f, 0.08f, 0.85f};
  AddLabel(scene, "HowToTitle", page, Anchor::Center, {0, -300}, {600, 36},
           "How to play: left stick front foot, right stick back foot", Text::Align::Center)
      ->fontSize = 24;
  const auto& gestures = HowToPlay::Gestures();
  // Rounded up, so an odd count puts the extra gesture on the left: nine give five and four.
  const int perColumn = int(gestures.size() + 1) / 2;
  for (int i = 0; i < int(gestures.size()); ++i) {
    const float x = i < perColumn ? -600 : 20;
    // The row starts again in the second column: with five per column, gesture 5 is back at -250
    // and gesture 6 at -188.
    const float y = -250 + 62.0f * float(i % perColumn);
    const std::string diagramName = "HowToDiagram" + std::to_string(i);
    InputOverlay* diagram =
        AddWidget<InputOverlay>(scene, diagramName.c_str(), page, Anchor::Center, {x + 60, y}, {112, 58});
    howTo->diagrams.push_back(diagram);
    const std::string lineName = "HowToLine" + std::to_string(i);
    // Offsets mark centres: the diagram ends at x + 116 and the text runs from x + 125 to x + 585,
    // which keeps the left column's text short of the right column at 20.
    Text* line = AddLabel(scene, lineName.c_str(), page, Anchor::Center, {x + 355, y}, {460, 58},
                          gestures[size_t(i)].name + ": " + gestures[size_t(i)].how);
    line->fontSize = 18;
  }
}

}  // namespace

void BuildGoalsAndHowToPages(Scene& scene, std::vector<GoalsPage::Park> parks) {
  MainMenu* menu = scene.FindComponent<MainMenu>();
  GameObject* mainPage = scene.Find("MainPage");
  // Without the menu, its main page or that page's parent nothing is added, so a call made too
  // early has no effect.
  if (!menu || !mainPage || !mainPage->parent()) return;
  GameObject* panel = mainPage->parent();

  // Both pages are siblings of the main page, since children of it would be hidden along with it.
  GameObject* goals = scene.CreateObject("Goals", panel);
  GameObject* howTo = scene.CreateObject("HowToPlay", panel);
  goals->SetActive(false);
  howTo->SetActive(false);
  // Taken before the pages are appended, this is the goals page's index, and the how-to page
  // follows it. With four pages already listed they become 4 and 5, so the order of the two
  // appends must match the buttons below.
  const int goalsIndex = int(menu->Menus.size());
  menu->Menus.push_back(goals);
  menu->Menus.push_back(howTo);
  BuildGoals(scene, goals, *menu, std::move(parks));
  BuildHowTo(scene, howTo);

  Ref<MainMenu> self(menu);
  // Above the other pages' buttons along the bottom left.
  Button* goalsButton = AddButton(scene, "GoalsPage", mainPage, Anchor::BottomLeft, {110, -110}, {180, 54}, "Goals",
                                  CallOn(self, &MainMenu::SwitchMenu, goalsIndex));
  // Its parent is the main page, so it shows only while that page does.
  Button* howToButton = AddButton(scene, "HowToPage", mainPage, Anchor::BottomLeft, {305, -110}, {180, 54},
                                  "How to play", CallOn(self, &MainMenu::SwitchMenu, goalsIndex + 1));
  // A thumb's row above the others on a phone.
  for (Button* b : {goalsButton, howToButton})
    OnPhones(b, Anchor::BottomLeft, {b->offset.x, -50 - Widget::kThumbPitch}, {180, Widget::kThumb});
}
