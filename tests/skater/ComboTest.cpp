// The combo on the live skater: pieces come down clean and join it, a short roll banks it, a
// bail loses it, grabs and manuals add their own pieces, and the arcade's points stay the
// table's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkControllerTestRig.h"
#include "skater/Combo.h"

namespace {

constexpr float kFrame = 1.0f / 50;  // one physics step a frame

struct ComboRig : SkaterRig {
  Combo* combo = nullptr;
  std::vector<std::string> events;

  void SetUp() override {
    SkaterRig::SetUp();
    sk->BailEnabled = true;
    combo = skater->AddComponent<Combo>();
    combo->onTrickLanded.AddListener(
        [this](const std::string& n, int p) { events.push_back("trick " + n + " " + std::to_string(p)); });
    combo->onGrab.AddListener([this](const std::string& n, float) { events.push_back("grab " + n); });
    combo->onManualFinished.AddListener([this](const std::string& n, float s, float m, bool clean) {
      events.push_back("manual " + n + (clean ? " clean" : " fell"));
      manualSeconds = s;
      manualMetres = m;
    });
    combo->onComboBanked.AddListener([this](int score, int count) {
      events.push_back("banked " + std::to_string(score) + " x" + std::to_string(count));
    });
    combo->onComboLost.AddListener([this]() { events.push_back("lost"); });
    for (int i = 0; i < 10; ++i) Frame(0, 0, 0, 0);  // standing on the floor
  }

  void Frame(float lx, float ly, float rx, float ry) {
    left->Set({lx, ly});
    right->Set({rx, ry});
    engine.RunFrame(kFrame);
  }
  // Pulls the back stick down and lets it go: an ollie.
  void Ollie() {
    for (int i = 0; i < 3; ++i) Frame(0, 0, 0, -0.9f);
    Frame(0, 0, 0, 0);
  }
  // Frames until the skater is down again (or two seconds), with the sticks as given.
  void UntilDown(float lx = 0, float ly = 0, float rx = 0, float ry = 0) {
    for (int i = 0; i < 100 && !sk->IsGrounded; ++i) Frame(lx, ly, rx, ry);
  }
  float manualSeconds = 0, manualMetres = 0;
};

TEST_F(ComboRig, ATrickComesDownIntoTheComboAndAShortRollBanksIt) {
  Ollie();
  ASSERT_FALSE(sk->IsGrounded);
  UntilDown();
  Frame(0, 0, 0, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"trick Ollie 1"}));
  EXPECT_EQ(combo->Base(), 1);
  EXPECT_EQ(combo->Multiplier(), 1);
  combo->AddPiece("Street Gap", 25);  // a gap cleared on the landing
  EXPECT_EQ(combo->Score(), 26 * 2);
  for (int i = 0; i < 60; ++i) Frame(0, 0, 0, 0);
  EXPECT_EQ(events.back(), "banked 52 x2");
  EXPECT_FALSE(combo->Running());
  EXPECT_EQ(combo->RunScore(), 52);
  EXPECT_EQ(combo->BestCombo(), 52);
  EXPECT_EQ(combo->BestTrick().name, "Street Gap");
  EXPECT_EQ(arcade->points, 1) << "the arcade keeps the table's points alone";
}

TEST_F(ComboRig, TheYawTurnedInTheAirNamesTheSpin) {
  Ollie();
  // Turn left in the air until half way round.
  sk->RotateSpeed = 8;
  for (int i = 0; i < 60 && combo->SpinDegrees() > -180 && !sk->IsGrounded; ++i) {
    leftTurn->pressed = true;
    Frame(0, 0, 0, 0);
  }
  leftTurn->pressed = false;
  EXPECT_EQ(combo->SpinName(), "Frontside 180");
  UntilDown();
  Frame(0, 0, 0, 0);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "trick Frontside 180 11");
  EXPECT_EQ(arcade->points, 1);
}

TEST_F(ComboRig, AGrabLetGoInTheAirScoresLandingWithItIsABail) {
  Ollie();
  Frame(0, 0, 0, 0);
  for (int i = 0; i < 8; ++i) Frame(0, 0, 0.9f, 0);
  EXPECT_EQ(combo->GrabName(), "Indy");
  Frame(0, 0, 0, 0);
  UntilDown();
  Frame(0, 0, 0, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"grab Indy", "trick Ollie 1"}));
  EXPECT_EQ(combo->Multiplier(), 2);

  // Again, still holding at the landing.
  for (int i = 0; i < 60; ++i) Frame(0, 0, 0, 0);
  events.clear();
  combo->AddPiece("Ledge Gap", 10);
  Ollie();
  Frame(0, 0, 0, 0);
  UntilDown(0, 0, 0.9f, 0);
  Frame(0, 0, 0.9f, 0);
  EXPECT_TRUE(sk->Bailing);
  EXPECT_EQ(events, (std::vector<std::string>{"lost"}));
  EXPECT_FALSE(combo->Running());
  combo->AddPiece("Ledge Gap", 10);
  EXPECT_FALSE(combo->Running()) << "nothing joins while the rider is down";
}

TEST_F(ComboRig, AManualHeldAndLetGoJoinsTheCombo) {
  body->SetVelocity({0, 0, 4});
  for (int i = 0; i < 30; ++i) Frame(0, 0, 0, -0.5f);
  ASSERT_TRUE(combo->Manual().Active());
  EXPECT_EQ(sk->R_minYAxis, -0.5f);
  Frame(0, 0, 0, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"manual Manual clean"}));
  EXPECT_GT(manualSeconds, 0.3f);
  EXPECT_GT(manualMetres, 1.0f);
  EXPECT_EQ(combo->Base(), ManualBalance::Points(manualSeconds));
  EXPECT_EQ(arcade->points, 0) << "no pop, no points";
}

TEST_F(ComboRig, AFlipPopsOutOfAManual) {
  body->SetVelocity({0, 0, 4});
  for (int i = 0; i < 30; ++i) Frame(0, 0, 0, -0.5f);
  ASSERT_TRUE(combo->Manual().Active());
  for (int i = 0; i < 3; ++i) Frame(0, 0, 0, -0.9f);
  Frame(-0.6f, 0, 0, 0);  // flick left on the release: a kickflip
  EXPECT_EQ(arcade->points, 10);
  UntilDown();
  Frame(0, 0, 0, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"manual Manual clean", "trick Kickflip 10"}));
  EXPECT_EQ(combo->Multiplier(), 2);
}

TEST_F(ComboRig, FallingOffTheWorldLosesTheComboAtOnce) {
  combo->AddPiece("Street Gap", 25);
  ASSERT_TRUE(combo->Running());
  body->useGravity = false;
  skater->transform().SetPosition({0, -50, 0});  // far below the floor: back at the spawn in one step
  Frame(0, 0, 0, 0);
  Frame(0, 0, 0, 0);
  EXPECT_EQ(sk->bails, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"lost"}));
  EXPECT_FALSE(combo->Running());
}

}  // namespace
