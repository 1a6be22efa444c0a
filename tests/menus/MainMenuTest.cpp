/*
 * Drives the real main menu scene by widget name and checks what each click or slider move does to
 * the settings store, the platform, the audio device and the captions. Tests begin with Start,
 * which loads scene 0 and gets past the name prompt, and most then act on the menu it returns or
 * on widgets looked up in the active scene. Values travel both ways: a moved widget writes to the
 * store, while opening the settings page fills the widgets from what is stored and must write
 * nothing back. Settings is static state, so tests set or flip the values they depend on instead
 * of trusting defaults.
 */
#include <gtest/gtest.h>

#include <functional>

#include "content/HairModels.h"
#include "engine/Engine.h"
#include "engine/audio/AudioDevice.h"
#include "engine/graphics/VideoPlayer.h"
#include "menus/MainMenu.h"
#include "menus/MenuTestScenes.h"
#include "profile/GameProfile.h"
#include "profile/Haircut.h"

using namespace engine;

namespace {

class MainMenuTest : public menutest::MenuSceneTest {
 protected:
  // Can be called again after a park has loaded, as the park button test does. The returned
  // reference belongs to the menu of that one load, so don't use it once another scene has
  // replaced it.
  MainMenu& Start() {
    // EXPECT and not ASSERT, because a fatal googletest assertion can only be used in a function
    // that returns void.
    EXPECT_TRUE(engine.LoadSceneNow(0));
    Click("NameOk");  // past the name prompt of a first start
    engine.RunFrame(1.0 / 60);
    return *scene().FindComponent<MainMenu>();
  }
};

TEST_F(MainMenuTest, CarouselWrapsBothWaysAndShowsPictureAndName) {
  MainMenu& menu = Start();
  ASSERT_EQ(menu.SkateparkScreenshots.size(), 3u);
  // Parks count from 1 and the screenshots from 0, hence the minus one: park 3 shows picture 2.
  auto shows = [&](int park) {
    EXPECT_EQ(menu.CurrentMap, park);
    EXPECT_EQ(menu.SkateparkImg->texture, menu.SkateparkScreenshots[park - 1]);
    EXPECT_EQ(menu.SkateparkText->text, "Park " + std::to_string(park));
  };
  shows(1);
  // Three steps forward from park 1 pass the last park and come back to 1. The backward loop below
  // wraps at once, from 1 to 3.
  for (int park : {2, 3, 1}) {
    Click("NextMap");
    shows(park);
  }
  for (int park : {3, 2, 1}) {
    Click("PrevMap");
    shows(park);
  }
}

TEST_F(MainMenuTest, ParkButtonsSetTheArcadeFlagBeforeTheParkLoads) {
  MainMenu& menu = Start();
  menu.NextMap();
  Click("ArcadeRun");
  EXPECT_TRUE(Settings::Arcade);
  // The park number is also its scene index. The click only requests the load and the next frame
  // carries it out.
  EXPECT_EQ(engine.pendingSceneLoad(), 2);
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(scene().buildIndex(), 2);

  Start();
  Click("FreeSkate");  // a fresh menu starts again from park 1
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(scene().buildIndex(), 1);
  // The flag is recorded while each park is being built, so it must be set before the load. The
  // second entry also shows that free skating clears the true left by the arcade run.
  EXPECT_EQ(arcadeFlagAtLoad, (std::vector<bool>{true, false}));
}

TEST(MainMenuRounding, Round100GoesToTheEvenHundredth) {
  // Ties go to the even neighbour: 0.835 is 83.5 hundredths and goes up to 84, while 0.845 is 84.5
  // and goes down to 84. Values that are not ties, such as 0.8349, go to the nearest hundredth.
  const std::pair<float, float> cases[] = {{0.8349f, 0.83f}, {0.835f, 0.84f}, {0.845f, 0.84f},
                                           {0.855f, 0.86f},  {1.0f, 1.0f},    {220.456f, 220.46f}};
  for (auto [v, expected] : cases) EXPECT_FLOAT_EQ(MainMenu::Round100(v), expected) << v;
}

TEST_F(MainMenuTest, SlidersStoreRoundedOrTruncatedValuesAndCaptionThem) {
  Start();
  // The stored value is read through a function, because the table is built before any slider
  // moves. The volume rows read the audio device, which shows that the change reaches the sound
  // and not just the caption.
  struct Case {
    const char* slider;
    float value;
    const char* caption;
    const char* expected;
    std::function<float()> stored;
    float storedValue;
  };
  // The replay frequency is cut to a whole number, so 29.9 gives 29, while the others round to
  // hundredths: 0.456 becomes 0.46 and reads 46%. Captions drop trailing zeros, so 250.504 reads
  // 250.5.
  const Case cases[] = {
      {"DeckWidthSlider", 0.8349f, "DeckWidthText", "Deck Width: 0.83", [] { return Settings::DeckWidth; }, 0.83f},
      {"DeckWidthSlider", 0.845f, "DeckWidthText", "Deck Width: 0.84", [] { return Settings::DeckWidth; }, 0.84f},
      {"DeckLengthSlider", 0.855f, "DeckLengthText", "Deck Length: 0.86", [] { return Settings::DeckLength; }, 0.86f},
      {"WheelSizeSlider", 1.234f, "WheelSizeText", "Wheels Size: 1.23", [] { return Settings::WheelSize; }, 1.23f},
      {"PopForceSlider", 250.504f, "PopForceText", "Pop Force: 250.5", [] { return Settings::PopForce; }, 250.5f},
      {"MaxSpeedSlider", 7.126f, "MaxSpeedText", "Max Speed: 7.13", [] { return Settings::MaxSpeed; }, 7.13f},
      {"ReplayFreqSlider", 29.9f, "ReplayFreqText", "Replay Frequency: 29Hz",
       [] { return float(Settings::ReplayFreq); }, 29},
      {"EffectsVolumeSlider", 0.456f, "EffectsVolumeText", "Effects Volume: 46%",
       [this] { return engine.audio().sfxVolume; }, 0.46f},
      {"MusicVolumeSlider", 0.304f, "MusicVolumeText", "Music Volume: 30%",
       [this] { return engine.audio().musicVolume; }, 0.3f},
  };
  for (const Case& c : cases) {
    Widget<Slider>(c.slider).SetValue(c.value);
    EXPECT_FLOAT_EQ(c.stored(), c.storedValue) << c.slider << " " << c.value;
    EXPECT_EQ(Widget<Text>(c.caption).text, c.expected);
  }
}

TEST_F(MainMenuTest, QualitySliderAppliesTheLevelAtOnce) {
  Start();
  // No frame runs before the checks, so the slider's handler has to update both the store and the
  // platform within this call.
  Widget<Slider>("QualitySlider").SetValue(1);
  EXPECT_EQ(Settings::QualityLevel, 1);
  EXPECT_EQ(engine.platform().qualityLevel(), 1);
  EXPECT_EQ(Widget<Text>("QualityText").text, "Quality Level : 1");
}

TEST_F(MainMenuTest, RenderScaleSliderAndAutoToggleApplyAtOnce) {
  Start();
  // A stored render scale of 0 means that the player has chosen none, and the page then shows the
  // device's own scale. Filling the slider with 0.57 must leave that 0 in place.
  engine.platform().SetDeviceRenderScale(0.57f);
  Click("SettingsPage");
  EXPECT_FLOAT_EQ(Widget<Slider>("RenderScaleSlider").value(), 0.57f) << "the device's default until chosen";
  EXPECT_EQ(Widget<Text>("RenderScaleText").text, "Render Scale: 57%");
  EXPECT_FLOAT_EQ(Settings::RenderScale, 0) << "looking at the page chooses nothing";
  // 80.49 hundredths round to 80, so the store, the platform and the caption all get 0.8 and not
  // the raw slider value.
  Widget<Slider>("RenderScaleSlider").SetValue(0.8049f);
  EXPECT_FLOAT_EQ(Settings::RenderScale, 0.8f);
  EXPECT_FLOAT_EQ(engine.platform().renderScale(), 0.8f);
  EXPECT_EQ(Widget<Text>("RenderScaleText").text, "Render Scale: 80%");
  Widget<Toggle>("AutoRenderScale").SetIsOn(false);
  EXPECT_FALSE(Settings::AutoRenderScale);
  EXPECT_FALSE(engine.platform().autoRenderScale());
}

TEST_F(MainMenuTest, TogglesAndHairSliderWriteTheStore) {
  MainMenu& menu = Start();
  Click("SettingsPage");
  const std::pair<const char*, bool*> toggles[] = {{"PostProcessing", &Settings::PostProcessing},
                                                   {"Replay", &Settings::Replay},
                                                   {"Shadows", &Settings::Shadows},
                                                   {"Terrain", &Settings::Terrain},
                                                   {"Fisheye", &Settings::FisheyeCam}};
  for (auto [name, field] : toggles) {
    bool before = *field;
    // Flips whatever the store holds, so the check works with either default and each toggle
    // really changes.
    Widget<Toggle>(name).SetIsOn(!before);
    EXPECT_EQ(*field, !before) << name;
  }
  Widget<Slider>("HairSlider").SetValue(2);
  EXPECT_EQ(Settings::Haircut, 2);
  const auto& models = menu.Haircut->Haircuts;
  ASSERT_EQ(int(models.size()), HairModels::kCount);
  // Exactly one model may be active, so choosing a haircut also has to switch the others off.
  for (int i = 0; i < HairModels::kCount; ++i) EXPECT_EQ(models[i]->activeSelf(), i == 2) << i;
}

TEST_F(MainMenuTest, TheMenuStartsWithTheStoredHaircutOnItsSlider) {
  // Set before the menu loads, since the slider has to pick it up at the start. The store is
  // checked again at the end because filling the slider must not write another number over the 3.
  Settings::Haircut = 3;
  Start();
  EXPECT_FLOAT_EQ(Widget<Slider>("HairSlider").value(), 3) << "before the settings page is ever opened";
  EXPECT_EQ(Settings::Haircut, 3);
}

TEST_F(MainMenuTest, OnlyAPageNamedSettingsInAnyCaseRefreshesTheWidgets) {
  MainMenu& menu = Start();
  for (const char* name : {"Settings", "settings", "SETTINGS", "sEtTiNgS"}) {
    Settings::DeckWidth = 0.9f;
    // Emptied so that a filled caption can only come from a refresh during this switch.
    Widget<Text>("DeckWidthText").text = "";
    menu.Menus[1]->name = name;
    menu.SwitchMenu(1);
    EXPECT_EQ(Widget<Text>("DeckWidthText").text, "Deck Width: 0.9") << name;
    EXPECT_FLOAT_EQ(Widget<Slider>("DeckWidthSlider").value(), 0.9f);
    EXPECT_TRUE(menu.Menus[1]->activeSelf());
    EXPECT_FALSE(menu.Menus[0]->activeSelf());
    EXPECT_TRUE(Widget<Button>("Back").visible());
  }
  Widget<Text>("DeckWidthText").text = "";
  // The whole name has to match apart from case, so a name that merely begins with the word does
  // not count. The caption emptied above stays empty through both switches and the step back.
  menu.Menus[1]->name = "Settings page";
  menu.SwitchMenu(1);
  menu.SwitchMenu(2);
  Click("Back");
  EXPECT_EQ(Widget<Text>("DeckWidthText").text, "");  // neither another name nor going back refreshes
  EXPECT_TRUE(menu.Menus[0]->activeSelf());
  EXPECT_FALSE(menu.Menus[2]->activeSelf());
  EXPECT_FALSE(Widget<Button>("Back").visible());

  menu.SwitchMenu(7);  // no such page: the menu stays as it was
  EXPECT_TRUE(menu.Menus[0]->activeSelf());
}

TEST_F(MainMenuTest, OpeningTheSettingsPageNeverChangesTheStore) {
  Start();
  // The slider cannot represent 500, so a handler that fired while the page was being filled would
  // store the slider's limited value instead. The captions have to be made from the store for the
  // same reason.
  Settings::PopForce = 500;  // outside the slider's range, from an edited settings file
  Settings::ReplayFreq = 90;
  Click("SettingsPage");
  EXPECT_FLOAT_EQ(Settings::PopForce, 500);
  EXPECT_EQ(Settings::ReplayFreq, 90);
  EXPECT_EQ(Widget<Text>("PopForceText").text, "Pop Force: 500");
  EXPECT_EQ(Widget<Text>("ReplayFreqText").text, "Replay Frequency: 90Hz");
}

// A browser tab never quits: the settings page writes the file when the player leaves it,
// by Back or by another page; a desktop game keeps writing it at quit only.
TEST_F(MainMenuTest, LeavingTheSettingsPageWritesTheFileWhereTheGameNeverQuits) {
  MainMenu& menu = Start();
  // Zeroes the field first, so the number returned must come from the file. Reading also
  // overwrites the store, so after each call Settings::PopForce holds the file's value and no
  // longer the slider's.
  auto storedPopForce = [&] {
    Settings::PopForce = 0;
    EXPECT_TRUE(Settings::ReadSettings(dir));
    return Settings::PopForce;
  };
  const float written = storedPopForce();  // the file the menu's start wrote
  // Desktop has to go first: it leaves the file alone, so the value read at the start still holds.
  // After the browser pass the file contains 170 and that comparison would fail.
  for (bool browser : {false, true}) {
    SCOPED_TRACE(browser ? "browser" : "desktop");
    engine.platform().closesWithoutQuit = browser;
    Click("SettingsPage");
    Widget<Slider>("PopForceSlider").SetValue(260);
    Click("Back");
    EXPECT_FLOAT_EQ(storedPopForce(), browser ? 260 : written);
    Click("SettingsPage");
    Widget<Slider>("PopForceSlider").SetValue(170);
    menu.SwitchMenu(2);  // straight to another page
    EXPECT_FLOAT_EQ(storedPopForce(), browser ? 170 : written);
    // Returns from page 2 to the front page, so the next pass starts from the same place.
    Click("Back");
  }
}

TEST_F(MainMenuTest, ModFolderLabelAndButtonNameTheCatalogueFolder) {
  Start();
  GameProfile* profile = GameProfile::GetInstance();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(Widget<Text>("ModFolder").text, "Mod folder: " + profile->customPath());
  // Removes the folder so that its existence after the click proves the button creates it before
  // opening it.
  std::filesystem::remove_all(profile->customPath());
  Click("SettingsPage");
  Click("OpenModFolder");
  EXPECT_TRUE(std::filesystem::is_directory(profile->customPath()));
  Click("Back");
  Click("Discord");
  EXPECT_EQ(engine.platform().openedLinks,
            (std::vector<std::string>{"file://" + profile->customPath(), MainMenu::InviteLink()}));
}

TEST_F(MainMenuTest, NextClipCyclesTheVideoPlayer) {
  MainMenu& menu = Start();
  ASSERT_EQ(menu.clips.size(), 4u);
  EXPECT_EQ(menu.player->clip, menu.clips[0]);
  // From clip 0, four clicks visit 1, 2 and 3 and then wrap to 0. The menu's index and the
  // player's clip must move together.
  for (int expected : {1, 2, 3, 0}) {
    Click("NextClip");
    EXPECT_EQ(menu.currentClip, expected);
    EXPECT_EQ(menu.player->clip, menu.clips[expected]);
  }
}

TEST_F(MainMenuTest, OpeningTheSettingsPageShowsEveryStoredValue) {
  Start();
  // Values the widgets do not show yet, as the editor's Fisheye button or an edited file leave them.
  const std::pair<const char*, bool*> toggles[] = {{"PostProcessing", &Settings::PostProcessing},
                                                   {"Replay", &Settings::Replay},
                                                   {"Shadows", &Settings::Shadows},
                                                   {"Terrain", &Settings::Terrain},
                                                   {"Fisheye", &Settings::FisheyeCam}};
  // Each field gets the opposite of what its toggle shows, so a toggle the page failed to refresh
  // would be caught.
  for (auto [name, field] : toggles) *field = !Widget<Toggle>(name).isOn();
  struct SliderCase {
    const char* slider;
    float stored;
    std::function<void(float)> store;
  };
  // Each row writes behind its widget's back. The quality row sets the platform's level instead of
  // assigning the store, so the page has to show a level changed there too.
  const SliderCase sliders[] = {
      {"ReplayFreqSlider", 33, [](float v) { Settings::ReplayFreq = int(v); }},
      {"QualitySlider", 1, [this](float v) { engine.platform().SetQualityLevel(int(v)); }},
      {"DeckLengthSlider", 0.9f, [](float v) { Settings::DeckLength = v; }},
      {"DeckWidthSlider", 0.85f, [](float v) { Settings::DeckWidth = v; }},
      {"WheelSizeSlider", 1.1f, [](float v) { Settings::WheelSize = v; }},
      {"PopForceSlider", 210, [](float v) { Settings::PopForce = v; }},
      {"MaxSpeedSlider", 6.5f, [](float v) { Settings::MaxSpeed = v; }},
      {"HairSlider", 2, [](float v) { Settings::Haircut = int(v); }},
      {"EffectsVolumeSlider", 0.3f, [](float v) { Settings::EffectsVolume = v; }},
      {"MusicVolumeSlider", 0.7f, [](float v) { Settings::MusicVolume = v; }},
  };
  for (const SliderCase& c : sliders) {
    // Makes sure the new value differs from the one on show; if they were equal, the check after
    // opening the page would pass without a refresh.
    ASSERT_NE(Widget<Slider>(c.slider).value(), c.stored) << c.slider;
    c.store(c.stored);
  }
  Click("SettingsPage");
  for (auto [name, field] : toggles) EXPECT_EQ(Widget<Toggle>(name).isOn(), *field) << name;
  for (const SliderCase& c : sliders) EXPECT_FLOAT_EQ(Widget<Slider>(c.slider).value(), c.stored) << c.slider;
  EXPECT_EQ(Widget<Text>("ReplayFreqText").text, "Replay Frequency: 33Hz");
  EXPECT_EQ(Widget<Text>("QualityText").text, "Quality Level : 1");
  EXPECT_EQ(Widget<Text>("DeckLengthText").text, "Deck Length: 0.9");
  EXPECT_EQ(Widget<Text>("DeckWidthText").text, "Deck Width: 0.85");
  EXPECT_EQ(Widget<Text>("WheelSizeText").text, "Wheels Size: 1.1");
  EXPECT_EQ(Widget<Text>("PopForceText").text, "Pop Force: 210");
  EXPECT_EQ(Widget<Text>("MaxSpeedText").text, "Max Speed: 6.5");
  // A ticked Fisheye set by the editor can be unticked here.
  Settings::FisheyeCam = true;
  // Widgets are filled when the page opens, so it has to be left and opened again for the toggle
  // to show as ticked. Unticking it is then a real change that reaches the store.
  Click("Back");
  Click("SettingsPage");
  Widget<Toggle>("Fisheye").SetIsOn(false);
  EXPECT_FALSE(Settings::FisheyeCam);
}

}  // namespace
