// The rider's animation: the controller's parameters drive its states, and the legs are set up
// so the foot solver can put the feet on the board.
#include <gtest/gtest.h>

#include "content/CharacterRig.h"
#include "content/SkaterOutfit.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/animation/Animator.h"

using namespace engine;

namespace {

class CharacterRigTest : public testing::Test {
 protected:
  void SetUp() override {
    engine_.RegisterScene(1, "Rider", [&](Scene& s) {
      rig_ = CharacterRig::Build(s, nullptr, "Character", SkaterOutfit::BuiltIn());
    });
    ASSERT_TRUE(engine_.LoadSceneNow(1));
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 1 / 60.0f) rig_.animator->Evaluate(1 / 60.0f);
  }
  Engine engine_;
  CharacterRig rig_;
};

TEST_F(CharacterRigTest, ParametersDriveTheStates) {
  Animator& a = *rig_.animator;
  Run(0.1f);
  EXPECT_EQ(a.CurrentStateName(), "Ride");
  a.SetBool("Crouch", true);
  Run(0.3f);
  EXPECT_EQ(a.CurrentStateName(), "Crouch");
  a.SetBool("Crouch", false);
  a.SetBool("Switch", true);
  Run(0.5f);
  EXPECT_EQ(a.CurrentStateName(), "Switch");

  // Each pop plays its own clip, then the rider is in the air until the ground returns.
  for (const char* pop : {"PopOllie", "PopFlip", "PopHeel"}) {
    SCOPED_TRACE(pop);
    a.SetBool("IsGrounded", false);
    a.SetTrigger(pop);
    Run(0.05f);
    EXPECT_EQ(a.CurrentStateName(), pop);
    Run(0.8f);
    EXPECT_EQ(a.CurrentStateName(), "Air");
    a.SetBool("IsGrounded", true);
    Run(0.3f);
    EXPECT_EQ(a.CurrentStateName(), "Switch");  // "Switch" is still set
  }
  a.SetBool("Switch", false);
  a.SetBool("IsGrinding", true);
  Run(0.3f);
  EXPECT_EQ(a.CurrentStateName(), "Grind");
  a.SetBool("IsGrinding", false);
  a.SetBool("IsGrounded", false);
  Run(0.3f);
  EXPECT_EQ(a.CurrentStateName(), "Air");
}

TEST_F(CharacterRigTest, LegsReachAFootTargetOnTheBoard) {
  Animator& a = *rig_.animator;
  EXPECT_TRUE(a.ikPass);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(a.legs[i].upper && a.legs[i].lower && a.legs[i].foot);
    EXPECT_TRUE(a.legs[i].foot->IsDescendantOf(a.legs[i].lower.Get()));
    EXPECT_TRUE(a.legs[i].lower->IsDescendantOf(a.legs[i].upper.Get()));
  }
  EXPECT_EQ(a.legs[0].foot.Get(), rig_.leftFoot);
  Run(0.2f);
  // The front (left) foot on the deck ahead of the middle: with the rest turn of 90 degrees the
  // rider's left points along the board's nose, so the goal lies on the figure's left.
  Vec3 goal = rig_.root->transform().TransformPoint({-0.2f, 0.16f, 0.05f});
  SolveTwoBoneIK(a.legs[0], goal, 1, Quat::Identity(), 0);
  EXPECT_LT(Vec3::Distance(rig_.leftFoot->transform().position(), goal), 0.01f);
  // The knee bends forward, the way the figure faces.
  Vec3 knee = rig_.root->transform().InverseTransformPoint(a.legs[0].lower->transform().position());
  EXPECT_GT(knee.z, 0.02f);
}

}  // namespace
