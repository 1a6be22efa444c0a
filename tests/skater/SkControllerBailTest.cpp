// Bails: a rider upside down, or stuck off his wheels, falls off the board with a slam and comes
// back at the spawn point about a second later, without a button; the count goes up by one.
#include <gtest/gtest.h>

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
  Vec3 position;     // where the skater is put
  Vec3 euler;        // and how he is turned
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
  EXPECT_EQ(sk->bails, 1);
  EXPECT_LT(Vec3::Distance(skater->transform().position(), spawnPosition), 0.05f);
  EXPECT_LT(body->velocity().Length(), 0.3f);
  EXPECT_LT(Quat::Angle(character->transform().localRotation(), restRotation), 0.01f);
  EXPECT_EQ(feet->FootWeight, 1);
  // And rides on: no second bail.
  for (int i = 0; i < 100; ++i) engine.RunFrame(kFrame);
  EXPECT_EQ(sk->bails, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Skater, Bails,
    testing::Values(
        // On his back: a quarter of a second upside down.
        BailCase{"UpsideDown", {3, 0.4f, 3}, {0, 0, 180}, {}, 0.2, 0.5},
        // On his side, the wheels touching nothing and hardly moving: stuck.
        BailCase{"OnHisSide", {3, 0.2f, 3}, {0, 0, 90}, {}, 0.5, 1.0},
        // Upright but hung up in the air, as if caught on a wall's top: stuck off his wheels.
        BailCase{"StuckInTheAir", {3, 2, 3}, {}, {}, 0.5, 1.0}),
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
