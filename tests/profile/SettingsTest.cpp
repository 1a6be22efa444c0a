/*
 * Checks the static settings against the sealed files that hold them: settings.data, sound.data
 * for volumes and music, and display.data for the render scale. Starting a scene with a Settings
 * component reads the files once per run and applies them to the platform and the audio device;
 * engine.Quit writes them. Because the values are static, a test calls ResetToDefaults before
 * starting the menu again to stand for a new run. Without that call, the second start counts as a
 * return to the menu and keeps the values in memory.
 */
#include "profile/Settings.h"

#include "ProfileTestSupport.h"
#include "engine/Log.h"
#include "engine/audio/AudioDevice.h"
#include "engine/Math.h"

namespace {

using profiletest::DataFolderTest;

// The exact text of a default file: the header, thirteen keys in the order they are written, and
// no newline at the end. Tests compare the whole text, so a new, renamed or moved key shows up
// here.
const std::string kDefaultText =
    "#Settings#\nPostProcessing:False\nFisheyeCam:False\nTerrains:False\nShadows:True\nReplays:True\n"
    "ReplayFreq:25\nQualityLevel:0\nDeckWidth:1\nDeckLength:1\nPopForce:220\nMaxSpeed:6.5\nWheelSize:1\nHaircut:0";

class SettingsTest : public DataFolderTest {
 protected:
  void StartMenu() {
    Load(0, [](engine::Scene& s) { s.CreateObject("Settings")->AddComponent<Settings>(); });
  }
};

TEST_F(SettingsTest, FirstStartWritesTheDefaultsAndAppliesTheQualityLevel) {
  // The level must differ from 0 beforehand, or the check after the start would pass without
  // anything being applied.
  ASSERT_NE(engine.platform().qualityLevel(), 0);
  StartMenu();
  EXPECT_EQ(OpenSealed("/settings.data"), kDefaultText);
  EXPECT_EQ(kDefaultText.size(), 191u);
  // 191 bytes are padded to 192; the 32-byte salt and the 32-byte IV make it 256, and base64 turns
  // 256 bytes into 86 groups of 4, which is 344 characters.
  EXPECT_EQ(RawFile("/settings.data").size(), 344u);
  EXPECT_EQ(engine.platform().qualityLevel(), 0);
  EXPECT_FLOAT_EQ(Settings::MaxSpeed, 6.5f);
}

TEST_F(SettingsTest, MissingKeysKeepTheirValuesAndTheArcadeLineIsIgnored) {
  // Keys match in either case and spaces around a value are dropped, as the last line shows. Only
  // three of the settings are given; the others keep their defaults.
  WriteSealed("/settings.data", "#Settings#\nMaxSpeed:8\narcade:False\nQualityLevel:1\nSHADOWS: false ");
  Settings::Arcade = true;
  StartMenu();
  EXPECT_FLOAT_EQ(Settings::MaxSpeed, 8);
  EXPECT_FALSE(Settings::Shadows);
  EXPECT_TRUE(Settings::Arcade);
  EXPECT_FLOAT_EQ(Settings::PopForce, 220);
  EXPECT_EQ(Settings::ReplayFreq, 25);
  EXPECT_EQ(engine.platform().qualityLevel(), 1);

  engine.Quit();  // the write at quit adds the missing keys
  std::string text = OpenSealed("/settings.data");
  EXPECT_NE(text.find("\nPopForce:220\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nShadows:False\n"), std::string::npos) << text;
  // Searched without its first letter, so that "Arcade" and "arcade" are both caught.
  EXPECT_EQ(text.find("rcade"), std::string::npos) << text;
}

// A float is written in a short form that still reads back to the same bits, so the comparisons
// below are exact and allow no tolerance. Large values use an exponent: 1e8 becomes "1E+08".
TEST_F(SettingsTest, FloatsRoundTripExactly) {
  Settings::DeckWidth = 1.2f;
  Settings::WheelSize = 0.0001f;
  Settings::PopForce = 1e8f;
  ASSERT_TRUE(Settings::WriteSettings(dir));
  const std::string text = OpenSealed("/settings.data");
  EXPECT_NE(text.find("\nDeckWidth:1.2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nPopForce:1E+08\n"), std::string::npos) << text;

  // Zeroed first, so that the values can only come back from the file.
  Settings::DeckWidth = Settings::WheelSize = Settings::PopForce = 0;
  ASSERT_TRUE(Settings::ReadSettings(dir));
  EXPECT_EQ(Settings::DeckWidth, 1.2f);
  EXPECT_EQ(Settings::WheelSize, 0.0001f);
  EXPECT_EQ(Settings::PopForce, 1e8f);
}

TEST_F(SettingsTest, IsReadOnlyAtTheFirstMenuOfARunAndWrittenAtQuit) {
  StartMenu();
  Settings::MaxSpeed = 9;  // changed in the settings page, not yet written
  // The file still holds 6.5 at this point; reading it again would throw away the player's change.
  StartMenu();             // back from a level
  EXPECT_FLOAT_EQ(Settings::MaxSpeed, 9);
  engine.Quit();
  EXPECT_NE(OpenSealed("/settings.data").find("\nMaxSpeed:9\n"), std::string::npos);
}

// The damaged file is copied aside at the start, before the write at quit replaces it with the
// defaults.
TEST_F(SettingsTest, AnUnreadableFileIsKeptAndReplacedAtQuit) {
  ASSERT_TRUE(engine::files::WriteAllTextAtomic(Path("/settings.data"), "not a sealed file"));
  const int qualityBefore = engine.platform().qualityLevel();
  engine::LogCapture log;
  StartMenu();
  EXPECT_GE(log.Count(engine::LogLevel::Error), 1);
  EXPECT_EQ(engine.platform().qualityLevel(), qualityBefore);  // not applied
  EXPECT_FLOAT_EQ(Settings::MaxSpeed, 6.5f);
  EXPECT_EQ(RawFile("/settings.data.unreadable"), "not a sealed file");

  engine.Quit();
  EXPECT_EQ(OpenSealed("/settings.data"), kDefaultText);
  EXPECT_EQ(RawFile("/settings.data.unreadable"), "not a sealed file");
}

TEST_F(SettingsTest, ABadLineEndsTheReadWithTheLinesBeforeItApplied) {
  // ReplayFreq stands before the bad line and is applied; MaxSpeed after it is not read and stays
  // 6.5. The quality level is not passed to the platform after a read that broke off.
  WriteSealed("/settings.data", "#Settings#\nReplayFreq:30\nHaircut:two\nMaxSpeed:8");
  const int qualityBefore = engine.platform().qualityLevel();
  StartMenu();
  EXPECT_EQ(Settings::ReplayFreq, 30);
  EXPECT_EQ(Settings::Haircut, 0);
  EXPECT_FLOAT_EQ(Settings::MaxSpeed, 6.5f);
  EXPECT_EQ(engine.platform().qualityLevel(), qualityBefore);
}

TEST_F(SettingsTest, VolumesRoundTripInTheirOwnFileAndSetTheDeviceGains) {
  StartMenu();
  EXPECT_FALSE(engine::files::FileExists(Path("/sound.data"))) << "full volume needs no file";
  Settings::EffectsVolume = 0.4f;
  Settings::MusicVolume = 0.25f;
  engine.Quit();
  // The volumes go to their own file, which is written once a value differs from its default. That
  // keeps settings.data at its thirteen keys.
  EXPECT_EQ(OpenSealed("/sound.data"), "#Sound#\nEffectsVolume:0.4\nMusicVolume:0.25\nMusic:False");
  EXPECT_EQ(OpenSealed("/settings.data"), kDefaultText) << "the settings file keeps its keys";

  Settings::ResetToDefaults();
  // Set to full gain by hand, so that the checks after the next start prove the stored volumes
  // reached the device.
  engine.audio().sfxVolume = engine.audio().musicVolume = 1;
  StartMenu();
  EXPECT_FLOAT_EQ(Settings::EffectsVolume, 0.4f);
  EXPECT_FLOAT_EQ(Settings::MusicVolume, 0.25f);
  EXPECT_FLOAT_EQ(engine.audio().sfxVolume, 0.4f);
  EXPECT_FLOAT_EQ(engine.audio().musicVolume, 0.25f);

  // Back to full volume is written too, or the old file would win at the next start.
  Settings::EffectsVolume = Settings::MusicVolume = 1;
  // All values are at their defaults again, which alone would need no file; the existing one is
  // still rewritten.
  ASSERT_TRUE(Settings::WriteSettings(dir));
  EXPECT_EQ(OpenSealed("/sound.data"), "#Sound#\nEffectsVolume:1\nMusicVolume:1\nMusic:False");
}

TEST_F(SettingsTest, TheMusicSettingLivesWithTheVolumesAndABrokenFileKeepsTheDefaults) {
  StartMenu();
  Settings::Music = true;
  engine.Quit();
  EXPECT_EQ(OpenSealed("/sound.data"), "#Sound#\nEffectsVolume:1\nMusicVolume:1\nMusic:True")
      << "music on needs the file";
  EXPECT_EQ(OpenSealed("/settings.data"), kDefaultText);
  Settings::ResetToDefaults();
  StartMenu();
  EXPECT_TRUE(Settings::Music);

  // A file that breaks off half way applies none of its lines, not the ones before the break.
  Settings::ResetToDefaults();
  // Unlike settings.data, this file is applied as a whole or not at all: "loud" in the last line
  // also discards the two good lines before it.
  WriteSealed("/sound.data", "#Sound#\nMusic:True\nEffectsVolume:0.2\nMusicVolume:loud");
  StartMenu();
  EXPECT_FALSE(Settings::Music);
  EXPECT_FLOAT_EQ(Settings::EffectsVolume, 1);
  EXPECT_FLOAT_EQ(Settings::MusicVolume, 1);
}

TEST_F(SettingsTest, VolumesOutsideTheRangeAreClampedAndADamagedFileIsKept) {
  // The range is 0 to 1, so 7 becomes 1 and -2 becomes 0, and the device gets the clamped value.
  WriteSealed("/sound.data", "#Sound#\nEffectsVolume:7\nMusicVolume:-2");
  StartMenu();
  EXPECT_FLOAT_EQ(Settings::EffectsVolume, 1);
  EXPECT_FLOAT_EQ(Settings::MusicVolume, 0);
  EXPECT_FLOAT_EQ(engine.audio().musicVolume, 0);

  Settings::ResetToDefaults();
  ASSERT_TRUE(engine::files::WriteAllTextAtomic(Path("/sound.data"), "not a sealed file"));
  engine::LogCapture log;
  StartMenu();
  EXPECT_FLOAT_EQ(Settings::EffectsVolume, 1);
  EXPECT_EQ(RawFile("/sound.data.unreadable"), "not a sealed file");
}

}  // namespace

namespace {

TEST_F(SettingsTest, TheRenderScaleLivesBesideTheSettingsFileAndReachesThePlatform) {
  StartMenu();  // a first start: the settings file keeps its thirteen lines, the defaults need no other
  EXPECT_EQ(OpenSealed("/settings.data"), kDefaultText);
  EXPECT_FALSE(engine::files::FileExists(Path("/display.data")));
  // With the setting at 0 the platform follows the device's scale, so 0.57 shows through until a
  // scale of its own is set.
  engine.platform().SetDeviceRenderScale(0.57f);
  EXPECT_FLOAT_EQ(engine.platform().renderScale(), 0.57f);  // 0: the device's own
  EXPECT_TRUE(engine.platform().autoRenderScale());

  Settings::RenderScale = 0.75f;
  Settings::AutoRenderScale = false;
  ASSERT_TRUE(Settings::WriteSettings(dir));  // as at quit
  EXPECT_EQ(OpenSealed("/display.data"), "#Display#\nRenderScale:0.75\nAutoRenderScale:False");
  Settings::ResetToDefaults();
  // The platform keeps its state when the settings are reset, so it is put back by hand; otherwise
  // the checks below would only see leftovers.
  engine.platform().SetRenderScale(0);
  engine.platform().SetAutoRenderScale(true);
  Settings::ReadOnce(engine.platform(), false);  // the next run
  EXPECT_FLOAT_EQ(engine.platform().renderScale(), 0.75f);
  EXPECT_FALSE(engine.platform().autoRenderScale());
}

// Each file fails on its own: the damaged display file is set aside and its defaults stay, while
// the settings file is still read and its quality level applied.
TEST_F(SettingsTest, AnUnreadableDisplayFileKeepsTheDefaultsAndIsKept) {
  ASSERT_TRUE(engine::files::WriteAllTextAtomic(Path("/display.data"), "not a sealed file"));
  engine::LogCapture log;
  StartMenu();
  EXPECT_FLOAT_EQ(Settings::RenderScale, 0);
  EXPECT_TRUE(engine.platform().autoRenderScale());
  EXPECT_EQ(RawFile("/display.data.unreadable"), "not a sealed file");
  EXPECT_EQ(engine.platform().qualityLevel(), 0) << "the settings file is read all the same";
}

}  // namespace
