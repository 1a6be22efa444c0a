#pragma once
// The main menu: the park carousel and the two ways into a park (free skating, arcade run),
// the menu's pages, the video clips, the chat-group link, the customization folder and the
// settings page, whose sliders and toggles write straight into the settings store.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VideoPlayer.h"
#include "engine/ui/Widget.h"

class Haircut;

class MainMenu : public engine::Behaviour {
 public:
  int CurrentMap = 1;  // the chosen park, which is also its scene index
  engine::Ref<engine::Text> ModFolder;
  engine::Ref<engine::RawImage> SkateparkImg;
  engine::Ref<engine::Text> SkateparkText;
  std::vector<engine::TexturePtr> SkateparkScreenshots;  // park k is entry k - 1
  std::vector<std::string> SkateparkNames;
  std::vector<engine::Ref<engine::GameObject>> Menus;  // the pages; page 0 is the main page
  std::vector<engine::VideoClipPtr> clips;
  int currentClip = 0;
  engine::Ref<engine::VideoPlayer> player;
  engine::Ref<engine::Slider> ReplayFreqSlider;
  engine::Ref<engine::Text> ReplayFreqText;
  engine::Ref<engine::Toggle> PostProcessing, Replay, Shadows;
  engine::Ref<engine::Slider> QualitySlider;
  engine::Ref<engine::Text> QualityText;
  engine::Ref<engine::Toggle> Terrain;
  engine::Ref<engine::Toggle> Fisheye;      // the settings page shows the stored value when it opens
  engine::Ref<engine::Toggle> MusicToggle;  // the game's music loop
  engine::Ref<engine::Slider> DeckWidthSlider;
  engine::Ref<engine::Text> DeckWidthText;
  engine::Ref<engine::Slider> DeckLengthSlider;
  engine::Ref<engine::Text> DeckLengthText;
  engine::Ref<engine::Slider> WheelSizeSlider;
  engine::Ref<engine::Text> WheelSizeText;
  engine::Ref<engine::Slider> HairSlider;
  engine::Ref<::Haircut> Haircut;
  engine::Ref<engine::Slider> PopForceSlider;
  engine::Ref<engine::Text> PopForceText;
  engine::Ref<engine::Slider> MaxSpeedSlider;
  engine::Ref<engine::Text> MaxSpeedText;
  engine::Ref<engine::Slider> EffectsVolumeSlider;
  engine::Ref<engine::Text> EffectsVolumeText;
  engine::Ref<engine::Slider> MusicVolumeSlider;
  engine::Ref<engine::Text> MusicVolumeText;
  engine::Ref<engine::Slider> RenderScaleSlider;
  engine::Ref<engine::Text> RenderScaleText;
  engine::Ref<engine::Toggle> AutoRenderScale;

  // Shown on every page but the main one; it leads back there.
  engine::Ref<engine::GameObject> BackButton;

  // nearest(f x 100) / 100 in single precision, ties to even: the sliders' two-decimal rounding.
  static float Round100(float f);

  void Start() override;

  void NextMap();
  void PreviousMap();
  void LoadMap(bool arcade);
  void OpenDiscord();
  // Opens the customization folder in the file manager, making it first when missing.
  void OpenModFolder();
  void NextClip();
  void SwitchMenu(int m);
  void CloseAllMenus();
  void BackToMainMenu();
  void OnSettingsMenuOpen();

  void FreqSliderChange();
  void QualitySliderChange();
  void HairSliderChange();
  void DeckWidthChange();
  void DeckLengthChange();
  void WheelSizeChange();
  void PopForceChange();
  void MaxSpeedChange();
  // The volumes reach the sound device at once, so the player hears the change.
  void EffectsVolumeChange();
  void MusicVolumeChange();
  void ShowVolumes();  // the volume sliders and their texts from the settings
  // The render scale in whole percent, applied at once; 100 % is the whole window.
  void RenderScaleChange();
  void SetAutoRenderScale(bool state);
  void SetPostProcessing(bool state);
  void SetTerrain(bool state);
  void SetShadows(bool state);
  void SetFisheye(bool state);
  void SetReplays(bool state);
  // Turns the music on or off at once (and in every park after).
  void SetMusic(bool state);

  // The invitation link to the players' chat group (a setting of the build).
  static const std::string& InviteLink();

 private:
  void ShowMap();
  void ShowRenderScale();
  void ShowBack(bool shown);
  // Hides every page; leaving the settings page writes the settings where the game may be
  // closed without a quit.
  void LeavePages();
};
