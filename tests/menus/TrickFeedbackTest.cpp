/*
 * Runs a HUD with a trick line and a points line in a one-scene engine and checks their text frame
 * by frame. The fixture plays the skater: Trick() takes off, adds the points and fires the event,
 * the test then sets IsGrounded or IsGrinding by hand, and Frame() lets the feedback component see
 * the change. Checks therefore follow a Frame() call.
 */
#include <gtest/gtest.h>

#include "content/AddWidget.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "menus/Arcade.h"
#include "menus/TrickFeedback.h"
#include "skater/SkController.h"

using namespace engine;

namespace {

// The skater here only carries its flags and trick event: the test moves it through a run.
struct TrickFeedbackTest : testing::Test {
  Engine engine;
  SkController* skater = nullptr;
  Arcade* arcade = nullptr;
  TrickFeedback* feedback = nullptr;

  void SetUp() override {
    engine.RegisterScene(1, "Park", [this](Scene& s) {
      skater = s.CreateObject("Skater")->AddComponent<SkController>();
      // Disabled so that the controller's own updates do not overwrite the flags the test sets.
      skater->SetEnabled(false);
      arcade = s.CreateObject("Arcade")->AddComponent<Arcade>();
      feedback = s.CreateObject("Hud")->AddComponent<TrickFeedback>();
      feedback->skater = skater;
      feedback->arcade = arcade;
      feedback->trickText = AddWidget<Text>(s, "TrickText", nullptr, Anchor::Top, {0, 0}, {10, 10});
      feedback->pointsText = AddWidget<Text>(s, "PointsText", nullptr, Anchor::Top, {0, 0}, {10, 10});
    });
    engine.LoadSceneNow(1);
    skater->IsGrounded = true;
    // One frame on the ground first, so a later landing is a change from air to ground.
    Frame();
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine.RunFrame(0.1);
  }
  void Trick(const std::string& name, int points) {
    skater->IsGrounded = false;  // the pop leaves the ground
    arcade->points += points;
    skater->onTrick.Invoke(name, points);
  }
  const std::string& Line() const { return feedback->trickText->text; }
};

TEST_F(TrickFeedbackTest, ShowsTheTrickWhenItLandsAndGrindsAsTheyStart) {
  Trick("Kickflip", 10);
  Frame(3);
  EXPECT_EQ(Line(), "") << "not before the landing";
  skater->IsGrounded = true;
  Frame();
  EXPECT_EQ(Line(), "Kickflip +10");
  EXPECT_EQ(feedback->pointsText->text, "Points: 10");
  // 20 frames of 0.1 s are two seconds.
  Frame(20);
  EXPECT_EQ(Line(), "") << "the line goes after a moment";

  Trick("Ollie", 1);
  Frame();
  skater->IsGrinding = true;
  Frame();
  // The grind brings out the waiting trick at once, without a landing, and adds its own line
  // below.
  EXPECT_EQ(Line(), "Ollie +1\nGrind");
  skater->IsGrinding = false;
  skater->IsGrounded = true;
  Frame();
  EXPECT_EQ(Line(), "Ollie +1\nGrind") << "the trick is not shown twice";
}

TEST_F(TrickFeedbackTest, AnArcadeRunLeavesThePointsToItsCountdownLine) {
  arcade->active = true;
  Trick("Heelflip", 10);
  Frame();
  EXPECT_EQ(feedback->pointsText->text, "");
}

}  // namespace
