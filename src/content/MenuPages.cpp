#include "content/MenuPages.h"

#include <string>
#include <vector>

#include "content/AddWidget.h"
#include "content/MenuMedia.h"
#include "content/HairModels.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/RenderScale.h"
#include "engine/graphics/VideoPlayer.h"
#include "engine/ui/Widget.h"
#include "menus/MainMenu.h"
#include "profile/Haircut.h"
#include "profile/SettingRanges.h"

using namespace engine;

namespace {

void BuildMainPage(Scene& scene, GameObject* page, MainMenu& menu) {
  Ref<MainMenu> self(&menu);
  // The carousel down the right side: picture, name between the arrows, the two ways in.
  RawImage* picture = AddWidget<RawImage>(scene, "SkateparkImg", page, Anchor::Right, {-250, -150}, {400, 225});
  menu.SkateparkImg = picture;
  menu.SkateparkText =
      AddLabel(scene, "SkateparkText", page, Anchor::Right, {-250, -12}, {230, 44}, "", Text::Align::Center);
  menu.SkateparkText->fontSize = 28;
  Button* previous = AddButton(scene, "PrevMap", page, Anchor::Right, {-415, -12}, {70, 48}, "<",
                               CallOn(self, &MainMenu::PreviousMap));
  Button* next =
      AddButton(scene, "NextMap", page, Anchor::Right, {-85, -12}, {70, 48}, ">", CallOn(self, &MainMenu::NextMap));
  Button* freeSkate = AddButton(scene, "FreeSkate", page, Anchor::Right, {-250, 50}, {330, 54}, "Free skate",
                                CallOn(self, &MainMenu::LoadMap, false));
  Button* arcade = AddButton(scene, "ArcadeRun", page, Anchor::Right, {-250, 112}, {330, 54}, "Arcade run (2 min)",
                             CallOn(self, &MainMenu::LoadMap, true));
  // On a phone the carousel's buttons are a thumb high: the picture moves up a little (and is
  // smaller in landscape).
  const float thumb = Widget::kThumb;
  Phone(picture, Anchor::Right, {-250, -190}, {360, 203});
  PhoneUpright(picture, Anchor::Right, {-250, -195}, {400, 225});
  OnPhones(menu.SkateparkText.Get(), Anchor::Right, {-250, -30}, {230, 44});
  OnPhones(previous, Anchor::Right, {-415, -30}, {thumb, thumb});
  OnPhones(next, Anchor::Right, {-85, -30}, {thumb, thumb});
  OnPhones(freeSkate, Anchor::Right, {-250, 62}, {330, thumb});
  OnPhones(arcade, Anchor::Right, {-250, 152}, {330, thumb});

  // Clips of the game in the lower right corner.
  VideoPlayer* player = page->AddComponent<VideoPlayer>();
  player->targetTexture = std::make_shared<Texture>(320, 180, Color::Black());
  menu.player = player;
  menu.clips = GameClips(scene.engine());
  RawImage* clip = AddWidget<RawImage>(scene, "ClipVideo", page, Anchor::BottomRight, {-250, -105}, {300, 169});
  clip->texture = player->targetTexture;
  Button* nextClip = AddButton(scene, "NextClip", page, Anchor::BottomRight, {-470, -105}, {120, 48}, "Next clip",
                               CallOn(self, &MainMenu::NextClip));
  // Upright, the clip stands above the row of page buttons instead of beside it.
  Upright(clip, Anchor::BottomRight, {-170, -200});
  Upright(nextClip, Anchor::BottomLeft, {100, -200});
  Phone(clip, Anchor::BottomRight, {-250, -78}, {240, 135});
  Phone(nextClip, Anchor::BottomRight, {-470, -78}, {140, thumb});
  PhoneUpright(nextClip, Anchor::BottomLeft, {100, -235}, {150, thumb});

  // The other pages and the chat group along the bottom left.
  Button* pages[] = {
      AddButton(scene, "SettingsPage", page, Anchor::BottomLeft, {110, -45}, {180, 54}, "Settings",
                CallOn(self, &MainMenu::SwitchMenu, 1)),
      AddButton(scene, "CustomizePage", page, Anchor::BottomLeft, {305, -45}, {180, 54}, "Customize",
                CallOn(self, &MainMenu::SwitchMenu, 2)),
      AddButton(scene, "Discord", page, Anchor::BottomLeft, {500, -45}, {180, 54}, "Join the crew",
                CallOn(self, &MainMenu::OpenDiscord)),
  };
  for (Button* b : pages) OnPhones(b, Anchor::BottomLeft, {b->offset.x, -50}, {180, thumb});
}

struct PhoneCell {
  Text* label;               // left of the control in landscape, above it upright; may be null
  Widget* control;           // a slider or a toggle
  Widget* second = nullptr;  // a second toggle sharing the cell
};

constexpr float kThumb = Widget::kThumb, kPitch = Widget::kThumbPitch;

// The settings page on a phone. Landscape: three columns of cells under the profile lines, the
// first one a row shorter for the Back button, the mod folder's line and button at the foot of
// the last. Upright: two columns of cells, each label above its control, then the toggles two to
// a row across the page, the folder's button beside the last one and its line beside Back.
void PlacePhoneCells(const std::vector<PhoneCell>& cells, Widget* backdrop, Widget* folderLine, Widget* folderButton) {
  const auto put = [](Widget* w, UprightLayout::Shape shape, Anchor anchor, Vec2 offset, Vec2 size) {
    if (w) UprightLayout::Of(w->scene()).Add(w, shape, {anchor, offset, size});
  };
  // Landscape: cells 500 wide, rows from 180 above the centre down; a cell's label 230 wide, its
  // control 260.
  const float columnX[3] = {-520, 0, 520}, firstRow = -180;
  const int rowsIn[3] = {5, 6, 4};
  size_t next = 0;
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < rowsIn[column] && next < cells.size(); ++row, ++next) {
      const PhoneCell& c = cells[next];
      const float x = columnX[column], y = firstRow + kPitch * float(row);
      put(c.label, UprightLayout::kPhoneLandscape, Anchor::Center, {x - 135, y}, {230, 40});
      if (c.second) {
        put(c.control, UprightLayout::kPhoneLandscape, Anchor::Center, {x - 125, y}, {240, kThumb});
        put(c.second, UprightLayout::kPhoneLandscape, Anchor::Center, {x + 125, y}, {240, kThumb});
      } else {
        put(c.control, UprightLayout::kPhoneLandscape, Anchor::Center, {x + 120, y}, {260, kThumb});
      }
    }
  put(folderLine, UprightLayout::kPhoneLandscape, Anchor::Center, {columnX[2], firstRow + kPitch * 4}, {500, 50});
  put(folderButton, UprightLayout::kPhoneLandscape, Anchor::Center, {columnX[2], firstRow + kPitch * 5}, {400, kThumb});
  put(backdrop, UprightLayout::kPhoneLandscape, Anchor::Center, {0, 45}, {1556, 570});

  // Upright: from under the profile lines (130 from the top).
  const float top = 130, labelHeight = 34, cellPitch = labelHeight + 6 + kPitch;
  float y = top;
  size_t i = 0;
  for (; i < cells.size() && !cells[i].second; ++i) {
    const PhoneCell& c = cells[i];
    const float x = i % 2 == 0 ? -180.0f : 180.0f, cellTop = top + cellPitch * float(i / 2);
    put(c.label, UprightLayout::kPhoneUpright, Anchor::Top, {x, cellTop + labelHeight * 0.5f}, {340, labelHeight});
    put(c.control, UprightLayout::kPhoneUpright, Anchor::Top, {x, cellTop + labelHeight + 6 + kThumb * 0.5f},
        {340, kThumb});
    y = cellTop + cellPitch;
  }
  for (; i < cells.size(); ++i, y += kPitch) {
    const PhoneCell& c = cells[i];
    put(c.control, UprightLayout::kPhoneUpright, Anchor::Top, {-180, y + kThumb * 0.5f}, {340, kThumb});
    // The last row's second place takes the folder's button when no toggle is left for it.
    Widget* second = c.second ? c.second : folderButton;
    put(second, UprightLayout::kPhoneUpright, Anchor::Top, {180, y + kThumb * 0.5f}, {340, kThumb});
    if (!c.second) folderButton = nullptr;
  }
  if (folderButton) {
    // The toggles fill their rows: the folder's button goes beside the Back button and its line
    // under the balance, so the page still fits a small phone.
    put(folderButton, UprightLayout::kPhoneUpright, Anchor::Bottom, {180, -50}, {340, kThumb});
    put(folderLine, UprightLayout::kPhoneUpright, Anchor::Top, {180, 95}, {340, 40});
  } else {
    // The folder's line beside the Back button.
    put(folderLine, UprightLayout::kPhoneUpright, Anchor::Bottom, {100, -50}, {500, 40});
  }
  put(backdrop, UprightLayout::kPhoneUpright, Anchor::Top, {0, (top + y) * 0.5f}, {710, y - top + 20});
}

struct SliderRow {
  const char* sliderName;
  const char* textName;
  Ref<Slider> MainMenu::*slider;
  Ref<Text> MainMenu::*text;
  void (MainMenu::*onChange)();
  float min, max;
  bool wholeNumbers;
};

void BuildSettingsPage(Scene& scene, GameObject* page, MainMenu& menu, int qualityLevels) {
  Ref<MainMenu> self(&menu);
  Image* backdrop = AddWidget<Image>(scene, "SettingsBackdrop", page, Anchor::Center, {0, 40}, {1200, 540});
  backdrop->color = Color{0.05f, 0.06f, 0.08f, 0.82f};
  // Upright, one column from under the profile lines down: the sliders, the toggles two to a
  // row, the haircut and the mod folder.
  float uprightY = 160;
  auto nextUprightRow = [&uprightY](float height) {
    const float y = uprightY + height * 0.5f;
    uprightY += height;
    return y;
  };
  const float firstUprightRow = uprightY;
  // On a phone the page re-flows into thumb-sized cells: a slider (or a toggle) with its label,
  // or two toggles side by side (PlacePhoneCells).
  std::vector<PhoneCell> cells;

  const SliderRow rows[] = {
      {"ReplayFreqSlider", "ReplayFreqText", &MainMenu::ReplayFreqSlider, &MainMenu::ReplayFreqText,
       &MainMenu::FreqSliderChange, 5, 60, false},
      {"QualitySlider", "QualityText", &MainMenu::QualitySlider, &MainMenu::QualityText, &MainMenu::QualitySliderChange,
       0, float(qualityLevels - 1), true},
      {"DeckWidthSlider", "DeckWidthText", &MainMenu::DeckWidthSlider, &MainMenu::DeckWidthText,
       &MainMenu::DeckWidthChange, setting_ranges::kDeckWidth.min, setting_ranges::kDeckWidth.max, false},
      {"DeckLengthSlider", "DeckLengthText", &MainMenu::DeckLengthSlider, &MainMenu::DeckLengthText,
       &MainMenu::DeckLengthChange, setting_ranges::kDeckLength.min, setting_ranges::kDeckLength.max, false},
      {"WheelSizeSlider", "WheelSizeText", &MainMenu::WheelSizeSlider, &MainMenu::WheelSizeText,
       &MainMenu::WheelSizeChange, setting_ranges::kWheelSize.min, setting_ranges::kWheelSize.max, false},
      {"PopForceSlider", "PopForceText", &MainMenu::PopForceSlider, &MainMenu::PopForceText, &MainMenu::PopForceChange,
       setting_ranges::kPopForce.min, setting_ranges::kPopForce.max, false},
      {"MaxSpeedSlider", "MaxSpeedText", &MainMenu::MaxSpeedSlider, &MainMenu::MaxSpeedText, &MainMenu::MaxSpeedChange,
       setting_ranges::kMaxSpeed.min, setting_ranges::kMaxSpeed.max, false},
      {"RenderScaleSlider", "RenderScaleText", &MainMenu::RenderScaleSlider, &MainMenu::RenderScaleText,
       &MainMenu::RenderScaleChange, engine::kMinRenderScale, engine::kMaxRenderScale, false},
  };
  float y = -200;
  for (const SliderRow& row : rows) {
    menu.*row.text = AddLabel(scene, row.textName, page, Anchor::Center, {-430, y}, {300, 34}, "");
    Slider* s = AddWidget<Slider>(scene, row.sliderName, page, Anchor::Center, {-120, y}, {280, 24});
    const float uy = nextUprightRow(58);
    Upright((menu.*row.text).Get(), Anchor::Top, {-190, uy});
    Upright(s, Anchor::Top, {170, uy}, {320, 24});
    s->SetMin(row.min);
    s->SetMax(row.max);
    s->wholeNumbers = row.wholeNumbers;
    menu.*row.slider = s;
    cells.push_back({(menu.*row.text).Get(), s});
    s->onValueChanged.AddListener(CallOn(self, row.onChange));
    y += 58;
  }
  // Under the render scale's slider, which it turns into the sharpest the automatic mode goes.
  Toggle* autoScale = AddWidget<Toggle>(scene, "AutoRenderScale", page, Anchor::Center, {-120, y}, {160, 34});
  autoScale->label = "Auto";
  Upright(autoScale, Anchor::Top, {170, nextUprightRow(48)}, {320, 40});  // under the slider, upright
  menu.AutoRenderScale = autoScale;
  cells.push_back({nullptr, autoScale});
  autoScale->onValueChanged.AddListener(CallOn(self, &MainMenu::SetAutoRenderScale));

  struct ToggleRow {
    const char* name;
    const char* label;
    Ref<Toggle> MainMenu::*field;  // null: a toggle the menu only listens to
    void (MainMenu::*onChange)(bool);
  };
  const ToggleRow toggles[] = {
      {"PostProcessing", "Post-processing", &MainMenu::PostProcessing, &MainMenu::SetPostProcessing},
      {"Replay", "Record replays", &MainMenu::Replay, &MainMenu::SetReplays},
      {"Shadows", "Shadows", &MainMenu::Shadows, &MainMenu::SetShadows},
      {"Terrain", "Terrain", &MainMenu::Terrain, &MainMenu::SetTerrain},
      {"Fisheye", "Fisheye camera", &MainMenu::Fisheye, &MainMenu::SetFisheye},
  };
  y = -200;
  int toggleIndex = 0;
  std::vector<Toggle*> toggleCells;
  for (const ToggleRow& row : toggles) {
    Toggle* t = AddWidget<Toggle>(scene, row.name, page, Anchor::Center, {300, y}, {300, 40});
    const bool second = toggleIndex++ % 2 == 1;
    Upright(t, Anchor::Top, {second ? 175.0f : -175.0f, second ? uprightY - 26 : nextUprightRow(52)});
    t->label = row.label;
    if (row.field) menu.*row.field = t;
    toggleCells.push_back(t);
    t->onValueChanged.AddListener(CallOn(self, row.onChange));
    y += 52;
  }

  Text* hairLabel = AddLabel(scene, "HairLabel", page, Anchor::Center, {215, y}, {130, 34}, "Haircut");
  Slider* hair = AddWidget<Slider>(scene, "HairSlider", page, Anchor::Center, {400, y}, {220, 24});
  const float hairY = nextUprightRow(58);
  Upright(hairLabel, Anchor::Top, {-190, hairY}, {300, 34});
  Upright(hair, Anchor::Top, {170, hairY}, {320, 24});
  hair->SetMin(0);
  hair->SetMax(float(HairModels::kCount - 1));
  hair->wholeNumbers = true;
  menu.HairSlider = hair;
  cells.push_back({hairLabel, hair});
  hair->onValueChanged.AddListener(CallOn(self, &MainMenu::HairSliderChange));
  y += 60;

  menu.ModFolder = AddLabel(scene, "ModFolder", page, Anchor::Center, {300, y}, {520, 50}, "Mod folder: ");
  menu.ModFolder->fontSize = 16;
  Upright(menu.ModFolder.Get(), Anchor::Top, {0, nextUprightRow(52)}, {680, 50});
  y += 52;
  Button* openFolder = AddButton(scene, "OpenModFolder", page, Anchor::Center, {300, y}, {300, 46},
                                 "Open my items folder", CallOn(self, &MainMenu::OpenModFolder));
  Upright(openFolder, Anchor::Top, {0, nextUprightRow(58)});

  // The volumes, under the right-hand column (upright: under the folder's button).
  const SliderRow volumes[] = {
      {"EffectsVolumeSlider", "EffectsVolumeText", &MainMenu::EffectsVolumeSlider, &MainMenu::EffectsVolumeText,
       &MainMenu::EffectsVolumeChange, 0, 1, false},
      {"MusicVolumeSlider", "MusicVolumeText", &MainMenu::MusicVolumeSlider, &MainMenu::MusicVolumeText,
       &MainMenu::MusicVolumeChange, 0, 1, false},
  };
  y += 40;
  for (const SliderRow& row : volumes) {
    Text* label = AddLabel(scene, row.textName, page, Anchor::Center, {225, y}, {250, 34}, "");
    label->fontSize = 18;
    menu.*row.text = label;
    Slider* s = AddWidget<Slider>(scene, row.sliderName, page, Anchor::Center, {450, y}, {190, 24});
    const float uy = nextUprightRow(58);
    Upright(label, Anchor::Top, {-190, uy}, {300, 34});
    Upright(s, Anchor::Top, {170, uy}, {320, 24});
    s->SetMin(row.min);
    s->SetMax(row.max);
    menu.*row.slider = s;
    cells.push_back({label, s});
    s->onValueChanged.AddListener(CallOn(self, row.onChange));
    y += 40;
  }
  // Under the music's volume: the game's own music loop, off until the player wants it.
  Toggle* music = AddWidget<Toggle>(scene, "MusicToggle", page, Anchor::Center, {300, y}, {300, 34});
  music->label = "Play music";
  Upright(music, Anchor::Top, {0, nextUprightRow(48)}, {320, 40});
  menu.MusicToggle = music;
  toggleCells.push_back(music);  // on a phone it shares the last toggles' row
  music->onValueChanged.AddListener([self](bool on) {
    if (MainMenu* m = self.Get()) m->SetMusic(on);
  });
  Upright(backdrop, Anchor::Top, {0, (firstUprightRow + uprightY) * 0.5f}, {700, uprightY - firstUprightRow + 20});

  for (size_t i = 0; i < toggleCells.size(); i += 2)
    cells.push_back({nullptr, toggleCells[i], i + 1 < toggleCells.size() ? toggleCells[i + 1] : nullptr});
  PlacePhoneCells(cells, backdrop, menu.ModFolder.Get(), openFolder);
}

}  // namespace

MainMenu* BuildMenuPages(Scene& scene, GameObject* menuPanel, GameObject* customization) {
  MainMenu* menu = scene.CreateObject("MainMenuController")->AddComponent<MainMenu>();
  menu->Haircut = scene.FindComponent<Haircut>();

  const int parks = scene.engine().sceneCount() - 1;
  for (int k = 1; k <= parks; ++k) {
    menu->SkateparkScreenshots.push_back(ParkScreenshot(scene.engine(), k));
    menu->SkateparkNames.push_back(scene.engine().SceneName(k));
  }

  GameObject* mainPage = scene.CreateObject("MainPage", menuPanel);
  GameObject* settings = scene.CreateObject("Settings", menuPanel);
  settings->SetActive(false);
  customization->SetActive(false);
  menu->Menus = {mainPage, settings, customization};
  BuildMainPage(scene, mainPage, *menu);
  BuildSettingsPage(scene, settings, *menu, int(scene.engine().platform().qualityNames().size()));

  Ref<MainMenu> self(menu);
  Button* back = AddButton(scene, "Back", menuPanel, Anchor::BottomLeft, {110, -45}, {180, 54}, "Back",
                           CallOn(self, &MainMenu::BackToMainMenu));
  OnPhones(back, Anchor::BottomLeft, {110, -50}, {180, kThumb});
  back->gameObject()->SetActive(false);
  menu->BackButton = back->gameObject();
  return menu;
}
