// Foot targets follow the sticks, on the board and in the air, and pin the feet in the
// animator's foot-goal pass.
#include <gtest/gtest.h>

#include "VecExpect.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "skater/IKFootPlacement.h"

using namespace engine;

namespace {

// A board with four foot targets as its children and a character that carries the animator and the
// foot placement. The board is moved and turned 30 degrees, so local and world places differ and a
// mix-up of the two shows in the goal test.
struct FeetScene : testing::Test {
  Engine engine;
  IKFootPlacement* feet = nullptr;
  Animator* anim = nullptr;
  GameObject *front = nullptr, *back = nullptr, *frontAir = nullptr, *backAir = nullptr;

  // Rest places of the four targets.
  const Vec3 frontRest{0, 0.1f, 0.2f}, backRest{0, 0.1f, -0.2f};
  const Vec3 frontAirRest{0.1f, 0.3f, 0.25f}, backAirRest{-0.1f, 0.3f, -0.25f};

  void SetUp() override {
    engine.RegisterScene(1, "Feet", [this](Scene& s) {
      GameObject* board = s.CreateObject("Board");
      board->transform().SetPosition({1, 0.5f, 2});
      board->transform().SetRotation(Quat::Euler(0, 30, 0));
      GameObject* character = s.CreateObject("Character");
      anim = character->AddComponent<Animator>(std::make_shared<AnimatorController>());
      feet = character->AddComponent<IKFootPlacement>();
      auto target = [&](const char* name, Vec3 p) {
        GameObject* o = s.CreateObject(name, board);
        o->transform().SetLocalPosition(p);
        return o;
      };
      front = target("FrontFoot", frontRest);
      back = target("BackFoot", backRest);
      frontAir = target("FrontFootAir", frontAirRest);
      backAir = target("BackFootAir", backAirRest);
      feet->FrontFoot.Reset(front);
      feet->BackFoot.Reset(back);
      feet->FrontFootAir.Reset(frontAir);
      feet->BackFootAir.Reset(backAir);
      // x scales the sideways stick and y the fore-and-aft one, which moves a target along z. The
      // two feet get different values, so swapping them would fail the cases below.
      feet->FrontFootMaxOffset = {0.1f, 0.2f};
      feet->BackFootMaxOffset = {0.05f, 0.4f};
    });
    ASSERT_TRUE(engine.LoadSceneNow(1));
  }
};

// The fixture sets neither the animator link nor ikPass, so both must come from the component's
// own start during the load, which also records the targets' local places as the defaults.
TEST_F(FeetScene, StartKeepsRestPlacesAndFindsTheAnimator) {
  EXPECT_EQ(feet->Animator.Get(), anim);
  EXPECT_TRUE(anim->ikPass);
  EXPECT_EQ(feet->DefaultFFPos, frontRest);
  EXPECT_EQ(feet->DefaultBFPos, backRest);
  EXPECT_EQ(feet->DefaultFFAPos, frontAirRest);
  EXPECT_EQ(feet->DefaultBFAPos, backAirRest);
}

struct BoardCase {
  const char* name;
  float rx, ry, lx, ly;
  Vec3 frontGoal, backGoal;  // where the board targets head, worked out by hand
};

// The left stick drives the front foot and the right stick the back one. In the full pop the front
// goal's z is 0.2 + 0.5 * 0.2 = 0.3 and the back one's -0.2 - 0.5 * 0.4 = -0.4.
TEST_F(FeetScene, OnTheBoardTargetsCreepOnePercentTowardsTheStickOffset) {
  const BoardCase cases[] = {
      {"centred", 0, 0, 0, 0, {0, 0.1f, 0.2f}, {0, 0.1f, -0.2f}},
      // ry -1 acts as -0.5, ly 1 as 0.5: both feet rise by 0.1.
      {"full pop", 0, -1, 0, 1, {0, 0.2f, 0.3f}, {0, 0.2f, -0.4f}},
      // ry 0.5 acts as 0.2, ly -0.5 as -0.2.
      {"other way", 0, 0.5f, 0, -0.5f, {0, 0.06f, 0.16f}, {0, 0.06f, -0.12f}},
      // Stick plus configured axis: the sideways values are not clamped.
      {"double sideways", 2, 0, -2, 0, {-0.2f, 0.1f, 0.2f}, {0.1f, 0.1f, -0.2f}},
  };
  for (const BoardCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both targets start off their rest places, so even the centred case has a way to go: the
    // front x creeps from 0.05 to 0.0495 in one call.
    const Vec3 frontStart = frontRest + Vec3{0.05f, 0, 0};
    const Vec3 backStart = backRest + Vec3{0, 0, 0.1f};
    front->transform().SetLocalPosition(frontStart);
    back->transform().SetLocalPosition(backStart);
    // Far enough away that a one percent creep could not pass for the snap back to rest checked
    // below.
    frontAir->transform().SetLocalPosition({9, 9, 9});
    backAir->transform().SetLocalPosition({-9, 9, 9});

    feet->FeetOffset(c.rx, c.ry, c.lx, c.ly, false);
    ExpectNear(front->transform().localPosition(), frontStart + (c.frontGoal - frontStart) * 0.01f, 1e-6f);
    ExpectNear(back->transform().localPosition(), backStart + (c.backGoal - backStart) * 0.01f, 1e-6f);
    EXPECT_EQ(frontAir->transform().localPosition(), frontAirRest) << "air targets snap back to rest";
    EXPECT_EQ(backAir->transform().localPosition(), backAirRest);
  }
}

// k is the share of the way to the goal covered in one call: 0.05 when the four stick values add
// up to exactly 0, otherwise 0.1.
struct AirCase {
  const char* name;
  float rx, ry, lx, ly;
  bool nollie;
  float k;
  Vec3 frontGoal, backGoal;
};

TEST_F(FeetScene, InTheAirTargetsLiftAndFollowTheSticks) {
  // The goals lie further out than on the board: sideways offsets count 1.5 times and fore-and-aft
  // ones 1.2 times. In the exact cancel the back foot's x is -0.1 + 0.5 * 0.05 * 1.5 = -0.0625 and
  // its z -0.25 - 0.5 * 0.4 * 1.2 = -0.49.
  const AirCase cases[] = {
      {"centred sticks settle slowly", 0, 0, 0, 0, false, 0.05f, {0.1f, 0.5f, 0.25f}, {-0.1f, 0.4f, -0.25f}},
      {"nollie lifts the back foot higher", 0, 0, 0, 0, true, 0.05f, {0.1f, 0.4f, 0.25f}, {-0.1f, 0.5f, -0.25f}},
      // Values that cancel exactly count as centred.
      {"exact cancel", 0.5f, -0.5f, 0, 0, false, 0.05f, {0.1f, 0.5f, 0.25f}, {-0.0625f, 0.45f, -0.49f}},
      // 0.3 - 0.1 - 0.2 is not exactly 0 in single precision.
      {"near cancel", 0.3f, -0.1f, -0.2f, 0, false, 0.1f, {0.07f, 0.5f, 0.25f}, {-0.0775f, 0.41f, -0.298f}},
      {"front stick up", 0, 0, 1, 1, false, 0.1f, {0.25f, 0.55f, 0.37f}, {-0.1f, 0.4f, -0.25f}},
  };
  for (const AirCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The weight decides which set FeetOffset moves: 0 means the feet are free and the air targets
    // follow the sticks.
    feet->FootWeight = 0;
    // Neither the rest place nor a goal, so a board target that crept or snapped back would be
    // noticed.
    front->transform().SetLocalPosition({1, 1, 1});
    frontAir->transform().SetLocalPosition(frontAirRest);
    backAir->transform().SetLocalPosition(backAirRest);

    feet->FeetOffset(c.rx, c.ry, c.lx, c.ly, c.nollie);
    ExpectNear(frontAir->transform().localPosition(), frontAirRest + (c.frontGoal - frontAirRest) * c.k, 1e-6f);
    ExpectNear(backAir->transform().localPosition(), backAirRest + (c.backGoal - backAirRest) * c.k, 1e-6f);
    EXPECT_EQ(front->transform().localPosition(), (Vec3{1, 1, 1})) << "board targets stay frozen";
    EXPECT_EQ(back->transform().localPosition(), backRest);
  }
}

TEST_F(FeetScene, ActiveTargetsAreTheAirOnesWhileTheFeetAreFree) {
  // InAir and OnGround switch the set that the getters and setters work on; a write must reach
  // that set alone and leave the other at rest.
  feet->InAir();
  EXPECT_EQ(feet->GetFrontFootPos(), frontAirRest);
  EXPECT_EQ(feet->GetBackFootPos(), backAirRest);
  feet->SetFrontFootPos({1, 2, 3});
  EXPECT_EQ(frontAir->transform().localPosition(), (Vec3{1, 2, 3}));
  EXPECT_EQ(front->transform().localPosition(), frontRest);

  feet->OnGround();
  EXPECT_EQ(feet->GetFrontFootPos(), frontRest);
  feet->SetBackFootPos({4, 5, 6});
  EXPECT_EQ(back->transform().localPosition(), (Vec3{4, 5, 6}));
  EXPECT_EQ(backAir->transform().localPosition(), backAirRest);
}

TEST_F(FeetScene, FootGoalPassPinsTheFeetToTheBoardTargetsWithTheWeight) {
  for (float weight : {1.0f, 0.0f}) {
    SCOPED_TRACE(weight);
    feet->FootWeight = weight;
    engine.RunFrame(1 / 60.f);
    // The left foot belongs to the front target and the right foot to the back one. The goals are
    // compared with world positions and rotations, not with the local places the other tests use.
    for (AvatarIKGoal goal : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
      EXPECT_EQ(anim->GetIKPositionWeight(goal), weight);
      EXPECT_EQ(anim->GetIKRotationWeight(goal), weight);
    }
    // Even with no weight the goals name the board targets, never the air ones.
    ExpectNear(anim->GetIKPosition(AvatarIKGoal::LeftFoot), front->transform().position(), 1e-6f);
    ExpectNear(anim->GetIKPosition(AvatarIKGoal::RightFoot), back->transform().position(), 1e-6f);
    EXPECT_LT(Quat::Angle(anim->GetIKRotation(AvatarIKGoal::LeftFoot), front->transform().rotation()), 1e-3f);
    EXPECT_LT(Quat::Angle(anim->GetIKRotation(AvatarIKGoal::RightFoot), back->transform().rotation()), 1e-3f);
  }
}

}  // namespace
