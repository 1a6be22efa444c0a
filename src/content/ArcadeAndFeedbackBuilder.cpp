/*
 * Builds the objects and text lines a park shows over the skating, then hands their pointers to
 * the components that drive them; nothing here runs per frame. BuildArcadeRun comes first, because
 * the other three builders take the Arcade it returns. The results panel is filled in stages:
 * BuildArcadeRun creates it hidden, BuildTrickFeedback gives it the on-screen controls, and
 * BuildComboHud hangs one more text line on it. BuildParkGoals stands apart from the panel and
 * returns the tracker that its first-run guide also reads.
 */
#include "content/ArcadeAndFeedbackBuilder.h"

#include <tuple>

#include "content/AddWidget.h"
#include "content/ParkFile.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/ui/Widget.h"
#include "menus/Ads.h"
#include "menus/Arcade.h"
#include "menus/ArcadePanel.h"
#include "menus/ComboHud.h"
#include "menus/FirstRunGuide.h"
#include "menus/GoalTracker.h"
#include "menus/TrickFeedback.h"
#include "profile/PlayerProgress.h"
#include "profile/Settings.h"
#include "skater/Combo.h"
#include "skater/SkController.h"

using namespace engine;

namespace {

// Above the on-screen controls, below an advertisement.
constexpr int kPanelOrder = 500;

// Everything hangs under one panel object, so switching that object on or off shows or hides the
// backdrop, text and buttons together.
ArcadePanel* BuildResultsPanel(Scene& scene, Arcade* arcade) {
  GameObject* panelObject = scene.CreateObject("ArcadePanel");
  ArcadePanel* panel = panelObject->AddComponent<ArcadePanel>();
  panel->ac = arcade;
  Image* backdrop = AddWidget<Image>(scene, "PanelBackdrop", panelObject, Anchor::Center, {0, 0}, {600, 360});
  backdrop->color = Color{0.05f, 0.06f, 0.08f, 0.9f};
  // The backdrop takes order 500 and whatever lies on it 501. A widget added to the panel later
  // needs the higher order too, or it ties with the backdrop.
  backdrop->order = kPanelOrder;
  Text* text = AddWidget<Text>(scene, "PanelText", panelObject, Anchor::Center, {0, -55}, {560, 200});
  text->fontSize = 28;
  text->order = kPanelOrder + 1;
  panel->Text = text;

  Ref<ArcadePanel> self(panel);
  // The two buttons are 260 wide and centred at -140 and 140, so they cover -270 to -10 and 10 to
  // 270: a gap of 20 between them, inside the backdrop's 600.
  Button* watch = AddWidget<Button>(scene, "WatchAd", panelObject, Anchor::Center, {-140, 115}, {260, 60});
  watch->label = "Watch an ad: gains x2";
  watch->order = kPanelOrder + 1;
  watch->onClick.AddListener(CallOn(self, &ArcadePanel::WatchAd));
  panel->AdButton = watch;
  OnPhones(watch, Anchor::Center, {-140, 125}, {260, Widget::kThumb});
  Button* back = AddWidget<Button>(scene, "PanelBackToMenu", panelObject, Anchor::Center, {140, 115}, {260, 60});
  back->label = "Back to menu";
  OnPhones(back, Anchor::Center, {140, 125}, {260, Widget::kThumb});
  back->order = kPanelOrder + 1;
  back->onClick.AddListener(CallOn(self, &ArcadePanel::BackToMainMenu));
  // Hidden last, once the children and listeners are in place.
  panelObject->SetActive(false);
  return panel;
}

// A line of the heads-up display, centred across the top of the screen.
Text* AddHudLine(Scene& scene, const char* name, GameObject* hud, Vec2 offset, Vec2 size, float fontSize,
                 Color color = Color::White()) {
  Text* line = AddWidget<Text>(scene, name, hud, Anchor::Top, offset, size);
  line->fontSize = fontSize;
  line->color = color;
  return line;
}

}  // namespace

Arcade* BuildArcadeRun(Scene& scene) {
  GameObject* arcadeObject = scene.CreateObject("Arcade");
  Arcade* arcade = arcadeObject->AddComponent<Arcade>();
  arcade->ad = arcadeObject->AddComponent<Ads>();
  arcade->text = AddHudLine(scene, "ArcadeTimer", arcadeObject, {0, 40}, {520, 50}, 30);
  arcade->active = Settings::Arcade;  // the level set-up applies the setting again at start
  // The link runs both ways: the panel keeps the arcade in `ac`, and the arcade keeps the panel
  // here, which is how the later builders reach it.
  arcade->ArcadePanel = BuildResultsPanel(scene, arcade);
  return arcade;
}

// `arcade` must not be null, as it is dereferenced at once; only its panel may be missing.
void BuildTrickFeedback(Scene& scene, SkController* skater, Arcade* arcade, GameObject* controls) {
  if (ArcadePanel* panel = arcade->ArcadePanel.Get()) panel->Controls = controls;
  GameObject* hud = scene.CreateObject("TrickFeedback");
  TrickFeedback* feedback = hud->AddComponent<TrickFeedback>();
  feedback->skater = skater;
  feedback->arcade = arcade;
  feedback->trickText = AddHudLine(scene, "TrickText", hud, {0, 120}, {640, 90}, 38, Color{1, 0.86f, 0.3f, 1});
  // This is the same offset and height as the arcade's countdown line, so the two overlap if both
  // show text at once.
  feedback->pointsText = AddHudLine(scene, "PointsText", hud, {0, 40}, {400, 50}, 30);
}

// Unlike BuildTrickFeedback, this accepts a null `arcade`: the display is still built, only
// without the line on the results panel.
void BuildComboHud(Scene& scene, Combo* combo, Arcade* arcade) {
  GameObject* hud = scene.CreateObject("ComboHud");
  ComboHud* h = hud->AddComponent<ComboHud>();
  h->combo = combo;
  h->arcade = arcade;
  Text* line = AddHudLine(scene, "ComboText", hud, {0, 215}, {900, 80}, 30, Color{0.55f, 0.9f, 1, 1});
  Text* action = AddHudLine(scene, "ActionText", hud, {0, 275}, {640, 40}, 28);
  Text* run = AddHudLine(scene, "RunComboText", hud, {0, 78}, {900, 30}, 20);
  h->comboText = line;
  h->actionText = action;
  h->runText = run;
  // Upright screens are 720 wide; the run's line goes under the pause button.
  Upright(line, Anchor::Top, {0, 215}, {700, 80});
  Upright(action, Anchor::Top, {0, 275}, {700, 40});
  Upright(run, Anchor::Top, {0, 95}, {520, 30});

  // The bar has an object of its own under the display, so it can be shown or hidden without
  // touching the text lines.
  GameObject* bar = scene.CreateObject("BalanceBar", hud);
  Image* back = AddWidget<Image>(scene, "BalanceBarBack", bar, Anchor::Bottom, {0, -170}, {180, 12});
  back->color = Color{0.1f, 0.1f, 0.12f, 0.75f};
  Image* middle = AddWidget<Image>(scene, "BalanceBarMiddle", bar, Anchor::Bottom, {0, -170}, {4, 16});
  middle->color = Color{0.4f, 1, 0.5f, 0.9f};
  Image* needle = AddWidget<Image>(scene, "BalanceNeedle", bar, Anchor::Bottom, {0, -170}, {8, 24});
  needle->color = Color{1, 0.86f, 0.3f, 1};
  h->balanceBar = bar;
  h->balanceNeedle = needle;
  // How far the needle's centre may move either way: half the bar less half the needle, 180 / 2 -
  // 8 / 2 = 86. Change it along with either width, or the needle overshoots the end or stops short
  // of it.
  h->balanceHalfWidth = 86;

  if (ArcadePanel* panel = arcade ? arcade->ArcadePanel.Get() : nullptr) {
    // Centred at 62 and 30 high, the line covers 47 to 77. That fits between the panel text, which
    // ends at -55 + 100 = 45, and the buttons, which start at 115 - 30 = 85.
    Text* t = AddWidget<Text>(scene, "PanelComboText", panel->gameObject(), Anchor::Center, {0, 62}, {580, 30});
    t->fontSize = 18;
    t->order = kPanelOrder + 1;
    h->panelText = t;
  }
}

GoalTracker* BuildParkGoals(Scene& scene, const ParkFile& park, SkController* skater, Combo* combo, Arcade* arcade,
                            GameObject* controls, VirtualJoystick* leftStick, VirtualJoystick* rightStick) {
  GameObject* object = scene.CreateObject("ParkGoals");
  GoalTracker* tracker = object->AddComponent<GoalTracker>();
  tracker->skater = skater;
  tracker->arcade = arcade;
  tracker->combo = combo;
  tracker->parkKey = PlayerProgress::ParkKey(park.path);
  tracker->goals = park.goals;
  tracker->gaps = park.gaps;
  tracker->letters = park.letters;

  Text* toast = AddWidget<Text>(scene, "GoalToast", object, Anchor::Top, {0, 318}, {900, 44});
  toast->fontSize = 32;
  toast->color = Color{0.45f, 1, 0.55f, 1};
  tracker->toastText = toast;
  // The toast's offset plus its height, 318 + 44 = 362, gives this line's offset, so a taller
  // toast means moving this one down.
  Text* gap = AddWidget<Text>(scene, "GapText", object, Anchor::Top, {0, 362}, {640, 40});
  gap->fontSize = 30;
  gap->color = Color{0.5f, 0.85f, 1, 1};
  tracker->gapText = gap;
  Text* letters = AddWidget<Text>(scene, "LettersText", object, Anchor::TopLeft, {110, 40}, {200, 44});
  letters->fontSize = 30;
  letters->color = Color{1, 0.86f, 0.3f, 1};
  tracker->lettersText = letters;

  // The letters float where the park puts them: bright tokens the skater rides through.
  auto material = std::make_shared<Material>("Letter", Color{1, 0.84f, 0.15f, 1});
  material->unlit = true;
  // One mesh and one material serve all the letters, so a change to either shows on every token.
  MeshPtr token = Mesh::Sphere(0.25f);
  for (size_t i = 0; i < park.letters.size(); ++i) {
    // The names are indexed by the letter's place in the park, so a park must not list more
    // letters than kLetterNames holds.
    GameObject* o = scene.CreateObject(std::string("Letter ") + GoalTracker::kLetterNames[i]);
    o->transform().SetPosition(park.letters[i]);
    auto* renderer = o->AddComponent<MeshRenderer>(token, material);
    renderer->castShadows = false;
    // Pushed in the order of `park.letters`, so index i means the same letter here and in
    // `tracker->letters`.
    tracker->letterObjects.push_back(o);
  }

  FirstRunGuide* guide = object->AddComponent<FirstRunGuide>();
  guide->skater = skater;
  guide->goals = tracker;
  Text* hint = AddWidget<Text>(scene, "HintText", object, Anchor::Top, {0, 410}, {660, 50});
  hint->fontSize = 22;
  guide->hintText = hint;
  guide->LeftStick = leftStick;
  guide->RightStick = rightStick;
  // Each on its own stick, so it goes away with the stick and the controls.
  for (auto [name, label, field, stick] :
       {std::tuple{"FrontFootLabel", "front foot", &FirstRunGuide::frontFootLabel, leftStick},
        std::tuple{"BackFootLabel", "back foot", &FirstRunGuide::backFootLabel, rightStick}}) {
    // Without a stick the label goes straight under `controls`, so it still disappears with them.
    GameObject* parent = stick ? stick->gameObject() : controls;
    Text* t = AddLabel(scene, name, parent, Anchor::BottomLeft, {0, 0}, {200, 34}, label, Text::Align::Center);
    t->fontSize = 24;
    // `field` is a pointer to member taken from the loop's table, so one body fills both label
    // fields. Both rows must keep the same types for the list to compile.
    guide->*field = t;
  }
  return tracker;
}
