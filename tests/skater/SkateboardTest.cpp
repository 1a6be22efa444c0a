// The board's pose and trick timing: a trick owns the board for TrickDuration, then the stick
// pose takes over in the air, or the rest pose after landing.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/physics/Collider.h"
#include "skater/IKFootPlacement.h"
#include "skater/SkController.h"
#include "skater/Skateboard.h"

using namespace engine;

namespace {

// Angle in degrees between two rotations, tolerant of the quaternion sign.
float Between(Quat a, Quat b) { return Quat::Angle(a, b); }

// A smaller scene than SkaterRig, with just the board, its colliders and animator, the feet, the
// character and a disabled controller. Tests move the clock and step the board by hand with
// StepAt, and use RunFrame only where the animator has to advance. The pointers are valid once
// SetUp has loaded the scene.
struct BoardScene : testing::Test {
  Engine engine;
  SkController* sk = nullptr;
  Skateboard* board = nullptr;
  IKFootPlacement* feet = nullptr;
  Animator* trickAnim = nullptr;
  GameObject* character = nullptr;
  BoxCollider* deckCollider = nullptr;
  BoxCollider* tailCollider = nullptr;

  // Each trick name is both a trigger and a state, so a test can watch the trigger fire and then
  // see the state of the same name become current after a frame.
  static std::shared_ptr<AnimatorController> TrickController() {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("zero");
    for (const char* name : {"Kickflip", "Heelflip"}) {
      c->AddTrigger(name).AddState(name);
      c->AddTransition({"", name, {{name, true}}, -1, 0});
    }
    return c;
  }

  void SetUp() override {
    engine.RegisterScene(1, "Board", [this](Scene& s) {
      GameObject* skater = s.CreateObject("Skater");
      skater->tag = "Player";
      // The controller only provides the grind flag here; it gets no ticks of its own.
      sk = skater->AddComponent<SkController>();
      sk->SetEnabled(false);
      character = s.CreateObject("Character", skater);
      feet = character->AddComponent<IKFootPlacement>();
      GameObject* boardObject = s.CreateObject("Board", skater);
      boardObject->SetLayer(11);
      trickAnim = boardObject->AddComponent<Animator>(TrickController());
      deckCollider = boardObject->AddComponent<BoxCollider>(Vec3{0.2f, 0.02f, 0.8f});
      tailCollider = boardObject->AddComponent<BoxCollider>(Vec3{0.2f, 0.02f, 0.1f});
      board = boardObject->AddComponent<Skateboard>();
      // The time checks below are built around this value: a trick started at 1 is still running
      // at 1.39 and over at 1.41. Change it and those steps have to move too.
      board->TrickDuration = 0.4f;
      // With both factors at 1 these two angles give the stick pose the tests expect, a pitch of
      // 20 and a yaw of 30.
      board->BoneAngle = 20;
      board->MaxFeetRotation = 30;
      board->FootPlacement.Reset(feet);
      board->Character.Reset(character);
      // Two colliders, so that switching just the first one of the list would be noticed.
      board->colliders = {Ref<Collider>(deckCollider), Ref<Collider>(tailCollider)};
    });
    ASSERT_TRUE(engine.LoadSceneNow(1));
  }

  // One physics tick of the board at game-clock time t.
  void StepAt(double t) {
    // The clock is set first because the board judges a trick's age by it. Calling FixedUpdate
    // directly runs no animator or physics, so a pose written by the test stays until the board
    // itself changes it.
    engine.time().time = t;
    board->FixedUpdate();
  }
  void SetAir() { board->IsGrounded = false; }
  // CollidersOn and CollidersOff are not opposites: with one collider on and one off both return
  // false, so a half-done switch fails either check.
  bool CollidersOn() const { return deckCollider->enabled() && tailCollider->enabled(); }
  bool CollidersOff() const { return !deckCollider->enabled() && !tailCollider->enabled(); }
};

// SetUp wires neither of these references, so the board must have found them itself: the animator
// on its own object, the controller on the parent.
TEST_F(BoardScene, StartFindsItsAnimatorAndTheSkater) {
  EXPECT_EQ(board->SkateAnimator.Get(), trickAnim);
  EXPECT_EQ(board->Controller.Get(), sk);
}

TEST_F(BoardScene, TrickFiresItsTriggerAndCannotBeReplacedWhileRunning) {
  engine.time().time = 2.5;
  board->PerformTrick("Kickflip");
  EXPECT_TRUE(board->Trick);
  EXPECT_FLOAT_EQ(board->TrickStartTime, 2.5f);
  EXPECT_TRUE(CollidersOff());
  EXPECT_EQ(feet->FootWeight, 0.0f) << "the feet leave the board";
  EXPECT_TRUE(trickAnim->IsTriggerSet("Kickflip"));
  engine.RunFrame(1 / 60.f);
  EXPECT_EQ(trickAnim->CurrentStateName(), "Kickflip");

  // 2.6 lies inside the first trick's span of 2.5 to 2.9, so the second request has to be turned
  // down. The clock is set again because RunFrame was called in between.
  engine.time().time = 2.6;
  board->PerformTrick("Heelflip");
  EXPECT_FALSE(trickAnim->IsTriggerSet("Heelflip"));
  EXPECT_FLOAT_EQ(board->TrickStartTime, 2.5f) << "a running trick does not restart";
  engine.RunFrame(1 / 60.f);
  EXPECT_EQ(trickAnim->CurrentStateName(), "Kickflip");
}

TEST_F(BoardScene, TrickOwnsTheBoardUntilItsTimeEvenAfterLanding) {
  engine.time().time = 1;
  board->PerformTrick("Kickflip");
  const Quat animated = Quat::Euler(0, 0, 140);  // where the flip animation has the board
  board->transform().SetLocalRotation(animated);
  board->transform().SetLocalPosition({0, 0.3f, 0});
  // A full stick factor and an early landing would each move the board if the step applied the
  // stick pose or the rest pose. The unchanged transform below shows that neither happens.
  board->BoneFactor = 1;
  board->IsGrounded = true;  // landed early
  StepAt(1.2);
  StepAt(1.39);
  EXPECT_TRUE(board->Trick);
  EXPECT_EQ(board->transform().localRotation(), animated);
  EXPECT_EQ(board->transform().localPosition(), (Vec3{0, 0.3f, 0}));
  EXPECT_TRUE(CollidersOff());
}

TEST_F(BoardScene, TrickEndingInTheAirSnapsToIdentityThenHalfWayToTheSticks) {
  engine.time().time = 1;
  board->PerformTrick("Kickflip");
  SetAir();
  board->BoneFactor = 1;
  board->RotateFactor = 1;
  board->transform().SetLocalRotation(Quat::Euler(0, 0, 140));
  // Just past the end at 1.4 and still airborne, so this one step ends the trick, restores
  // colliders and feet, and already applies the stick pose.
  StepAt(1.41);
  EXPECT_FALSE(board->Trick);
  EXPECT_TRUE(CollidersOn());
  EXPECT_EQ(feet->FootWeight, 1.0f);
  const Quat target = Quat::Euler(20, 30, 0);
  // The blend has to start from identity. Starting from the 140 degree roll the animation left
  // behind, half way to the target would be a visibly different pose.
  EXPECT_LT(Between(board->transform().localRotation(), Quat::Slerp(Quat::Identity(), target, 0.5f)), 1e-3f);
}

TEST_F(BoardScene, TrickOutlastingTheAirtimeEndsOnTheGroundWithCollidersStillOff) {
  engine.time().time = 1;
  board->PerformTrick("Kickflip");
  board->transform().SetLocalRotation(Quat::Euler(0, 0, 140));
  board->zRot = 6;
  // Turned well away from rest, so the check after the second step proves that landing brings the
  // character back to a yaw of 90 in one go, not by gradual blending.
  character->transform().SetLocalRotation(Quat::Euler(0, 120, 10));
  board->IsGrounded = true;
  StepAt(1.4);  // exactly at its end: not yet strictly after it, but on the ground
  EXPECT_FALSE(board->Trick);
  EXPECT_EQ(feet->FootWeight, 1.0f);
  EXPECT_TRUE(CollidersOff());
  EXPECT_NE(board->transform().localRotation(), Quat::Identity()) << "the rest pose waits for the next step";

  // The trick is over by now, so this grounded step applies the rest pose to board and character
  // and clears the trucks' roll.
  StepAt(1.42);
  EXPECT_EQ(board->zRot, 0.0f);
  EXPECT_EQ(board->transform().localPosition(), Vec3::Zero());
  EXPECT_EQ(board->transform().localRotation(), Quat::Identity());
  EXPECT_LT(Between(character->transform().localRotation(), Quat::Euler(0, 90, 0)), 1e-3f);
  EXPECT_TRUE(CollidersOff()) << "only a trick ending in the air turns them back on";
}

// With no duration the end equals the start, 3, and the next step at 3.02 is already later. The
// trick still has to go through its normal ending, which turns the colliders back on.
TEST_F(BoardScene, ZeroDurationTrickEndsAtTheNextStep) {
  board->TrickDuration = 0;
  engine.time().time = 3;
  board->PerformTrick("Heelflip");
  SetAir();
  StepAt(3.02);
  EXPECT_FALSE(board->Trick);
  EXPECT_TRUE(CollidersOn());
}

// No trick has run, yet until the clock passes 0.4 the board holds back the stick pose as if one
// had started at zero. In the air the tilt therefore stays as it was, while on the ground the rest
// pose applies even this early.
TEST_F(BoardScene, BeforeTheFirstTrickDurationOnlyTheRestPoseApplies) {
  SetAir();
  board->BoneFactor = 1;
  const Quat tilted = Quat::Euler(5, 5, 5);
  board->transform().SetLocalRotation(tilted);
  StepAt(0.3);  // the clock is still inside the first TrickDuration
  EXPECT_EQ(board->transform().localRotation(), tilted);
  board->IsGrounded = true;
  board->zRot = 4;
  StepAt(0.32);
  EXPECT_EQ(board->transform().localRotation(), Quat::Identity());
  EXPECT_EQ(board->zRot, 0.0f);
}

// One row for the stick pose test. The angles are the final targets after many steps, not the
// result of the first one.
struct PoseCase {
  const char* name;
  bool grinding;
  float zRot;
  Vec3 boardEuler;      // where the board settles
  Vec3 characterEuler;  // where the character settles
};

TEST_F(BoardScene, StickPoseInTheAirAndOnARail) {
  const PoseCase cases[] = {
      {"air", false, 0, {20, 30, 0}, {0, 105, 20}},
      {"rail rolls the character less and takes the trucks' roll", true, -12, {20, 30, -12}, {0, 105, 8}},
  };
  for (const PoseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both poses go back to the starting point the first-step checks assume; otherwise the rail
    // case would begin where the air case settled.
    board->transform().SetLocalRotation(Quat::Identity());
    character->transform().SetLocalRotation(Quat::Euler(0, 90, 0));
    sk->IsGrinding = c.grinding;
    board->IsGrinding = c.grinding;
    board->IsGrounded = false;
    board->zRot = c.zRot;
    board->BoneFactor = 1;
    board->RotateFactor = 1;

    // The clock is far beyond the first 0.4 seconds and no trick is running, so the stick pose is
    // free to apply.
    StepAt(5);
    const Quat boardTarget = Quat::Euler(c.boardEuler);
    const Quat bodyTarget = Quat::Euler(c.characterEuler);
    EXPECT_LT(Between(board->transform().localRotation(), Quat::Slerp(Quat::Identity(), boardTarget, 0.5f)), 1e-3f)
        << "half the way per step";
    EXPECT_LT(Between(character->transform().localRotation(), Quat::Slerp(Quat::Euler(0, 90, 0), bodyTarget, 0.2f)),
              1e-3f)
        << "a fifth of the way per step";
    // The character closes a fifth of the gap per step, so after 81 steps 0.8 to the power of 81,
    // about one part in 70 million, is left. The board halves its gap and settles sooner, so the
    // 0.05 degree tolerance is ample for both.
    for (int i = 0; i < 80; ++i) StepAt(5.02 + 0.02 * i);
    EXPECT_LT(Between(board->transform().localRotation(), boardTarget), 0.05f);
    EXPECT_LT(Between(character->transform().localRotation(), bodyTarget), 0.05f);
  }
}

// The limits are not symmetric: the bone factor stops at 1 upwards but at -0.5 downwards, while
// the rotate factor goes down to -1. Other tests write the fields directly, which bypasses the
// setters and their limits.
TEST_F(BoardScene, FactorSettersClampAndReplayPoseIsIdentityDuringATrick) {
  board->SetBoneFactor(3);
  EXPECT_EQ(board->BoneFactor, 1.0f);
  board->SetBoneFactor(-1);
  EXPECT_EQ(board->BoneFactor, -0.5f);
  board->SetRotateFactor(-1.5f);
  EXPECT_EQ(board->RotateFactor, -1.0f);

  const Quat tilted = Quat::Euler(10, 0, 0);
  board->transform().SetLocalRotation(tilted);
  EXPECT_EQ(board->GetLocalRot(), tilted);
  engine.time().time = 1;
  // Once the trick starts, GetLocalRot stops reporting the tilt set above and returns identity, so
  // a replay sample taken during a trick does not record the board's animated rotation.
  board->PerformTrick("Kickflip");
  EXPECT_EQ(board->GetLocalRot(), Quat::Identity());
}

}  // namespace
