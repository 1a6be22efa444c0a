#pragma once
// The game's settings store: process-wide values that the menus change and the levels read.
// They live in static storage and survive scene changes; on disk they are "/settings.data".
// The behaviour reads the file when the first main menu of a run starts and writes it at quit.
// How the scene is drawn on this screen (render scale and its automatic mode) is kept beside it
// in "/display.data", read and written at the same times, so the settings file keeps its keys.
#include <string>

#include "engine/Component.h"
#include "profile/DataFile.h"
#include "content/TickOrder.h"

namespace engine {
class AudioDevice;
class Platform;
}  // namespace engine

class Settings : public engine::Behaviour {
 public:
  inline static bool PostProcessing = false;
  inline static bool FisheyeCam = false;
  inline static bool Terrain = false;
  inline static bool Shadows = true;
  inline static bool Replay = true;
  inline static int ReplayFreq = 25;
  inline static int QualityLevel = 0;
  inline static bool Arcade = true;
  inline static float DeckLength = 1;
  inline static float DeckWidth = 1;
  inline static float WheelSize = 1;
  inline static float PopForce = 220;
  inline static float MaxSpeed = 6.5f;
  inline static int Haircut = 0;
  // Master volumes 0..1 of the sound effects and the music. They live in "/sound.data", read and
  // written at the same times as the settings file, so that file keeps its keys.
  inline static float EffectsVolume = 1;
  inline static float MusicVolume = 1;
  // The game's music loop plays (off by default); kept in "/sound.data" with the volumes.
  inline static bool Music = false;
  inline static float RenderScale = 0;  // 0: the device's default
  inline static bool AutoRenderScale = true;

  // Reads "/settings.data" (writing it first when missing); false when the file cannot be read.
  static bool ReadSettings(const std::string& dataFolder);
  // Writes "/settings.data", and "/display.data" when its values are not what that file already
  // holds (with the defaults and no file, none is made); false when the settings file cannot be
  // written.
  static bool WriteSettings(const std::string& dataFolder);
  // Reads "/display.data" when it exists; false when it is missing or cannot be read, which
  // leaves the fields as they were.
  static bool ReadDisplay(const std::string& dataFolder);
  // Hands the display fields to the platform (render scale and its automatic mode).
  static void ApplyDisplay(engine::Platform& platform);
  // Reads the file once per run: at the first main menu's start, or at a level started without
  // the menu, which leaves a missing file missing (`createWhenMissing` false).
  static void ReadOnce(engine::Platform& platform, bool createWhenMissing);
  // The file's keys in write order, bound to the fields above.
  static DataFile::Table FileTable();
  static DataFile::Table VolumeTable();
  // Reads "/sound.data" when it exists (values outside 0..1 are clamped); false when it is
  // missing or cannot be read, which leaves the volumes and the music setting as they were.
  static bool ReadVolumes(const std::string& dataFolder);
  // Writes "/sound.data" once the volumes differ from full, the music is on, or the file exists
  // already.
  static bool WriteVolumes(const std::string& dataFolder);
  // Hands the volumes to the sound device's master gains.
  static void ApplyVolumes(engine::AudioDevice& device);
  static DataFile::Table DisplayTable();
  // Back to the process-start values, and the next main menu reads the file again (tests).
  static void ResetToDefaults();

  void Start() override;
  void OnApplicationQuit() override;
  // Ahead of the other behaviours' start.
  int ExecutionOrder() const override { return tick_order::kSettings; }
};
