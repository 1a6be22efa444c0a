// The rider and the board animated together through the pops, as in the park: the feet meet
// the deck and no leg passes through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/CharacterRig.h"
#include "content/SkaterBuilder.h"
#include "content/SkaterOutfit.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/animation/Animator.h"

using namespace engine;

namespace {

class RiderPose : public testing::Test {
 protected:
  void SetUp() override {
    engine_.RegisterScene(1, "Rider", [&](Scene& s) {
      skater_ = s.CreateObject("Skater");
      board_ = SkaterBuilder::BuildBoard(s, skater_, 0.5f, false, SkaterOutfit::BuiltIn());
      rig_ = CharacterRig::Build(s, skater_, "Character", SkaterOutfit::BuiltIn());
    });
    ASSERT_TRUE(engine_.LoadSceneNow(1));
    Step(0.3f);  // settle in the riding pose
  }
  void Step(float seconds) {
    for (float t = 0; t < seconds - 1e-5f; t += kDt) {
      board_.tricks->Evaluate(kDt);
      rig_.animator->Evaluate(kDt);
    }
  }
  void Pop(const char* character, const char* board) {
    rig_.animator->SetBool("IsGrounded", false);
    rig_.animator->SetTrigger(character);
    board_.tricks->SetTrigger(board);
  }
  // Distance from a point to the deck (its kicktails followed), 0 inside.
  float DistanceToDeck(Vec3 world) const {
    Vec3 p = board_.deck->transform().InverseTransformPoint(world);
    const float halfW = SkaterBuilder::kDeckWidth * 0.5f, halfL = SkaterBuilder::kDeckLength * 0.5f;
    const float tail = std::clamp((std::abs(p.z) - 0.29f) / (halfL - 0.29f), 0.0f, 1.0f) * 0.045f;
    const float dx = std::max(std::abs(p.x) - halfW, 0.0f), dz = std::max(std::abs(p.z) - halfL, 0.0f);
    const float dy = std::max({tail - p.y, p.y - tail - SkaterBuilder::kDeckThickness, 0.0f});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  // The least room between one leg's surface (thigh and shin as capsules, the sole) and the
  // deck; below 0 the leg is in the board.
  float LegClearance(GameObject* foot) const {
    GameObject* shin = foot->parent();
    GameObject* thigh = shin->parent();
    float least = 1e9f;
    auto along = [&](Vec3 a, Vec3 b, float radius) {
      for (int i = 0; i <= 12; ++i) least = std::min(least, DistanceToDeck(a + (b - a) * (i / 12.0f)) - radius);
    };
    along(thigh->transform().position(), shin->transform().position(), 0.07f);
    along(shin->transform().position(), foot->transform().position(), 0.06f);
    for (float x : {-0.05f, 0.05f})
      along(foot->transform().TransformPoint({x, -CharacterRig::kAnkleHeight, -0.075f}),
            foot->transform().TransformPoint({x, -CharacterRig::kAnkleHeight, 0.195f}), 0);
    return least;
  }
  // Height of a sole above the deck's top, in the skater's frame.
  float SoleAboveDeck(GameObject* foot) const {
    Vec3 sole = skater_->transform().InverseTransformPoint(
        foot->transform().TransformPoint({0, -CharacterRig::kAnkleHeight, 0.06f}));
    Vec3 deck = skater_->transform().InverseTransformPoint(
        board_.deck->transform().TransformPoint({0, SkaterBuilder::kDeckThickness, 0}));
    return sole.y - deck.y;
  }
  static constexpr float kDt = 1 / 120.0f;
  Engine engine_;
  GameObject* skater_ = nullptr;
  SkaterBuilder::Board board_;
  CharacterRig rig_;
};

TEST_F(RiderPose, PushPlantsTheBackFootBesideTheBoardAndKicksItBack) {
  rig_.animator->SetBool("Push", true);
  Step(0.3f);
  EXPECT_EQ(rig_.animator->CurrentStateName(), "Push");
  float lowest = 1, planted = 0, kickedBack = 0;
  for (float t = 0; t < 0.85f; t += kDt) {
    Step(kDt);
    Vec3 back = skater_->transform().InverseTransformPoint(rig_.rightFoot->transform().position());
    lowest = std::min(lowest, back.y - CharacterRig::kAnkleHeight);
    if (back.y - CharacterRig::kAnkleHeight < 0.02f) {
      // On the ground, clear of the deck's toe-side edge (the board's +x for this rider).
      EXPECT_GT(back.x, SkaterBuilder::kDeckWidth * 0.5f + 0.05f);
      if (planted == 0) planted = back.z;
      kickedBack = std::max(kickedBack, planted - back.z);
    }
    EXPECT_NEAR(SoleAboveDeck(rig_.leftFoot), 0, 0.03f) << "the front foot rides on";
  }
  EXPECT_LT(lowest, 0.01f) << "the back foot never reaches the ground";
  EXPECT_GT(kickedBack, 0.3f) << "the planted foot must travel back towards the tail";
  rig_.animator->SetBool("Push", false);
  Step(0.4f);
  EXPECT_EQ(rig_.animator->CurrentStateName(), "Ride");
}

struct PopCase {
  const char* character;
  const char* board;
};
void PrintTo(const PopCase& c, std::ostream* os) { *os << c.board; }

class RiderPop : public RiderPose, public testing::WithParamInterface<PopCase> {};

TEST_P(RiderPop, LegsClearTheTurningBoardAndTheFeetMeetItAgain) {
  Pop(GetParam().character, GetParam().board);
  Step(0.06f);  // the snap: the back foot is on the tail as it goes down
  for (float t = 0.06f; t < 0.7f; t += kDt) {
    Step(kDt);
    SCOPED_TRACE(testing::Message() << t << " s after the pop");
    ASSERT_GT(LegClearance(rig_.leftFoot), -0.015f) << "front leg in the board";
    ASSERT_GT(LegClearance(rig_.rightFoot), -0.015f) << "back leg in the board";
    // From the top of the pop (a flat ollie's apex is 0.46 s) the soles are on the deck again.
    if (t > 0.46f) {
      EXPECT_NEAR(SoleAboveDeck(rig_.leftFoot), 0, 0.02f);
      EXPECT_NEAR(SoleAboveDeck(rig_.rightFoot), 0, 0.02f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pops, RiderPop,
                         testing::Values(PopCase{"PopOllie", "Ollie"}, PopCase{"PopFlip", "Kickflip"},
                                         PopCase{"PopHeel", "Heelflip"}),
                         [](const auto& info) { return std::string(info.param.board); });

}  // namespace
