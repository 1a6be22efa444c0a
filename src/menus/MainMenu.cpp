/*
 * Drives the front menu by moving values between widgets, the settings store and the platform.
 * Change handlers read a slider, round or truncate it, store it and refresh its label, and some
 * also apply it at once; opening the settings page runs the other way and fills the widgets
 * silently. Page changes first hide whatever is showing, which is also the moment settings may be
 * written to disk. Park and clip selection are wrapping indices, the park's counted from 1 and the
 * clip's from 0.
 */
#include "menus/MainMenu.h"

#include <cctype>
#include <cmath>
#include <string>

#include "content/MusicLoop.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "profile/GameProfile.h"
#include "profile/Haircut.h"
#include "profile/Settings.h"

#ifndef PLANKRUNNER_INVITE_LINK
#error "The chat-group invitation link must be defined by the build"
#endif

using engine::FormatFloat;

namespace {

std::string Lower(std::string s) {
  // The cast matters because tolower is undefined for negative values, which a plain char can hold
  // for non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void SetText(const engine::Ref<engine::Text>& widget, const std::string& text) {
  if (widget) widget->text = text;
}

// Loading the page must not write back: a slider clamps, and a stored value outside its range
// would otherwise be replaced just by looking at the page.
void Load(const engine::Ref<engine::Slider>& slider, float value) {
  if (slider) slider->SetValueWithoutNotify(value);
}

void Load(const engine::Ref<engine::Toggle>& toggle, bool on) {
  if (toggle) toggle->SetIsOnWithoutNotify(on);
}

// Handlers pass the current value as the fallback, so a page without that slider does not reset
// the setting to zero.
float Read(const engine::Ref<engine::Slider>& slider, float fallback) { return slider ? slider->value() : fallback; }

}  // namespace

const std::string& MainMenu::InviteLink() {
  static const std::string link = PLANKRUNNER_INVITE_LINK;
  return link;
}

float MainMenu::Round100(float f) {
  const float hundredths = f * 100.0f;
  // For example, 8.127 becomes 812.7, then 813, then 8.13.
  return static_cast<float>(engine::mathf::Nearest(hundredths)) / 100.0f;
}

void MainMenu::Start() {
  // The label names the folder the catalogue really reads, so a player's images land there.
  SetText(ModFolder, "Mod folder: " + GameProfile::CustomizationFolder(engine().platform().dataFolder()));
  Load(HairSlider, float(Settings::Haircut));
  ShowMap();
  // currentClip is used as an index unchecked, so a value set from outside must lie within clips.
  if (engine::VideoPlayer* p = player.Get(); p && !clips.empty()) p->clip = clips[currentClip];
}

// The picture and the name are checked separately, so either list may be shorter; a park without
// an entry leaves the previous picture or name showing.
void MainMenu::ShowMap() {
  const int index = CurrentMap - 1;
  if (index >= 0 && index < int(SkateparkScreenshots.size()) && SkateparkImg)
    SkateparkImg->texture = SkateparkScreenshots[index];
  if (index >= 0 && index < int(SkateparkNames.size())) SetText(SkateparkText, SkateparkNames[index]);
}

void MainMenu::NextMap() {
  CurrentMap += 1;
  // The screenshots decide how many parks there are: with three of them, 3 steps to 4 and wraps to
  // 1.
  if (CurrentMap > int(SkateparkScreenshots.size())) CurrentMap = 1;
  ShowMap();
}

void MainMenu::PreviousMap() {
  CurrentMap -= 1;
  // Stepping back from 1 gives 0 and wraps to the last park. The lower bound of 1 keeps the number
  // valid when there are no screenshots.
  if (CurrentMap < 1) CurrentMap = std::max(1, int(SkateparkScreenshots.size()));
  ShowMap();
}

void MainMenu::LoadMap(bool arcade) {
  // Set before the scene loads, because LoadSettings copies this flag into the park's Arcade
  // object when the park starts.
  Settings::Arcade = arcade;
  engine().LoadScene(CurrentMap);
}

void MainMenu::OpenDiscord() { engine().platform().OpenLink(InviteLink()); }

void MainMenu::OpenModFolder() {
  const std::string folder = GameProfile::CustomizationFolder(engine().platform().dataFolder());
  // The folder has to exist before the link is opened, so a failure is logged and nothing is
  // opened.
  if (!engine::files::CreateDirectory(folder)) {
    engine::Log::Error("Cannot create the customization folder '" + folder + "'");
    return;
  }
  engine().platform().OpenLink("file://" + folder);
}

void MainMenu::NextClip() {
  if (clips.empty()) return;
  // The index moves on even without a player; only the assignment of the clip depends on one.
  currentClip += 1;
  if (currentClip >= int(clips.size())) currentClip = 0;
  if (engine::VideoPlayer* p = player.Get()) p->clip = clips[currentClip];
}

// A bad page number is rejected before anything is hidden, so the current page stays up.
void MainMenu::SwitchMenu(int m) {
  if (m < 0 || m >= int(Menus.size())) {
    engine::Log::Warning("Menu page " + std::to_string(m) + " does not exist");
    return;
  }
  // Comes before the new page is shown, since it hides every active page and would otherwise hide
  // the new one too.
  LeavePages();
  engine::GameObject* page = Menus[m].Get();
  if (!page) return;
  page->SetActive(true);
  ShowBack(m != 0);
  // The settings page is recognised by its object's name in any letter case, here and in
  // LeavePages. Renaming that object would stop both the filling of its widgets and the write on
  // leaving.
  if (Lower(page->name) == "settings") OnSettingsMenuOpen();
}

void MainMenu::CloseAllMenus() {
  LeavePages();
  ShowBack(false);
}

void MainMenu::LeavePages() {
  for (auto& page : Menus) {
    // Skipping inactive pages also limits the write below to the moment the settings page is
    // really left; without it, each page change would write the file.
    if (!page || !page->activeSelf()) continue;
    page->SetActive(false);
    // A browser tab never quits, so the settings just changed would be lost with it.
    if (Lower(page->name) == "settings" && engine().platform().closesWithoutQuit)
      Settings::WriteSettings(engine().platform().dataFolder());
  }
}

// Goes through CloseAllMenus so that leaving the settings page this way can still write them, and
// the back button disappears with the page.
void MainMenu::BackToMainMenu() {
  CloseAllMenus();
  if (!Menus.empty() && Menus[0]) Menus[0]->SetActive(true);
}

void MainMenu::ShowBack(bool shown) {
  if (BackButton) BackButton->SetActive(shown);
}

// The silent setters do not run the change handlers, so each label has to be set here as well. The
// label wording is repeated in most handlers and must be kept the same in both places.
void MainMenu::OnSettingsMenuOpen() {
  Load(ReplayFreqSlider, float(Settings::ReplayFreq));
  SetText(ReplayFreqText, "Replay Frequency: " + std::to_string(Settings::ReplayFreq) + "Hz");
  // Quality and render scale are read from the platform rather than from the settings store, so
  // the page shows the values in force.
  const int quality = engine().platform().qualityLevel();
  Load(QualitySlider, float(quality));
  SetText(QualityText, "Quality Level : " + std::to_string(quality));
  Load(PostProcessing, Settings::PostProcessing);
  Load(Replay, Settings::Replay);
  Load(Shadows, Settings::Shadows);
  Load(Terrain, Settings::Terrain);
  Load(Fisheye, Settings::FisheyeCam);  // the replay editor's Fisheye button changes it too
  Load(HairSlider, float(Settings::Haircut));
  Load(DeckLengthSlider, Settings::DeckLength);
  SetText(DeckLengthText, "Deck Length: " + FormatFloat(Settings::DeckLength));
  Load(DeckWidthSlider, Settings::DeckWidth);
  SetText(DeckWidthText, "Deck Width: " + FormatFloat(Settings::DeckWidth));
  Load(WheelSizeSlider, Settings::WheelSize);
  SetText(WheelSizeText, "Wheels Size: " + FormatFloat(Settings::WheelSize));
  Load(PopForceSlider, Settings::PopForce);
  SetText(PopForceText, "Pop Force: " + FormatFloat(Settings::PopForce));
  Load(MaxSpeedSlider, Settings::MaxSpeed);
  SetText(MaxSpeedText, "Max Speed: " + FormatFloat(Settings::MaxSpeed));
  ShowVolumes();
  Load(MusicToggle, Settings::Music);
  Load(RenderScaleSlider, engine().platform().renderScale());
  ShowRenderScale();
  Load(AutoRenderScale, engine().platform().autoRenderScale());
}

void MainMenu::FreqSliderChange() {
  // Truncates rather than rounds: a slider at 59.8 stores 59.
  Settings::ReplayFreq = int(engine::mathf::Trunc(Read(ReplayFreqSlider, float(Settings::ReplayFreq))));
  SetText(ReplayFreqText, "Replay Frequency: " + std::to_string(Settings::ReplayFreq) + "Hz");
}

void MainMenu::QualitySliderChange() {
  Settings::QualityLevel = int(engine::mathf::Trunc(Read(QualitySlider, float(Settings::QualityLevel))));
  engine().platform().SetQualityLevel(Settings::QualityLevel);
  SetText(QualityText, "Quality Level : " + std::to_string(Settings::QualityLevel));
}

void MainMenu::HairSliderChange() {
  Settings::Haircut = int(engine::mathf::Trunc(Read(HairSlider, float(Settings::Haircut))));
  // The member Haircut hides the class of the same name, hence the leading colons. The new value
  // is stored before the hair is told to update.
  if (::Haircut* h = Haircut.Get()) h->UpdateHair();
}

// This and the other two-decimal handlers store the rounded value and build the label from it, so
// the text matches what was stored even if the slider sits between two steps.
void MainMenu::DeckWidthChange() {
  Settings::DeckWidth = Round100(Read(DeckWidthSlider, Settings::DeckWidth));
  SetText(DeckWidthText, "Deck Width: " + FormatFloat(Settings::DeckWidth));
}

void MainMenu::DeckLengthChange() {
  Settings::DeckLength = Round100(Read(DeckLengthSlider, Settings::DeckLength));
  SetText(DeckLengthText, "Deck Length: " + FormatFloat(Settings::DeckLength));
}

void MainMenu::WheelSizeChange() {
  Settings::WheelSize = Round100(Read(WheelSizeSlider, Settings::WheelSize));
  SetText(WheelSizeText, "Wheels Size: " + FormatFloat(Settings::WheelSize));
}

void MainMenu::PopForceChange() {
  Settings::PopForce = Round100(Read(PopForceSlider, Settings::PopForce));
  SetText(PopForceText, "Pop Force: " + FormatFloat(Settings::PopForce));
}

void MainMenu::MaxSpeedChange() {
  Settings::MaxSpeed = Round100(Read(MaxSpeedSlider, Settings::MaxSpeed));
  SetText(MaxSpeedText, "Max Speed: " + FormatFloat(Settings::MaxSpeed));
}

void MainMenu::ShowVolumes() {
  Load(EffectsVolumeSlider, Settings::EffectsVolume);
  // Rounding keeps the percentage close to the stored value: 0.856 shows as 86%, where a plain
  // cast would give 85%.
  SetText(EffectsVolumeText,
          "Effects Volume: " + std::to_string(int(std::lround(Settings::EffectsVolume * 100))) + "%");
  Load(MusicVolumeSlider, Settings::MusicVolume);
  SetText(MusicVolumeText, "Music Volume: " + std::to_string(int(std::lround(Settings::MusicVolume * 100))) + "%");
}

void MainMenu::EffectsVolumeChange() {
  Settings::EffectsVolume = Round100(Read(EffectsVolumeSlider, Settings::EffectsVolume));
  Settings::ApplyVolumes(engine().audio());
  // Also moves the slider to the rounded value. That is done without notification, so it does not
  // set off another change.
  ShowVolumes();
}

void MainMenu::MusicVolumeChange() {
  Settings::MusicVolume = Round100(Read(MusicVolumeSlider, Settings::MusicVolume));
  Settings::ApplyVolumes(engine().audio());
  ShowVolumes();
}

void MainMenu::RenderScaleChange() {
  Settings::RenderScale = Round100(Read(RenderScaleSlider, engine().platform().renderScale()));
  engine().platform().SetRenderScale(Settings::RenderScale);
  // The label is read back from the platform after the call, so it shows the scale in use rather
  // than the one asked for.
  ShowRenderScale();
}

void MainMenu::SetAutoRenderScale(bool state) {
  Settings::AutoRenderScale = state;
  engine().platform().SetAutoRenderScale(state);
}

void MainMenu::ShowRenderScale() {
  SetText(RenderScaleText,
          "Render Scale: " + std::to_string(int(std::lround(engine().platform().renderScale() * 100))) + "%");
}

// Only stores the choice; LoadSettings applies it to the park's object when a park loads.
void MainMenu::SetPostProcessing(bool state) { Settings::PostProcessing = state; }

void MainMenu::SetMusic(bool state) {
  Settings::Music = state;
  // The choice is stored first, so it is kept even when the scene has no music player.
  if (MusicPlayer* music = scene().FindComponent<MusicPlayer>()) music->Apply();
}
void MainMenu::SetTerrain(bool state) { Settings::Terrain = state; }
void MainMenu::SetShadows(bool state) { Settings::Shadows = state; }
// LoadSettings picks the cameras' field of view from this flag, by default 120 when set and 68
// when not.
void MainMenu::SetFisheye(bool state) { Settings::FisheyeCam = state; }
void MainMenu::SetReplays(bool state) { Settings::Replay = state; }
