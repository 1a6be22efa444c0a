// Bails: a rider upside down, stuck off his wheels, lying on a surface far from upright to it or
// stopped on a slope falls off the board with a slam and comes back at the spawn point about a
// second later, without a button; the count goes up by one. Whoever stays in one place off a
// clean stance, whatever holds him, comes back after three seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SkControllerTestRig.h"
#include "engine/audio/AudioDevice.h"

using engine::Quat;
using engine::Vec3;

namespace {

constexpr float kFrame = 1.0f / 50;  // one physics step a frame

struct BailRig : SkaterRig {
  void SetUp() override {
    SkaterRig::SetUp();
    sk->BailEnabled = true;
    sk->MaxSpeed = 6.5f;
  }
  // Runs frames until the rider starts to bail (or the limit); returns the seconds it took.
  double UntilBail(double limit = 3) {
    const double start = engine.time().time;
    while (!sk->Bailing && engine.time().time - start < limit) engine.RunFrame(kFrame);
    return engine.time().time - start;
  }
};

struct BailCase {
  const char* name;
  Vec3 position;  // where the skater is put
  Vec3 euler;     // and how he is turned
  Vec3 velocity;
  double earliest, latest;  // seconds until the bail starts
};

class Bails : public BailRig, public testing::WithParamInterface<BailCase> {};

TEST_P(Bails, RiderFallsOffAndComesBackAtTheSpawnPoint) {
  const BailCase& c = GetParam();
  for (int i = 0; i < 10; ++i) engine.RunFrame(kFrame);  // standing on the floor
  ASSERT_TRUE(sk->IsGrounded);
  ASSERT_FALSE(sk->Bailing);
  engine::GameObject* character = board->Character.Get();
  const Quat restRotation = character->transform().localRotation();
  // Held where he is put, as if caught on something.
  body->useGravity = false;
  skater->transform().SetPositionAndRotation(c.position, Quat::Euler(c.euler));
  body->SetVelocity(c.velocity);

  const double delay = UntilBail();
  const double bailStarted = engine.time().time;
  ASSERT_TRUE(sk->Bailing) << "no bail";
  EXPECT_GE(delay, c.earliest);
  EXPECT_LE(delay, c.latest);
  EXPECT_EQ(feet->FootWeight, 0) << "the feet leave the board";

  // A short visible fall: the rider topples over within half a second.
  for (int i = 0; i < 25; ++i) engine.RunFrame(kFrame);
  ASSERT_TRUE(sk->Bailing);
  EXPECT_GT(Quat::Angle(character->transform().localRotation(), restRotation), 60);
  EXPECT_EQ(sk->bails, 0);

  // About a second after the fall he stands at the spawn point again, at rest.
  const double start = engine.time().time;
  while (sk->Bailing && engine.time().time - start < 2) engine.RunFrame(kFrame);
  EXPECT_FALSE(sk->Bailing);
  EXPECT_NEAR(engine.time().time - bailStarted, 1.0, 2 * kFrame) << "the fall lasts a second";
  EXPECT_EQ(sk->bails, 1);
  EXPECT_LT(Vec3::Distance(skater->transform().position(), spawnPosition), 0.05f);
  EXPECT_LT(body->velocity().Length(), 0.3f);
  EXPECT_LT(Quat::Angle(character->transform().localRotation(), restRotation), 0.01f);
  EXPECT_EQ(feet->FootWeight, 1);
  // And rides on: no second bail.
  for (int i = 0; i < 100; ++i) engine.RunFrame(kFrame);
  EXPECT_EQ(sk->bails, 1);
}

INSTANTIATE_TEST_SUITE_P(Skater, Bails,
                         testing::Values(
                             // On his back: a quarter of a second upside down.
                             BailCase{"UpsideDown", {3, 0.4f, 3}, {0, 0, 180}, {}, 0.2, 0.5},
                             // On his side, the wheels touching nothing and hardly moving: stuck.
                             BailCase{"OnHisSide", {3, 0.2f, 3}, {0, 0, 90}, {}, 0.5, 1.0},
                             // Upright but hung up in the air, as if caught on a wall's top: stuck off his wheels.
                             BailCase{"StuckInTheAir", {3, 2, 3}, {}, {}, 0.5, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bank in the rig's level: a slab turned about x so that it rises towards +z, its top surface
// through the point (20, 0.5, 20).
struct Bank {
  float degrees;
  Vec3 Normal() const { return Quat::Euler(-degrees, 0, 0) * Vec3::Up(); }
  Vec3 UpSlope() const { return Quat::Euler(-degrees, 0, 0) * Vec3::Forward(); }
};

struct SlopeCase {
  const char* name;
  float bank;          // degrees
  float tiltAgainst;   // the rider's lean off the bank's normal, degrees about the slope's direction
  float speed;         // m/s up the slope, held
  float jitter;        // m/s up and down the slope, flipping every frame
  double bailBefore;   // a bail must start by then (s); 0: no bail in four seconds
  bool respawnAtOnce;  // the stranded rule: back at the spawn point without the second of falling
};

class SlopeBails : public BailRig, public testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeBails, OnTheWheelsButNotStandingCleanly) {
  const SlopeCase& c = GetParam();
  const Bank bank{c.bank};
  engine::GameObject* slab = scene->CreateObject("Bank");
  const Vec3 top{20, 0.5f, 20};
  slab->transform().SetPositionAndRotation(top - bank.Normal() * 0.5f, Quat::Euler(-c.bank, 0, 0));
  slab->AddComponent<engine::BoxCollider>(Vec3{30, 1, 30})->material.friction = 0;
  for (int i = 0; i < 10; ++i) engine.RunFrame(kFrame);
  ASSERT_TRUE(sk->IsGrounded);
  body->useGravity = false;  // held where he is put, as if leaning on something
  const Quat onBank = Quat::Euler(-c.bank, 0, 0);
  const Quat lean = Quat::AngleAxis(c.tiltAgainst, bank.UpSlope());
  // Clear of the bank: the board's edge (0.15 m out from the middle) just off its surface.
  const float lift = 0.005f + 0.15f * std::sin(std::fabs(c.tiltAgainst) * engine::kDeg2Rad);
  skater->transform().SetPositionAndRotation(top + bank.Normal() * lift, lean * onBank);
  const double start = engine.time().time;
  bool bailed = false, backAtOnce = false;
  for (int frame = 0; engine.time().time - start < 4; ++frame) {
    body->SetVelocity(bank.UpSlope() * (c.speed + (frame % 2 ? c.jitter : -c.jitter)));
    engine.RunFrame(kFrame);
    if (sk->Bailing || sk->bails > 0) {
      bailed = true;
      backAtOnce = !sk->Bailing;
      break;
    }
  }
  const double took = engine.time().time - start;
  if (c.bailBefore == 0) {
    EXPECT_FALSE(bailed) << "bailed after " << took << " s";
    return;
  }
  ASSERT_TRUE(bailed) << "no bail in four seconds";
  EXPECT_GT(took, c.bailBefore - 0.5) << "too soon";
  EXPECT_LE(took, c.bailBefore);
  EXPECT_EQ(backAtOnce, c.respawnAtOnce);
  if (c.respawnAtOnce) {
    EXPECT_LT(Vec3::Distance(skater->transform().position(), spawnPosition), 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(Skater, SlopeBails,
                         testing::Values(
                             // Stopped half-way up a bank, leaning back against it: a second.
                             SlopeCase{"StoppedOnABank", 16, 0, 0, 0, 1.3, false},
                             // Rolling up the bank is riding.
                             SlopeCase{"RollingUpABank", 16, 0, 1, 0, 0, false},
                             // Stopped on ground nearly level is standing.
                             SlopeCase{"StoppedOnNearlyLevelGround", 4, 0, 0, 0, 0, false},
                             // On his side against a steep wall, sliding up it: a second.
                             SlopeCase{"LyingOnASteepWall", 70, -70, 1, 0, 1.3, false},
                             // Shaking in one place on a bank, too fast to count as stopped, tilted too far to stand:
                             // no other rule names it, and after three seconds he is back at the spawn point.
                             SlopeCase{"JitteringInOnePlace", 16, 40, 0, 0.6f, 3.3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A jump or a ride up a wall is not a bail: a second and a half off the wheels while moving.
TEST_F(BailRig, LongAirWhileMovingIsNoBail) {
  engine.RunFrame(kFrame);
  body->useGravity = false;  // a long, slow arc
  body->SetVelocity({0, 0.5f, 3});
  for (int i = 0; i < 75; ++i) {
    engine.RunFrame(kFrame);
    ASSERT_FALSE(sk->Bailing) << "frame " << i;
  }
}

}  // namespace
