#include "profile/Settings.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/audio/AudioDevice.h"
#include "profile/DataFile.h"

namespace {

const char* const kFileName = "/settings.data";
const char* const kHeader = "#Settings#";
const char* const kVolumeFileName = "/sound.data";
const char* const kVolumeHeader = "#Sound#";
const char* const kDisplayFileName = "/display.data";
const char* const kDisplayHeader = "#Display#";

// The settings menu changes the fields in memory; reading the file again on every return to the
// main menu would throw those changes away, so the file is read once per run.
bool readThisRun = false;

// The display file's text as last read or written (empty: none), so that it is written only when
// it would say something new; the defaults need no file at all.
std::string displayOnDisk;

}  // namespace

// DeckWidth is written before DeckLength; `Arcade` is never stored.
DataFile::Table Settings::FileTable() {
  return {
      DataFile::Bool("PostProcessing", &Settings::PostProcessing),
      DataFile::Bool("FisheyeCam", &Settings::FisheyeCam),
      DataFile::Bool("Terrains", &Settings::Terrain),
      DataFile::Bool("Shadows", &Settings::Shadows),
      DataFile::Bool("Replays", &Settings::Replay),
      DataFile::Int("ReplayFreq", &Settings::ReplayFreq),
      DataFile::Int("QualityLevel", &Settings::QualityLevel),
      DataFile::Float("DeckWidth", &Settings::DeckWidth),
      DataFile::Float("DeckLength", &Settings::DeckLength),
      DataFile::Float("PopForce", &Settings::PopForce),
      DataFile::Float("MaxSpeed", &Settings::MaxSpeed),
      DataFile::Float("WheelSize", &Settings::WheelSize),
      DataFile::Int("Haircut", &Settings::Haircut),
  };
}

DataFile::Table Settings::VolumeTable() {
  return {
      DataFile::Float("EffectsVolume", &Settings::EffectsVolume),
      DataFile::Float("MusicVolume", &Settings::MusicVolume),
      DataFile::Bool("Music", &Settings::Music),
  };
}

bool Settings::ReadVolumes(const std::string& dataFolder) {
  const std::string path = dataFolder + kVolumeFileName;
  if (!engine::files::FileExists(path)) return false;
  const float effects = EffectsVolume, musicVolume = MusicVolume;
  const bool music = Music;
  const bool read = bool(DataFile::Read(path, VolumeTable()));
  if (!read) {
    DataFile::PreserveUnreadable(path);
    // A file that stops half way must not leave half of its values applied.
    EffectsVolume = effects;
    MusicVolume = musicVolume;
    Music = music;
  }
  // A hand-edited file must not make the game deafening or negative.
  EffectsVolume = std::isfinite(EffectsVolume) ? std::clamp(EffectsVolume, 0.0f, 1.0f) : 1.0f;
  MusicVolume = std::isfinite(MusicVolume) ? std::clamp(MusicVolume, 0.0f, 1.0f) : 1.0f;
  return read;
}

bool Settings::WriteVolumes(const std::string& dataFolder) {
  const std::string path = dataFolder + kVolumeFileName;
  // Full volume needs no file: a folder without one keeps only the files it always had.
  if (EffectsVolume == 1 && MusicVolume == 1 && !Music && !engine::files::FileExists(path)) return true;
  return bool(DataFile::Write(path, kVolumeHeader, VolumeTable()));
}

void Settings::ApplyVolumes(engine::AudioDevice& device) {
  device.sfxVolume = EffectsVolume;
  device.musicVolume = MusicVolume;
}

DataFile::Table Settings::DisplayTable() {
  return {
      DataFile::Float("RenderScale", &Settings::RenderScale),
      DataFile::Bool("AutoRenderScale", &Settings::AutoRenderScale),
  };
}

bool Settings::ReadSettings(const std::string& dataFolder) {
  // The volumes first: writing a missing settings file writes them too.
  ReadVolumes(dataFolder);
  const std::string path = dataFolder + kFileName;
  if (!engine::files::FileExists(path) && !WriteSettings(dataFolder)) return false;
  if (DataFile::Read(path, FileTable())) return true;
  // The next write at quit replaces the file; keep the unreadable one for the player or support.
  DataFile::PreserveUnreadable(path);
  return false;
}

bool Settings::WriteSettings(const std::string& dataFolder) {
  const bool volumesWritten = WriteVolumes(dataFolder);
  const bool written = bool(DataFile::Write(dataFolder + kFileName, kHeader, FileTable())) && volumesWritten;
  const std::string display = DataFile::BuildText(kDisplayHeader, DisplayTable());
  const bool defaults = RenderScale == 0 && AutoRenderScale;
  const std::string path = dataFolder + kDisplayFileName;
  if (display != displayOnDisk && (!defaults || engine::files::FileExists(path)) &&
      DataFile::Write(path, kDisplayHeader, DisplayTable()))
    displayOnDisk = display;
  return written;
}

bool Settings::ReadDisplay(const std::string& dataFolder) {
  const std::string path = dataFolder + kDisplayFileName;
  if (!engine::files::FileExists(path)) return false;
  if (DataFile::Read(path, DisplayTable())) {
    displayOnDisk = DataFile::BuildText(kDisplayHeader, DisplayTable());
    return true;
  }
  DataFile::PreserveUnreadable(path);
  return false;
}

void Settings::ApplyDisplay(engine::Platform& platform) {
  platform.SetRenderScale(RenderScale);
  platform.SetAutoRenderScale(AutoRenderScale);
}

void Settings::ResetToDefaults() {
  PostProcessing = false;
  FisheyeCam = false;
  Terrain = false;
  Shadows = true;
  Replay = true;
  ReplayFreq = 25;
  QualityLevel = 0;
  Arcade = true;
  DeckLength = 1;
  DeckWidth = 1;
  WheelSize = 1;
  PopForce = 220;
  MaxSpeed = 6.5f;
  Haircut = 0;
  EffectsVolume = 1;
  MusicVolume = 1;
  Music = false;
  RenderScale = 0;
  AutoRenderScale = true;
  displayOnDisk.clear();
  readThisRun = false;
}

void Settings::ReadOnce(engine::Platform& platform, bool createWhenMissing) {
  if (readThisRun) return;
  readThisRun = true;
  ReadDisplay(platform.dataFolder());
  ApplyDisplay(platform);
  if (!createWhenMissing && !engine::files::FileExists(platform.dataFolder() + kFileName)) {
    // A park opened on its own at a first start (a shared link) draws at the level a first
    // start through the menu gives, not at the platform's heaviest.
    platform.SetQualityLevel(QualityLevel);
    return;
  }
  // An unreadable file leaves the quality level as the platform has it.
  if (ReadSettings(platform.dataFolder())) platform.SetQualityLevel(QualityLevel);
}

void Settings::Start() {
  ReadOnce(engine().platform(), true);
  ApplyVolumes(engine().audio());
}

void Settings::OnApplicationQuit() { WriteSettings(engine().platform().dataFolder()); }
