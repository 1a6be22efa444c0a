// The board's trick controller: a state and a trigger for every trick the skater can perform,
// clips that turn the board the way the name says, and the way back to "zero".
#include <gtest/gtest.h>

#include <set>

#include "content/BoardTricks.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/animation/Animator.h"
#include "skater/SkController.h"

using namespace engine;

namespace {

// Every name the skater's trick recognition can hand to the board, over a grid of sweeps and
// flicks that covers every row and column of both tables.
std::set<std::string> NamesTheSkaterPerforms() {
  std::set<std::string> names;
  const float values[] = {-1.0f, -0.95f, -0.9f, -0.6f, -0.4f, -0.35f, 0, 0.35f, 0.6f, 0.9f, 0.95f, 1.0f};
  for (bool nollie : {false, true})
    for (float a : values)
      for (float b : values)
        for (float f : values) {
          if (a > 0 || b < 0) continue;  // extremes start from 0
          SkController::TrickChoice t = SkController::ChooseTrick(nollie, a, b, f);
          if (t.name) names.insert(t.name);
        }
  return names;
}

TEST(BoardTricks, HasAStateAndTriggerForEveryTrickTheSkaterPerforms) {
  std::set<std::string> performed = NamesTheSkaterPerforms();
  EXPECT_EQ(performed.size(), 26u);
  EXPECT_EQ(std::set<std::string>(BoardTricks::TrickNames().begin(), BoardTricks::TrickNames().end()), performed);
  auto c = BoardTricks::MakeController(0.5f);
  ASSERT_NE(c->FindState("zero"), nullptr);
  EXPECT_EQ(c->FindState("zero")->clip, nullptr);  // the rest state leaves the board to Skateboard
  for (const std::string& name : performed) {
    SCOPED_TRACE(name);
    const AnimatorParameter* p = c->FindParameter(name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, ParameterKind::Trigger);
    const AnimatorState* s = c->FindState(name);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->clip, nullptr);
    EXPECT_LE(s->clip->length(), 0.5f);  // within the board's trick time
  }
}

// The board's pose halfway through a trick's clip.
Quat Halfway(const std::string& name) {
  auto clip = BoardTricks::MakeClip(name, 0.4f);
  return *clip->SampleRotation(clip->tracks[0], 0.2f);
}

TEST(BoardTricks, ClipsTurnTheBoardAsTheirNamesSay) {
  const Vec3 up = Vec3::Up(), along = Vec3::Forward();
  // Flips roll about the long axis: the nose stays on its line, the deck turns over.
  for (const char* flip : {"Kickflip", "Heelflip", "NollieKickflip", "NollieHeel"}) {
    Quat q = Halfway(flip);
    EXPECT_GT(Vec3::Dot(q * along, along), 0.99f) << flip;
    EXPECT_LT(Vec3::Dot(q * up, up), 0.0f) << flip;
  }
  // Shove-its turn about the vertical: the deck stays up, the nose swings round.
  for (const char* shove : {"BSShov", "FSShov", "NollieBSShov", "NollieFSShov"}) {
    Quat q = Halfway(shove);
    EXPECT_GT(Vec3::Dot(q * up, up), 0.99f) << shove;
    EXPECT_LT(Vec3::Dot(q * along, along), 0.0f) << shove;
  }
  // Kickflips and heelflips roll opposite ways; a nollie trick mirrors its regular one.
  EXPECT_LT(Vec3::Dot(Halfway("Kickflip") * Vec3::Right(), Halfway("Heelflip") * Vec3::Right()), 0.0f);
  Vec3 bs = Halfway("BSShov") * along, nollieBs = Halfway("NollieBSShov") * along;
  EXPECT_NEAR(bs.x, -nollieBs.x, 1e-3f);
  // Varials and tre flips combine both turns.
  for (const char* both : {"VarialFlip", "Hardflip", "TreFlip", "LaserFlip", "NollieVarialHeel", "NollieInwardHeel"}) {
    BoardTricks::Motion m;
    ASSERT_TRUE(BoardTricks::MotionOf(both, m));
    EXPECT_NE(m.roll, 0) << both;
    EXPECT_NE(m.yaw, 0) << both;
  }
  BoardTricks::Motion tre, shove360;
  BoardTricks::MotionOf("TreFlip", tre);
  BoardTricks::MotionOf("360BSShove", shove360);
  EXPECT_EQ(std::abs(tre.yaw), 360);
  EXPECT_EQ(tre.yaw, shove360.yaw);
}

TEST(BoardTricks, EveryClipTurnsSmoothlyAndEndsLevelAlongTheBoardLine) {
  for (const std::string& name : BoardTricks::TrickNames()) {
    SCOPED_TRACE(name);
    auto clip = BoardTricks::MakeClip(name, 0.45f);
    const AnimationTrack& track = clip->tracks[0];
    Quat previous = *clip->SampleRotation(track, 0);
    // 1/240 s steps: a flip of 360 degrees over 0.45 s at twice its mean speed turns 13 degrees.
    for (float t = 1 / 240.0f; t <= clip->length() + 1e-4f; t += 1 / 240.0f) {
      Quat q = *clip->SampleRotation(track, t);
      ASSERT_LT(Quat::Angle(previous, q), 15.0f) << "jumps at " << t << " s";
      previous = q;
    }
    // The end: deck up, nose or tail ahead, so handing over to the rest pose shows no jump.
    EXPECT_GT(Vec3::Dot(previous * Vec3::Up(), Vec3::Up()), 0.999f);
    EXPECT_GT(std::abs(Vec3::Dot(previous * Vec3::Forward(), Vec3::Forward())), 0.999f);
  }
}

TEST(BoardTricks, ATriggerPlaysTheTrickAndReturnsToZeroAtRest) {
  Engine engine;
  Animator* anim = nullptr;
  GameObject* board = nullptr;
  engine.RegisterScene(1, "Board", [&](Scene& s) {
    board = s.CreateObject("Skateboard");
    anim = board->AddComponent<Animator>(BoardTricks::MakeController(0.5f));
  });
  ASSERT_TRUE(engine.LoadSceneNow(1));
  for (const std::string& name : {std::string("TreFlip"), std::string("Nollie360FSShove"), std::string("Ollie")}) {
    SCOPED_TRACE(name);
    anim->Evaluate(1 / 60.0f);
    EXPECT_EQ(anim->CurrentStateName(), "zero");
    anim->SetTrigger(name);
    anim->Evaluate(1 / 60.0f);
    EXPECT_EQ(anim->CurrentStateName(), name);
    for (int i = 0; i < 12; ++i) anim->Evaluate(1 / 60.0f);
    if (name != "Ollie") {
      EXPECT_GT(Quat::Angle(board->transform().localRotation(), Quat::Identity()), 5.0f);
    }
    for (int i = 0; i < 30; ++i) anim->Evaluate(1 / 60.0f);  // past 0.45 s
    EXPECT_EQ(anim->CurrentStateName(), "zero");
    EXPECT_LT(Quat::Angle(board->transform().localRotation(), Quat::Identity()), 0.01f);
    EXPECT_LT(board->transform().localPosition().Length(), 1e-5f);
  }
}

}  // namespace
