/*
 * Runs whole ad shows inside a real engine and checks what a listener hears, what happens to game
 * time and what stays in the scene. The fixture builds a service in one mode, hands it to the
 * engine and loads a scene with a listening component. A test then calls Show and steps frames,
 * because the callbacks arrive from the frame loop and not from Show itself.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ads/LocalAdService.h"
#include "engine/graphics/VideoPlayer.h"
#include "engine/ui/Widget.h"

using namespace engine;

namespace {

// Records every callback as one line, with the frame it arrived in.
class Recorder : public Behaviour, public AdsListener {
 public:
  std::vector<std::string> calls;
  void OnAdsReady(const std::string& p) override { calls.push_back("ready " + p); }
  void OnAdsError(const std::string& m) override { calls.push_back("error " + m); }
  void OnAdsStart(const std::string& p) override { calls.push_back("start " + p); }
  void OnAdsFinish(const std::string& p, ShowResult r) override {
    // The result is kept as its number: in the tests below 0 goes with a failed ad, 1 with a
    // skipped one and 2 with one that ran to its end.
    calls.push_back("finish " + p + " " + std::to_string(int(r)));
  }
};

struct AdServiceTest : testing::Test {
  Engine engine;
  LocalAdService* service = nullptr;
  Recorder* recorder = nullptr;

  // The engine owns the service and `service` only points at it. That pointer must be set before
  // the scene loads, because the scene's builder registers the recorder through it. Each call
  // loads the scene again, so a test that loops over modes gets a recorder with no calls.
  void Use(LocalAdService::Mode mode) {
    auto s = std::make_unique<LocalAdService>(mode);
    s->adLength = 1;
    s->clips.push_back(std::make_shared<VideoClip>());
    service = s.get();
    engine.SetAdService(std::move(s));
    engine.RegisterScene(1, "Level", [this](Scene& scene) {
      recorder = scene.CreateObject("Listener")->AddComponent<Recorder>();
      service->AddListener(recorder, recorder->Life());
    });
    engine.LoadSceneNow(1);
    service->Initialize("1234", false);
  }
  // A frame lasts 0.1 s, so the 1 s ad takes about ten; tests that wait for its end run 15.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame(0.1);
  }
};

TEST_F(AdServiceTest, ScriptedOutcomes) {
  struct Case {
    LocalAdService::Mode mode;
    bool ready;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {LocalAdService::Mode::Ready,
       true,
       {"start Rewarded_Android", "finish Rewarded_Android 2", "ready Rewarded_Android"}},
      {LocalAdService::Mode::Skip,
       true,
       {"start Rewarded_Android", "finish Rewarded_Android 1", "ready Rewarded_Android"}},
      {LocalAdService::Mode::Fail,
       true,
       {"start Rewarded_Android", "error Ads: placement Rewarded_Android failed to play", "finish Rewarded_Android 0",
        "ready Rewarded_Android"}},
      {LocalAdService::Mode::Never, false, {"error Ads: placement Rewarded_Android is not ready"}},
  };
  for (const Case& c : cases) {
    Use(c.mode);
    EXPECT_EQ(service->IsReady(), c.ready);
    service->Show("Rewarded_Android");
    EXPECT_TRUE(recorder->calls.empty()) << "callbacks wait for the frame loop";
    EXPECT_FALSE(service->IsReady()) << "one ad at a time";
    Frames(15);
    EXPECT_EQ(recorder->calls, c.calls);
    EXPECT_EQ(engine.time().timeScale, 1);
    EXPECT_EQ(engine.activeScene()->Find("AdOverlay"), nullptr);
  }
}

TEST_F(AdServiceTest, TheAdCoversTheGameStopsItsTimeAndCanBeSkipped) {
  Use(LocalAdService::Mode::Ready);
  // Not 1, so that setting the scale to its usual value after the ad would not pass for restoring
  // it.
  engine.time().timeScale = 0.5f;
  service->Show("Interstitial_Android");
  Frames(1);
  ASSERT_TRUE(service->isShowing());
  Scene& scene = *engine.activeScene();
  ASSERT_NE(scene.Find("AdOverlay"), nullptr);
  EXPECT_TRUE(engine.time().stopped());
  const double clock = engine.time().time;
  EXPECT_EQ(scene.Find("AdCountdown")->GetComponent<Text>()->text, "Ad ends in 1 s");
  EXPECT_NE(scene.Find("AdVideo")->GetComponent<RawImage>()->texture, nullptr);
  Frames(4);
  EXPECT_TRUE(service->isShowing());
  // Five frames are 0.5 s of real time but only 0.25 s at the half scale set above, so passing 0.3
  // rules out scaled time.
  EXPECT_GT(scene.Find("AdOverlay")->GetComponent<VideoPlayer>()->time(), 0.3f) << "the clip plays in real time";
  EXPECT_EQ(engine.time().time, clock) << "game time stands still";
  scene.Find("SkipAd")->GetComponent<Button>()->Click();
  Frames(1);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"start Interstitial_Android", "finish Interstitial_Android 1",
                                                       "ready Interstitial_Android"}));
  EXPECT_EQ(engine.time().timeScale, 0.5f);  // given back as it was
  EXPECT_FALSE(engine.time().stopped());
  EXPECT_EQ(scene.Find("AdOverlay"), nullptr);
}

TEST_F(AdServiceTest, NothingIsReadyBeforeTheServiceIsStarted) {
  LocalAdService fresh;
  EXPECT_FALSE(fresh.IsReady());
  fresh.Initialize("1234", false);
  EXPECT_TRUE(fresh.IsReady());
  EXPECT_EQ(fresh.gameId(), "1234");
}

TEST_F(AdServiceTest, AListenerWhoseOwnerHasEndedIsDroppedUncalled) {
  Use(LocalAdService::Mode::Ready);
  service->Show("Rewarded_Android");
  Frames(2);
  ASSERT_TRUE(service->isShowing());
  // Only the listener's owner goes; the ad still plays to its end. `recorder` must not be read
  // from here on, so the checks ask the service alone.
  engine.activeScene()->Destroy(recorder->gameObject());
  Frames(15);
  EXPECT_FALSE(service->isShowing());
  EXPECT_EQ(service->listenerCount(), 0);
}

}  // namespace
