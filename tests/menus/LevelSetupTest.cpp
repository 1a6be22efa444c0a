// The park's set-up and pause overlay: settings applied at the start (and read from the file
// when a park starts on its own), time standing still while paused, and every way out.
#include <gtest/gtest.h>

#include "../profile/ProfileTestSupport.h"
#include "../replay/ReplayEditorRig.h"
#include "engine/ads/LocalAdService.h"
#include "engine/graphics/Camera.h"
#include "menus/Arcade.h"
#include "menus/LoadSettings.h"
#include "menus/PauseMenu.h"

namespace {

// Gives each test a bare park holding just the objects LoadSettings acts on. LoadLevel refills all
// these pointers, so read them only after the load a check is about; ones kept from an earlier
// load belong to the previous park.
struct LevelSettings : profiletest::DataFolderTest {
  engine::Camera* cam = nullptr;
  engine::Camera* freeCam = nullptr;
  engine::GameObject* post = nullptr;
  engine::GameObject* terrain = nullptr;
  Replay* replay = nullptr;
  Arcade* arcade = nullptr;

  // The loader's fields are filled after AddComponent returns, so it can apply settings to these
  // objects only at a later step of the load. The tests check the outcome straight after this
  // call, without running a frame themselves.
  void LoadLevel() {
    Load(1, [this](engine::Scene& s) {
      cam = s.CreateObject("Main Camera")->AddComponent<engine::Camera>();
      freeCam = s.CreateObject("FreeCam")->AddComponent<engine::Camera>();
      post = s.CreateObject("PostProcessing");
      terrain = s.CreateObject("Terrain");
      replay = s.CreateObject("Replay")->AddComponent<Replay>();
      arcade = s.CreateObject("Arcade")->AddComponent<Arcade>();
      auto* loader = s.CreateObject("LevelSetup")->AddComponent<LoadSettings>();
      loader->Cam = cam;
      loader->FreeCam = freeCam;
      loader->PostProcessing = post;
      loader->Terrain = terrain;
      loader->Replay = replay;
      loader->Arcade = arcade;
    });
  }
};

TEST_F(LevelSettings, TheStartAppliesFieldOfViewObjectsSamplingAndArcade) {
  struct Case {
    bool fisheye, postProcessing, terrainOn, arcadeOn;
    int freq;
    float fov;
  };
  // The second case flips every flag of the first, so neither a default nor a value left over from
  // the first pass can satisfy both. The field of view follows from the fisheye flag: 120 with it,
  // 68 without.
  for (const Case& c : {Case{true, true, false, true, 40, 120}, Case{false, false, true, false, 7, 68}}) {
    Settings::ReadOnce(engine.platform(), true);  // this run has read the file: the store stands
    Settings::FisheyeCam = c.fisheye;
    Settings::PostProcessing = c.postProcessing;
    Settings::Terrain = c.terrainOn;
    Settings::Arcade = c.arcadeOn;
    Settings::ReplayFreq = c.freq;
    LoadLevel();
    EXPECT_EQ(cam->fieldOfView, c.fov);
    EXPECT_EQ(freeCam->fieldOfView, c.fov);
    EXPECT_EQ(post->activeSelf(), c.postProcessing);
    EXPECT_EQ(terrain->activeSelf(), c.terrainOn);
    EXPECT_EQ(replay->Frequency, c.freq);
    EXPECT_EQ(arcade->active, c.arcadeOn);
  }
}

TEST_F(LevelSettings, AParkStartedOnItsOwnReadsTheSettingsFileOnce) {
  WriteSealed("/settings.data", "#Settings#\nMaxSpeed:3\nFisheyeCam:True\n");
  LoadLevel();
  EXPECT_EQ(Settings::MaxSpeed, 3);
  EXPECT_EQ(cam->fieldOfView, 120);
  // The menus may change the store afterwards; the next park keeps those changes.
  Settings::MaxSpeed = 5;
  // The file still says MaxSpeed 3, so a second read would bring 3 back in place of the 5.
  LoadLevel();
  EXPECT_EQ(Settings::MaxSpeed, 5);
}

TEST_F(LevelSettings, AParkStartedOnItsOwnWritesNoSettingsFile) {
  // Starts from a level other than 0, so that the 0 checked below has to come from the load.
  engine.platform().SetQualityLevel(2);
  LoadLevel();
  EXPECT_FALSE(engine::files::FileExists(engine.platform().dataFolder() + "/settings.data"))
      << "a park started directly reads the player's choices and changes no file";
  EXPECT_EQ(engine.platform().qualityLevel(), 0) << "a first start draws at the default level, as through the menu";
}

// Puts a pause menu on top of the replay editor rig. The component sits on the holder and the
// overlay is a child of it, so hiding the overlay leaves the menu itself active and able to answer
// the key. Scene 0 is registered empty to give the way back to the main menu a target.
struct Pause : ReplayEditorRig {
  PauseMenu* menu = nullptr;
  engine::GameObject* overlay = nullptr;
  engine::GameObject* hud = nullptr;
  int opened = 0;

  void SetUp() override {
    ReplayEditorRig::SetUp();
    engine::Scene& s = *engine.activeScene();
    engine::GameObject* holder = s.CreateObject("PauseMenu");
    overlay = s.CreateObject("PauseOverlay", holder);
    overlay->SetActive(false);
    hud = s.CreateObject("Controls");
    menu = holder->AddComponent<PauseMenu>();
    menu->rp = replay;
    menu->overlay = overlay;
    menu->hud = {hud};
    menu->onEditorOpened.AddListener([this] { ++opened; });
    engine.RegisterScene(0, "Menu", [](engine::Scene&) {});
    engine.RunFrame(1 / 60.0);
  }
  // A player's key press lasts about six frames; each one is a single press.
  void PressKey(const char* button) {
    // A menu that toggled on every held frame would toggle six times and end where it began, which
    // the callers' checks would catch. The last frame, with the button up, separates this press
    // from the next one.
    engine.input().SetButton("keyboard", button, true);
    for (int frame = 0; frame < 6; ++frame) engine.RunFrame(1 / 60.0);
    engine.input().SetButton("keyboard", button, false);
    engine.RunFrame(1 / 60.0);
  }
};

TEST_F(Pause, ShownTheClockStandsStillAndHidingRestartsIt) {
  menu->Show();
  EXPECT_TRUE(overlay->activeSelf());
  EXPECT_EQ(engine.time().timeScale, 0);
  const double before = engine.time().time;
  // With a time scale of 0 each frame adds nothing, so the clock can be compared for exact
  // equality after ten frames.
  for (int i = 0; i < 10; ++i) engine.RunFrame(1 / 60.0);
  EXPECT_EQ(engine.time().time, before);
  menu->Hide();
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_EQ(engine.time().timeScale, 1);
  engine.RunFrame(1 / 60.0);
  EXPECT_GT(engine.time().time, before);
}

TEST_F(Pause, EscapeOrStartPausesAndResumes) {
  PressKey("Pause");
  EXPECT_TRUE(menu->shown());
  EXPECT_EQ(engine.time().timeScale, 0);
  // The second press arrives while the time scale is 0, so the menu has to handle input without
  // relying on game time moving.
  PressKey("Pause");
  EXPECT_FALSE(menu->shown());
  EXPECT_EQ(engine.time().timeScale, 1);
}

TEST_F(Pause, TheReplayEditorOpensWithTimeRunningAndTheParksControlsAway) {
  // The editor opens only when something has been recorded, so this has to come before GoToReplay.
  RecordTimes({0, 1});
  menu->Show();
  menu->GoToReplay();
  EXPECT_TRUE(replay->InReplayEditor());
  EXPECT_EQ(engine.time().timeScale, 1);
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_FALSE(hud->activeSelf());
  EXPECT_EQ(opened, 1);
  // The button is held for several frames, so the press that closes the editor must not be taken
  // again as a request to pause on the next one.
  PressKey("Pause");  // Esc in the editor goes back to skating
  EXPECT_FALSE(replay->InReplayEditor());
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_FALSE(menu->shown());
}

TEST_F(Pause, WithNothingRecordedTheEditorStaysClosedAndTheControlsStay) {
  menu->Show();
  // The request still closes the pause and restarts the clock, but the controls are not hidden and
  // the event does not fire, because no editor opened.
  menu->GoToReplay();
  EXPECT_FALSE(replay->InReplayEditor());
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_EQ(engine.time().timeScale, 1);
  EXPECT_EQ(opened, 0);
}

TEST_F(Pause, BackToTheMainMenuRestoresTimeAndLoadsSceneZero) {
  menu->Show();
  menu->BackToMainMenu();
  EXPECT_EQ(engine.time().timeScale, 1);
  // No frame runs after the call, so the load is still only requested here.
  EXPECT_EQ(engine.pendingSceneLoad(), 0);
}

}  // namespace

namespace {

TEST_F(Pause, ShowControlsIsThereExactlyWhileTheEditingControlsAreHidden) {
  engine::GameObject* show = engine.activeScene()->CreateObject("ShowUI", gui);
  show->SetActive(false);
  menu->showControls = show;
  RecordTimes({0, 1});
  menu->GoToReplay();
  engine.RunFrame(1 / 60.0);
  EXPECT_FALSE(show->activeSelf());
  replay->HideUI();
  engine.RunFrame(1 / 60.0);
  EXPECT_TRUE(show->activeSelf());
  // Switched on directly rather than through the menu or the replay, so the button has to follow
  // the actual state of the controls. It is brought up to date during a frame, hence one after
  // each change.
  controls->SetActive(true);
  engine.RunFrame(1 / 60.0);
  EXPECT_FALSE(show->activeSelf());
}

TEST_F(Pause, AGamePausedDuringAnAdStaysPausedAfterItAndOneResumedWaitsForItsEnd) {
  auto& ads = static_cast<engine::LocalAdService&>(engine.ads());
  ads.Initialize("1234", false);
  // The first pass begins with the menu closed and the second with it open, so the same key press
  // pauses in one and resumes in the other. In both the ad alone must be enough to hold the clock.
  for (bool pauseDuringAd : {true, false}) {
    SCOPED_TRACE(pauseDuringAd ? "paused during the ad" : "resumed during the ad");
    if (!pauseDuringAd) menu->Show();
    ads.Show("Interstitial_Android");
    engine.RunFrame(1 / 60.0);
    ASSERT_TRUE(ads.isShowing());
    PressKey("Pause");  // Esc reaches the pause menu over the ad
    EXPECT_EQ(menu->shown(), pauseDuringAd);
    const double during = engine.time().time;
    engine.RunFrame(1 / 60.0);
    EXPECT_EQ(engine.time().time, during) << "the ad holds the clock";
    ads.Skip();
    engine.RunFrame(1 / 60.0);
    ASSERT_FALSE(ads.isShowing());
    const double after = engine.time().time;
    for (int i = 0; i < 5; ++i) engine.RunFrame(1 / 60.0);
    if (pauseDuringAd) {
      EXPECT_EQ(engine.time().time, after) << "paused under the overlay";
      // Leaves the menu closed and the clock running for the second pass, which opens the menu
      // itself.
      menu->Hide();
    } else {
      EXPECT_GT(engine.time().time, after);
    }
  }
}

}  // namespace
