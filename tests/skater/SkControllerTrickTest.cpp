// Trick recognition: the two pop gestures, both decision tables with their bounds, the pop
// animation rule, points, replay samples and the stance-order latch.
#include <vector>

#include "SkControllerTestRig.h"
#include "skater/Truck.h"

namespace {

struct TrickCase {
  bool nollie;
  float a, b;         // the popping stick's sideways sweep (a <= 0 <= b)
  float f;            // the flicking stick's sideways value at the release
  const char* trick;  // null: a pop without a trick
  int points;
  const char* popAnim;
};

std::ostream& operator<<(std::ostream& os, const TrickCase& c) {
  return os << (c.nollie ? "nollie" : "regular") << " a=" << c.a << " b=" << c.b << " f=" << c.f << " -> "
            << (c.trick ? c.trick : "no trick");
}

// Every row and column of both tables, the flick bounds and the row bounds.
const TrickCase kCases[] = {
    // Regular table, row 1.
    {false, 0, 0, 0, "Ollie", 1, "PopOllie"},
    {false, 0, 0, -0.5f, "Kickflip", 10, "PopFlip"},
    {false, 0, 0, 0.5f, "Heelflip", 10, "PopHeel"},
    {false, 0, 0, -0.3f, "Ollie", 1, "PopOllie"},  // the flick must go beyond 0.3
    {false, 0, 0, 0.3f, "Ollie", 1, "PopOllie"},
    {false, -0.39f, 0.39f, 0, "Ollie", 1, "PopOllie"},
    // Row 2.
    {false, -0.5f, 0, -0.5f, "VarialFlip", 15, "PopFlip"},
    {false, -0.5f, 0, 0.5f, "InwardHeel", 20, "PopHeel"},
    {false, -0.5f, 0.35f, 0, "BSShov", 10, "PopOllie"},
    // Row 3.
    {false, 0, 0.5f, -0.5f, "Hardflip", 20, "PopFlip"},
    {false, 0, 0.5f, 0.5f, "VarialHeel", 20, "PopHeel"},
    {false, 0, 0.5f, 0, "FSShov", 15, "PopOllie"},
    {false, 0, 0.4f, 0, "FSShov", 15, "PopOllie"},       // b exactly 0.4 leaves row 1
    {false, -0.4f, 0.35f, 0, "FSShov", 15, "PopOllie"},  // a exactly -0.4 is neither row 1 nor 2
    // Row 4: a exactly -0.4 with no sweep to the right beyond 0.3.
    {false, -0.4f, 0, 0, nullptr, 0, ""},
    {false, -0.4f, 0.3f, -0.5f, nullptr, 0, ""},
    // Row 5 (wins over row 6 when both sides go beyond 0.9).
    {false, -0.95f, 0, -0.5f, "TreFlip", 25, "PopFlip"},
    {false, -0.95f, 0, 0.5f, "InwardHeel", 20, "PopHeel"},
    {false, -0.95f, 0, 0, "360BSShove", 20, "PopOllie"},
    {false, -0.95f, 0.95f, 0, "360BSShove", 20, "PopOllie"},
    // Row 6.
    {false, 0, 0.95f, -0.5f, "Hardflip", 20, "PopFlip"},
    {false, 0, 0.95f, 0.5f, "LaserFlip", 30, "PopHeel"},
    {false, 0, 0.95f, 0, "360FSShove", 25, "PopOllie"},
    // Row 7: a sweep exactly at 0.9 that goes no further.
    {false, -0.9f, 0, 0, nullptr, 0, ""},
    {false, 0, 0.9f, 0.5f, nullptr, 0, ""},

    // Nollie table.
    {true, 0, 0, 0, "Nollie", 2, "PopOllie"},
    {true, 0, 0, -0.5f, "NollieKickflip", 20, "PopFlip"},
    {true, 0, 0, 0.5f, "NollieHeel", 20, "PopHeel"},
    {true, -0.5f, 0, -0.5f, "NollieVarialFlip", 20, "PopFlip"},
    {true, -0.5f, 0, 0.5f, "NollieInwardHeel", 30, "PopHeel"},
    {true, -0.5f, 0, 0, "NollieBSShov", 8, "PopOllie"},
    {true, 0, 0.5f, -0.5f, "NollieHardflip", 25, "PopFlip"},
    {true, 0, 0.5f, 0.5f, "NollieVarialHeel", 18, "PopHeel"},
    {true, 0, 0.5f, 0, "NollieFSShov", 10, "PopOllie"},
    {true, -0.4f, 0, 0, nullptr, 0, ""},
    {true, -0.95f, 0, -0.5f, "NollieTreFlip", 35, "PopFlip"},
    {true, -0.95f, 0, 0.5f, "NollieInwardHeel", 30, "PopHeel"},
    {true, -0.95f, 0, 0, "Nollie360BSShove", 24, "PopOllie"},
    {true, -0.95f, 0.95f, 0.5f, "NollieInwardHeel", 30, "PopHeel"},
    {true, 0, 0.95f, -0.5f, "NollieHardflip", 25, "PopFlip"},
    {true, 0, 0.95f, 0.5f, "NollieLaserFlip", 28, "PopHeel"},
    {true, 0, 0.95f, 0, "Nollie360FSShove", 20, "PopOllie"},
    {true, 0, 0.9f, 0, nullptr, 0, ""},
};

struct TrickTable : SkaterRig, testing::WithParamInterface<TrickCase> {};

}  // namespace

// The popping stick goes past the threshold, sweeps to a and b, and comes back to the centre
// while the flicking stick sits at f.
TEST_P(TrickTable, ReleasePicksTrickFromSweepAndFlick) {
  const TrickCase& c = GetParam();
  std::vector<std::pair<std::string, int>> fired;
  sk->onTrick.AddListener([&](const std::string& n, int p) { fired.emplace_back(n, p); });
  sk->IsGrounded = true;
  At(10);
  const int framesBefore = replay->frameCount();
  const float pop = c.nollie ? 0.8f : -0.8f;  // the nollie pushes the left stick up, the regular pulls the right down
  auto frame = [&](float popX, float popY, float flickX) {
    if (c.nollie)
      Sticks(popX, popY, flickX, 0);
    else
      Sticks(flickX, 0, popX, popY);
  };
  frame(0, pop, 0);
  if (c.a != 0) frame(c.a, pop, 0);
  if (c.b != 0) frame(c.b, pop, 0);
  EXPECT_TRUE(sk->IsGrounded) << "no pop before the release";
  frame(0, 0, c.f);

  EXPECT_FALSE(sk->IsGrounded) << "every release pops";
  EXPECT_FLOAT_EQ(sk->lastPopTime, 10);
  EXPECT_TRUE(AllExtremesZero());
  EXPECT_EQ(sk->NollieFirst, c.nollie);
  EXPECT_EQ(sk->RegularFirst, !c.nollie);
  EXPECT_EQ(anim->GetBool("Switch"), c.nollie);
  EXPECT_EQ(PopTrigger(), c.popAnim);
  if (c.trick) {
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].first, c.trick);
    EXPECT_EQ(fired[0].second, c.points);
    EXPECT_EQ(arcade->points, c.points);
    ASSERT_EQ(replay->frameCount(), framesBefore + 1);
    EXPECT_EQ(replay->triggers.back(), c.trick);
  } else {
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(arcade->points, 0);
    EXPECT_EQ(replay->frameCount(), framesBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(BothTables, TrickTable, testing::ValuesIn(kCases));

TEST(SkControllerPopAnimation, FollowsTheNameRule) {
  // Every name of the tables falls into one of the three pop animations; case does not matter.
  EXPECT_STREQ(SkController::PopAnimation("NollieLaserFlip"), "PopHeel");
  EXPECT_STREQ(SkController::PopAnimation("VarialHeel"), "PopHeel");
  EXPECT_STREQ(SkController::PopAnimation("TreFlip"), "PopFlip");
  EXPECT_STREQ(SkController::PopAnimation("Nollie360FSShove"), "PopOllie");
  EXPECT_STREQ(SkController::PopAnimation("KICKFLIP"), "PopFlip");
}

TEST_F(SkaterRig, CentreWindowIsOpenAtItsBounds) {
  sk->IsGrounded = true;
  At(10);
  Sticks(0, 0, 0, -0.8f);
  Sticks(0, 0, 0, -0.2f);  // exactly at the window's edge: still under way
  Sticks(0, 0, 0, 0.2f);
  EXPECT_TRUE(sk->IsGrounded);
  EXPECT_EQ(arcade->points, 0);
  EXPECT_TRUE(sk->RegularFirst);
  EXPECT_FLOAT_EQ(sk->R_minYAxis, -0.8f);
  Sticks(0, 0, 0, 0.19f);
  EXPECT_FALSE(sk->IsGrounded);
  EXPECT_EQ(arcade->points, 1);
}

TEST_F(SkaterRig, RegularLatchIgnoresNollieUntilLanding) {
  sk->IsGrounded = true;
  At(10);
  Sticks(0, 0, 0, -0.8f);
  Sticks(0, 0.9f, 0, -0.8f);  // the left stick pushed up as well
  Sticks(0, 0.9f, 0, -0.8f);
  EXPECT_TRUE(sk->RegularFirst);
  EXPECT_FALSE(sk->NollieFirst);
  EXPECT_FALSE(anim->GetBool("Switch"));
  Sticks(0, 0.9f, 0, 0);         // only the right stick comes back
  EXPECT_EQ(arcade->points, 1);  // an ollie, not a nollie
  // After the release the flag stays latched; the nollie cannot fire on the next ground contact.
  sk->IsGrounded = true;
  At(11);
  Sticks(0, 0.9f, 0, 0);
  Sticks(0, 0, 0, 0);
  EXPECT_EQ(arcade->points, 1);
  EXPECT_TRUE(sk->IsGrounded);
}

TEST_F(SkaterRig, NollieLatchIgnoresTheRegularGestureUntilItPops) {
  sk->IsGrounded = true;
  At(10);
  Sticks(0, 0.8f, 0, 0);
  Sticks(0, 0.8f, 0, -0.9f);  // the right stick pulled down as well
  Sticks(0, 0.8f, 0, -0.9f);
  EXPECT_TRUE(sk->NollieFirst);
  EXPECT_FALSE(sk->RegularFirst);
  EXPECT_TRUE(anim->GetBool("Switch"));
  Sticks(0, 0.8f, 0, 0);  // only the right stick comes back: no ollie
  EXPECT_EQ(arcade->points, 0);
  EXPECT_TRUE(sk->IsGrounded);
  Sticks(0, 0, 0, 0);
  EXPECT_EQ(arcade->points, 2);  // the nollie, 2 points
  EXPECT_FALSE(sk->IsGrounded);
  EXPECT_TRUE(anim->GetBool("Switch"));
}

TEST_F(SkaterRig, AirKeepsExtremesAndRecognisesNothing) {
  sk->IsGrounded = true;
  At(10);
  Sticks(0, 0, -0.3f, -0.8f);
  sk->IsGrounded = false;
  Sticks(0.7f, 0.9f, 0.6f, 0);
  EXPECT_FLOAT_EQ(sk->R_minYAxis, -0.8f);
  EXPECT_FLOAT_EQ(sk->R_minXAxis, -0.3f);
  EXPECT_EQ(sk->L_maxYAxis, 0);
  EXPECT_EQ(arcade->points, 0);
  EXPECT_FLOAT_EQ(sk->lastPopTime, 0);
  // The feet and the crouch flag still follow the sticks in the air.
  EXPECT_FLOAT_EQ(sk->L_curYAxis, 0.9f);
  EXPECT_FALSE(anim->GetBool("Crouch"));
}

TEST_F(SkaterRig, StickAndConfiguredAxisAddUnclamped) {
  sk->IsGrounded = true;
  engine.input().SetAxis("test", "L_Ver", 1);
  Sticks(0, 1, 0, 0);
  EXPECT_FLOAT_EQ(sk->L_curYAxis, 2);
  EXPECT_FLOAT_EQ(sk->L_maxYAxis, 2);
  EXPECT_TRUE(anim->GetBool("Crouch"));
  engine.input().SetAxis("test", "L_Ver", 0);
  Sticks(0, 0, 0, -0.05f);
  EXPECT_FALSE(anim->GetBool("Crouch"));  // -0.05 is inside the crouch dead band
}

TEST_F(SkaterRig, GrindingSidewaysFlickPopsWithSweepSoFar) {
  struct Case {
    float x;
    int points;
  };
  double clock = 10;
  for (Case c : {Case{0.5f, 15}, Case{0.35f, 1}}) {
    SCOPED_TRACE(c.x);
    clock += 1;  // clear of the pop lock-out
    arcade->points = 0;
    sk->RegularFirst = sk->NollieFirst = false;
    sk->ClearAxis();
    sk->IsGrinding = true;
    sk->IsGrounded = false;
    At(clock);
    Sticks(0, 0, c.x, 0);  // tracked this frame
    EXPECT_EQ(arcade->points, 0);
    Sticks(0, 0, c.x, 0);  // the next frame sees the sweep and the centred stick
    EXPECT_EQ(arcade->points, c.points);
    EXPECT_TRUE(AllExtremesZero());
  }
}

TEST_F(SkaterRig, GrindingFarStickClearsGestureEveryFrame) {
  sk->IsGrinding = true;
  At(10);
  Sticks(0, 0, 0.2f, -0.99f);
  Sticks(0, 0, 0.2f, -1);
  // Each frame at the far end starts from cleared extremes, so only this frame's value is tracked.
  EXPECT_FLOAT_EQ(sk->R_minYAxis, -1);
  EXPECT_FLOAT_EQ(sk->R_maxXAxis, 0.2f);
  Sticks(0, 0, 0, -0.5f);  // left the band: the gesture is under way but not released
  EXPECT_EQ(arcade->points, 0);
  Sticks(0, 0, 0, 0);
  EXPECT_EQ(arcade->points, 1);
}

TEST_F(SkaterRig, TrickReachesBoardAndSampleShowsItsPose) {
  sk->IsGrounded = true;
  At(10);
  Sticks(0, 0, 0, -0.8f);
  Sticks(-0.5f, 0, 0, 0);
  EXPECT_TRUE(board->Trick);
  EXPECT_TRUE(boardAnim->IsTriggerSet("Kickflip"));
  EXPECT_EQ(feet->FootWeight, 0);
  // The trick frame is taken after the board took the trick: identity pose, feet free.
  ASSERT_GT(replay->frameCount(), 0);
  EXPECT_EQ(replay->triggers.back(), "Kickflip");
  EXPECT_EQ(replay->boardrotation.back(), engine::Quat::Identity());
  EXPECT_EQ(replay->footik.back(), 0);
  EXPECT_EQ(replay->frontfootpos.back(), feet->FrontFootAir->transform().localPosition());
}

TEST_F(SkaterRig, TrickDuringRunningBoardTrickStillCountsAndSamples) {
  sk->IsGrounded = true;
  At(10);
  sk->PerformTrick("Kickflip");
  anim->ResetTrigger("PopFlip");
  const int frames = replay->frameCount();
  At(10.1);
  Sticks(0, 0, 0, -0.8f);
  Sticks(0.5f, 0, 0, 0);
  EXPECT_FALSE(boardAnim->IsTriggerSet("Heelflip")) << "the board keeps its running trick";
  EXPECT_EQ(arcade->points, 10);
  EXPECT_EQ(PopTrigger(), "PopHeel");
  EXPECT_EQ(replay->frameCount(), frames + 1);
  EXPECT_EQ(replay->triggers.back(), "Heelflip");
}

TEST_F(SkaterRig, SampleFillsEachChannelFromItsOwnSource) {
  At(10);
  Truck* trucks[2];
  for (int i = 0; i < 2; ++i) {
    engine::GameObject* t = scene->CreateObject(i == 0 ? "FrontTruck" : "BackTruck", skater);
    t->transform().SetLocalRotation(engine::Quat::Euler(i == 0 ? -80.0f : -100.0f, 0, 0));
    trucks[i] = t->AddComponent<Truck>();
  }
  sk->FrontTruck.Reset(trucks[0]);
  sk->BackTruck.Reset(trucks[1]);
  skater->transform().SetPositionAndRotation({1, 2, 3}, engine::Quat::Euler(0, 30, 0));
  board->transform().SetLocalRotation(engine::Quat::Euler(5, 10, 0));
  feet->FrontFoot->transform().SetLocalPosition({0.01f, 0.1f, 0.2f});
  feet->BackFoot->transform().SetLocalPosition({-0.02f, 0.1f, -0.2f});

  // Each row sets the flags, takes a sample and reads it back.
  struct Row {
    bool grounded, grinding, switchStance, crouch;
  };
  for (Row r : {Row{true, false, true, false}, Row{false, true, false, true}}) {
    sk->IsGrounded = r.grounded;
    sk->IsGrinding = r.grinding;
    anim->SetBool("Switch", r.switchStance);
    anim->SetBool("Crouch", r.crouch);
    const int before = replay->frameCount();
    sk->SaveReplayValue("none");
    ASSERT_EQ(replay->frameCount(), before + 1);
    EXPECT_EQ(replay->isgrounded.back(), r.grounded);
    EXPECT_EQ(replay->isgrinding.back(), r.grinding);
    EXPECT_EQ(replay->switchStance.back(), r.switchStance);
    EXPECT_EQ(replay->crouch.back(), r.crouch);
  }
  EXPECT_EQ(replay->positions.back(), engine::Vec3(1, 2, 3));
  EXPECT_LT(engine::Quat::Angle(replay->rotations.back(), engine::Quat::Euler(0, 30, 0)), 0.01f);
  EXPECT_LT(engine::Quat::Angle(replay->boardrotation.back(), engine::Quat::Euler(5, 10, 0)), 0.01f);
  EXPECT_LT(engine::Quat::Angle(replay->ftruckrotation.back(), engine::Quat::Euler(-80, 0, 0)), 0.01f);
  EXPECT_LT(engine::Quat::Angle(replay->btruckrotation.back(), engine::Quat::Euler(-100, 0, 0)), 0.01f);
  EXPECT_EQ(replay->frontfootpos.back(), engine::Vec3(0.01f, 0.1f, 0.2f));
  EXPECT_EQ(replay->backfootpos.back(), engine::Vec3(-0.02f, 0.1f, -0.2f));
  EXPECT_EQ(replay->footik.back(), 1);
  EXPECT_FLOAT_EQ(replay->timeStamps.back(), 10);

  // An inactive skater takes no samples.
  const int frames = replay->frameCount();
  skater->SetActive(false);
  sk->SaveReplayValue("Ollie");
  EXPECT_EQ(replay->frameCount(), frames);
}
