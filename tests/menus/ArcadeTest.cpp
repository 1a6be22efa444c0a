/*
 * Drives an arcade run and free skating through the real menu and level scenes, and checks
 * countdown, ads, rewards and the payout to the player's profile. A typical test loads the menu,
 * names the player, loads park 1, sets the points, then moves the clock past the two-minute limit
 * and reads the results panel. Ads are mostly played by a recorder that notes each placement
 * shown, while the test itself calls the listeners to report how an ad ended. The mode setting and
 * ad service are put in place before the level loads.
 */
#include <gtest/gtest.h>

#include "content/ParkFile.h"
#include "content/ParkScene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ads/LocalAdService.h"
#include "menus/Ads.h"
#include "menus/Arcade.h"
#include "menus/ArcadePanel.h"
#include "menus/MenuTestScenes.h"
#include "profile/GameProfile.h"
#include "replay/Replay.h"

using namespace engine;

namespace {

class ArcadeTest : public menutest::MenuSceneTest {
 protected:
  // A named player in the menu, then park 1 as an arcade run (or free skating).
  Arcade& StartRun(bool arcadeRun, std::unique_ptr<AdService> service = nullptr) {
    // A null service leaves the engine with the one it already has.
    if (service) engine.SetAdService(std::move(service));
    EXPECT_TRUE(engine.LoadSceneNow(0));
    Click("NameOk");
    // Set before the park loads, because the level's Arcade is expected to come up with this mode
    // already in `active`.
    Settings::Arcade = arcadeRun;
    EXPECT_TRUE(engine.LoadSceneNow(1));
    Arcade& arcade = *scene().FindComponent<Arcade>();
    EXPECT_EQ(arcade.active, arcadeRun);
    return arcade;
  }
  // The arcade's frame tick at an exact game-clock time.
  void TickAt(Arcade& arcade, double clock) {
    // Sets the clock and updates only the arcade, with no engine frame, so no frame step is added
    // to the time and limits can be tested exactly.
    engine.time().time = clock;
    arcade.Update();
  }
  // Looked up afresh on each call, since every level load brings a new panel. It is found while
  // hidden too, which the tests rely on before a run ends.
  ArcadePanel& Panel() { return *scene().FindComponent<ArcadePanel>(); }
  menutest::RecordingAds* recording = nullptr;
  std::unique_ptr<AdService> Recording() {
    // The engine takes ownership of the recorder; the raw pointer kept here is valid only while
    // the engine holds that service. A later call points it at the new recorder.
    auto r = std::make_unique<menutest::RecordingAds>();
    recording = r.get();
    return r;
  }
};

TEST_F(ArcadeTest, RunEndsStrictlyAfterItsDurationAndTheLineThenCountsBelowZero) {
  Arcade& arcade = StartRun(true, Recording());
  const double start = arcade.timeStarted;
  arcade.points = 15;
  // 120 - 60.4 leaves 59.6 s, shown as 60: the line rounds to the nearest second rather than
  // cutting off.
  TickAt(arcade, start + 60.4);
  EXPECT_EQ(arcade.text->text, "Time left: 60s , Points : 15");
  // Exactly 120 s is still inside the run; the end needs the clock to be past it.
  TickAt(arcade, start + 120);
  EXPECT_FALSE(arcade.hasFinished);
  EXPECT_EQ(arcade.text->text, "Time left: 0s , Points : 15");
  EXPECT_FALSE(Panel().gameObject()->activeSelf());

  EXPECT_TRUE(scene().Find("Controls")->activeSelf());
  TickAt(arcade, start + 120.02);
  EXPECT_TRUE(arcade.hasFinished);
  EXPECT_FALSE(scene().Find("Controls")->activeSelf()) << "the panel's buttons take over";
  EXPECT_EQ(recording->shown, (std::vector<std::string>{"Interstitial_Android"}));
  EXPECT_TRUE(Panel().gameObject()->activeSelf());
  EXPECT_EQ(Panel().Text->text,
            "Score: 15\nYou earnt: 2 $\nand 3 EXP\nYou can watch an ad to multiply your gains by 2.");

  arcade.points = 20;  // a trick after the end still shows
  TickAt(arcade, start + 123);
  EXPECT_EQ(arcade.text->text, "Time left: -3s , Points : 20");
  EXPECT_EQ(recording->shown.size(), 1u);  // finishes once
}

TEST_F(ArcadeTest, FreeSkatingRequestsAnInterstitialEveryPeriodAndShowsNoCountdown) {
  Arcade& arcade = StartRun(false, Recording());
  const double start = arcade.timeStarted;
  TickAt(arcade, start + 120);
  EXPECT_TRUE(recording->shown.empty());
  TickAt(arcade, start + 120.5);
  EXPECT_EQ(recording->shown.size(), 1u);
  // 120.5 + 120 is exactly 240.5, and the limit must be passed, not just reached, so the next ad
  // waits for 240.75.
  TickAt(arcade, start + 240.5);
  EXPECT_EQ(recording->shown.size(), 1u);  // the period restarted at 120.5
  TickAt(arcade, start + 240.75);
  EXPECT_EQ(recording->shown.size(), 2u);
  recording->ready = false;  // the period restarts even when nothing could be shown
  // 120.25 s after the last restart at 240.75, so the period is over, but the service has nothing
  // ready.
  TickAt(arcade, start + 361);
  EXPECT_EQ(recording->shown.size(), 2u);
  EXPECT_FLOAT_EQ(arcade.timeStarted, float(start + 361));
  EXPECT_FALSE(arcade.hasFinished);
  EXPECT_EQ(arcade.text->text, "");
  EXPECT_FALSE(Panel().gameObject()->activeSelf());
}

struct RewardCase {
  int points;
  int money, exp;                  // after the normal end
  int rewardedMoney, rewardedExp;  // after a completed rewarded video
};

TEST_F(ArcadeTest, RewardTable) {
  // Money is a tenth of the points with halves going to the even number: 15 gives 1.5, paid as 2,
  // and 25 gives 2.5, also paid as 2. The video doubles the amount before rounding, so 25 points
  // become 5 $, not 4. EXP is a fifth of the points, then doubled.
  const RewardCase cases[] = {{0, 0, 0, 0, 0}, {5, 0, 1, 1, 2}, {15, 2, 3, 3, 6}, {25, 2, 5, 5, 10}};
  for (const RewardCase& c : cases) {
    Arcade& arcade = StartRun(true, Recording());
    arcade.points = c.points;
    TickAt(arcade, arcade.timeStarted + 121);
    ArcadePanel& panel = Panel();
    EXPECT_EQ(panel.money, c.money) << c.points;
    EXPECT_EQ(panel.exp, c.exp) << c.points;

    // Neither a skipped or failed rewarded video nor a finished interstitial grants anything.
    for (auto [placement, result] :
         {std::pair{"Rewarded_Android", ShowResult::Skipped}, std::pair{"Rewarded_iOS", ShowResult::Failed},
          std::pair{"Interstitial_Android", ShowResult::Finished}}) {
      // Only a rewarded placement that finished may pay; each pair here fails one of those two
      // conditions.
      for (AdsListener* l : recording->listeners) l->OnAdsFinish(placement, result);
      EXPECT_EQ(panel.money, c.money) << placement;
      EXPECT_EQ(panel.exp, c.exp) << placement;
      EXPECT_TRUE(panel.AdButton->interactable) << placement;
    }

    // The click only asks for the video. The gains stay as they were until the listeners hear that
    // it finished.
    panel.AdButton->Click();
    EXPECT_EQ(recording->shown.back(), "Rewarded_Android");
    for (AdsListener* l : recording->listeners) l->OnAdsFinish("Rewarded_Android", ShowResult::Finished);
    EXPECT_EQ(panel.money, c.rewardedMoney) << c.points;
    EXPECT_EQ(panel.exp, c.rewardedExp) << c.points;
    // The button goes dead after one reward, so the gains cannot be doubled again through it.
    EXPECT_FALSE(panel.AdButton->interactable);
    EXPECT_EQ(panel.Text->text, "Score: " + std::to_string(c.points) +
                                    "\nYou earnt: " + std::to_string(c.rewardedMoney) + " $\nand " +
                                    std::to_string(c.rewardedExp) + " EXP\nYou already watched an ad.");
  }
}

TEST_F(ArcadeTest, TheIosIdentifierShowsTheIosPlacementsAndNothingShowsWhenNotReady) {
  Arcade& arcade = StartRun(true, Recording());
  arcade.ad->gameId = Ads::IosGameId();
  arcade.ad->ShowVideo();
  arcade.ad->ShowRewardedVideo();
  recording->ready = false;
  // Not ready, so this third request leaves no entry in the list below.
  arcade.ad->ShowRewardedVideo();
  EXPECT_EQ(recording->shown, (std::vector<std::string>{"Interstitial_iOS", "Rewarded_iOS"}));
}

TEST_F(ArcadeTest, LeavingThroughThePanelPaysTheGainsOnceIntoTheProfileFile) {
  Arcade& arcade = StartRun(true, Recording());
  arcade.points = 25;
  TickAt(arcade, arcade.timeStarted + 121);
  for (AdsListener* l : recording->listeners) l->OnAdsFinish("Rewarded_Android", ShowResult::Finished);
  Click("PanelBackToMenu");
  // The load is still pending, so the panel is there to be pressed again; a second payout would
  // make the balance 10 instead of 5.
  Click("PanelBackToMenu");  // a second press before the menu loads
  EXPECT_EQ(engine.pendingSceneLoad(), 0);
  GameProfile* profile = GameProfile::GetInstance();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->Balance, 5);
  EXPECT_EQ(profile->CurrentXP, 10);
  // The pending load is carried out by this frame, which brings in the menu and its own profile.
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(scene().buildIndex(), 0);
  const std::string file = OpenSealed("/player.data");
  EXPECT_NE(file.find("CurrentXP:10"), std::string::npos) << file;
  EXPECT_NE(file.find("Balance:5"), std::string::npos) << file;
  EXPECT_EQ(GameProfile::GetInstance()->Balance, 5);  // the menu's profile read them back
}

TEST_F(ArcadeTest, AnAdThatEndsAfterTheLevelHasGoneNeverCallsItsArcade) {
  auto local = std::make_unique<LocalAdService>(LocalAdService::Mode::Ready);
  local->adLength = 0.5f;
  // Taken before the service moves into the engine, which keeps it alive for the rest of the test.
  LocalAdService& service = *local;
  Arcade& arcade = StartRun(true, std::move(local));
  engine.RunFrame(1.0 / 60);
  TickAt(arcade, arcade.timeStarted + 121);
  engine.RunFrame(1.0 / 60);  // the interstitial opens
  ASSERT_TRUE(service.isShowing());
  EXPECT_EQ(service.listenerCount(), 1);

  ASSERT_TRUE(engine.LoadSceneNow(2));  // a new level while the ad still plays
  ASSERT_TRUE(engine.LoadSceneNow(0));
  // One second of frames, enough for the half-second ad to run out with its level already gone.
  for (int i = 0; i < 60; ++i) engine.RunFrame(1.0 / 60);
  EXPECT_FALSE(service.isShowing());
  // The arcade's registration went with its level, so the ad's end had nobody to call, and the
  // balance below stays at 0.
  EXPECT_EQ(service.listenerCount(), 0);
  EXPECT_EQ(engine.time().timeScale, 1);
  EXPECT_EQ(GameProfile::GetInstance()->Balance, 0);
}

TEST_F(ArcadeTest, WithoutAnyProfileTheWayBackStillLeavesAndSaysWhatWasLost) {
  // StartRun is not used here because it passes through the menu, where a player is named; the
  // level is loaded directly instead.
  GameProfile::ResetInstance();  // a level started on its own, with no saved player
  engine.SetAdService(Recording());
  Settings::Arcade = true;
  ASSERT_TRUE(engine.LoadSceneNow(1));
  ASSERT_EQ(GameProfile::GetInstance(), nullptr);
  Arcade& arcade = *scene().FindComponent<Arcade>();
  arcade.points = 30;
  TickAt(arcade, arcade.timeStarted + 121);
  LogCapture log;
  Click("PanelBackToMenu");
  EXPECT_EQ(engine.pendingSceneLoad(), 0);
  EXPECT_TRUE(log.Contains("No player profile to pay the run's 3 $ and 6 EXP into"));
}

TEST_F(ArcadeTest, AnAdServiceErrorReachesTheLog) {
  Arcade& arcade = StartRun(true, Recording());
  ASSERT_FALSE(recording->listeners.empty());
  LogCapture log;
  for (engine::AdsListener* listener : recording->listeners)
    listener->OnAdsError("ads: the service is not initialised");
  EXPECT_TRUE(log.Contains("ads: the service is not initialised"));
  // One error line per listener, so none stays silent and none reports twice.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), int(recording->listeners.size()));
  EXPECT_FALSE(arcade.hasFinished) << "an error ends nothing";
}

TEST_F(ArcadeTest, ARunThatEndsInTheReplayEditorKeepsTheParksControlsOffTheResults) {
  // A whole park this time: its pause menu, editor, sticks and results panel.
  ParkFile park;
  // Registered before StartRun, which loads scene 1 and must find the whole park there.
  menutest::RegisterFlatPark(engine, park);
  Arcade& arcade = StartRun(true, Recording());
  for (int i = 0; i < 60; ++i) engine.RunFrame(1 / 60.0);  // something to watch
  Click("Pause");
  Click("ReplayEditor");
  ASSERT_TRUE(scene().FindComponent<Replay>()->InReplayEditor());
  TickAt(arcade, arcade.timeStarted + 121);
  ASSERT_TRUE(Panel().gameObject()->activeSelf());
  // Leaving the editor brings the level's display back, but a finished run must hold back the
  // controls while the trick feedback still returns.
  Click("ExitEditor");
  EXPECT_FALSE(scene().FindComponent<Replay>()->InReplayEditor());
  EXPECT_FALSE(scene().Find("Controls")->activeSelf()) << "no sticks or pause button over the panel";
  EXPECT_TRUE(scene().Find("TrickFeedback")->activeSelf());
  EXPECT_TRUE(Panel().gameObject()->activeSelf());
}

}  // namespace
