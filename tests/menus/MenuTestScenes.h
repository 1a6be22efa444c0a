#pragma once
// Shared by the menu and arcade tests: the real main menu as scene 0, stand-in parks (the
// arcade run and its panel only) as scenes 1..3, and an advertising service that records what
// it is asked to show and lets the test deliver the outcome.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "content/MainMenuScene.h"
#include "content/ParkFile.h"
#include "content/ArcadeAndFeedbackBuilder.h"
#include "content/ParkScene.h"
#include "engine/ads/AdService.h"
#include "profile/ProfileTestSupport.h"

namespace menutest {

class RecordingAds : public engine::AdService {
 public:
  bool ready = true;
  std::vector<std::string> shown;
  std::vector<engine::AdsListener*> listeners;

  void Initialize(const std::string&, bool) override {}
  void SetDebugMode(bool) override {}
  bool IsReady() const override { return ready; }
  void Show(const std::string& placement) override { shown.push_back(placement); }
  void AddListener(engine::AdsListener* l, const engine::Lifetime&) override { listeners.push_back(l); }
  void RemoveListener(engine::AdsListener* l) override { std::erase(listeners, l); }
  void Update(engine::Engine&) override {}
};

class MenuSceneTest : public profiletest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    engine.RegisterScene(0, "MainMenu", BuildMainMenuScene);
    for (int k = 1; k <= 3; ++k)
      engine.RegisterScene(k, "Park " + std::to_string(k), [this](engine::Scene& s) {
        if (!s.builtApart()) arcadeFlagAtLoad.push_back(Settings::Arcade);  // not the carousel's pictures
        BuildTrickFeedback(s, nullptr, BuildArcadeRun(s), s.CreateObject("Controls"));
      });
  }
  engine::Scene& scene() { return *engine.activeScene(); }
  template <class W>
  W& Widget(const std::string& name) {
    engine::GameObject* o = scene().Find(name);
    EXPECT_NE(o, nullptr) << name;
    W* w = o ? o->GetComponent<W>() : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return *w;
  }
  void Click(const std::string& name) { Widget<engine::Button>(name).Click(); }

  std::vector<bool> arcadeFlagAtLoad;  // the store's arcade flag each time a park was built
};

// A whole park scene (pause menu, editor, sticks, results panel) on plain flat ground, as
// scene 1 in place of the plain test park; `park` must outlive the engine's use of it.
inline void RegisterFlatPark(engine::Engine& engine, ParkFile& park) {
  std::string error;
  ASSERT_TRUE(ParkFile::Parse(R"({"name": "Flat", "elements": [
      {"kind": "ground", "name": "Ground", "size": [20, 20]},
      {"kind": "spawn", "position": [0, 0.05, 0], "yaw": 0}]})",
                              "flat.json", park, error))
      << error;
  engine.RegisterScene(1, "Flat", [&park](engine::Scene& s) { BuildParkScene(s, park); });
}

}  // namespace menutest
