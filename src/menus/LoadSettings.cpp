#include "menus/LoadSettings.h"

#include "engine/Engine.h"
#include "menus/Arcade.h"
#include "profile/GameProfile.h"
#include "profile/Settings.h"
#include "replay/Replay.h"

void LoadSettings::Start() {
  // A park started on its own has not read the file yet; a missing file stays missing.
  Settings::ReadOnce(engine().platform(), false);
  Settings::ApplyVolumes(engine().audio());
  Load();
}

void LoadSettings::Load() {
  LoadCamSettings();
  if (PostProcessing) PostProcessing->SetActive(Settings::PostProcessing);
  if (Terrain) Terrain->SetActive(Settings::Terrain);
  if (Replay) Replay->Frequency = Settings::ReplayFreq;
  if (Arcade) Arcade->active = Settings::Arcade;
}

void LoadSettings::LoadCamSettings() {
  const float fov = Settings::FisheyeCam ? fisheyeCamFov : defaultCamFov;
  if (Cam) Cam->fieldOfView = fov;
  if (FreeCam) FreeCam->fieldOfView = fov;
}

void LoadSettings::OnApplicationQuit() { GameProfile::SaveIfUnsaved(); }
