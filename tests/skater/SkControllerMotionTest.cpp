// The skater's physics tick, the body operations, the frame tick's cadence and camera rig,
// the spawn point and the grind hand-over.
#include <cmath>
#include <set>

#include "SkControllerTestRig.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/physics/PhysicsWorld.h"
#include "grind/Spline.h"

using engine::Quat;
using engine::Vec3;

namespace {

// Places the skater with its ground probe `probeHeight` above the floor, at rest.
void PlaceAbove(SkaterRig& rig, float probeHeight) {
  rig.skater->transform().SetPosition({0, probeHeight - 0.1f, 0});
  rig.body->SetVelocity(Vec3::Zero());
}

float Yaw(const engine::GameObject* o) { return o->transform().eulerAngles().y; }

// A silent device that notes the one-shots it is asked to play.
class OneShotRecorder : public engine::SilentAudioDevice {
 public:
  explicit OneShotRecorder(std::vector<std::string>& played) : played_(played) {}
  void PlayOneShot(engine::AudioSource&, engine::AudioClipPtr clip, float) override {
    played_.push_back(clip ? clip->name : "");
  }

 private:
  std::vector<std::string>& played_;
};

}  // namespace

TEST_F(SkaterRig, GroundProbeDistanceDecidesGrounding) {
  At(10);
  PlaceAbove(*this, 0.2f);  // the probe exactly 0.2 above the floor still grounds
  sk->FixedUpdate();
  EXPECT_TRUE(sk->IsGrounded);
  PlaceAbove(*this, 0.21f);
  sk->FixedUpdate();
  EXPECT_FALSE(sk->IsGrounded);
  // A probe that misses (ground more than 100 below) keeps the previous state.
  sk->IsGrounded = true;
  PlaceAbove(*this, 150);
  sk->FixedUpdate();
  EXPECT_TRUE(sk->IsGrounded);
  // On a rail the probe never grounds.
  PlaceAbove(*this, 0.05f);
  sk->IsGrinding = true;
  sk->FixedUpdate();
  EXPECT_FALSE(sk->IsGrounded);
}

TEST_F(SkaterRig, PopWindowThenLandingClearsGestureState) {
  PlaceAbove(*this, 0.05f);
  sk->IsGrounded = false;
  sk->lastPopTime = 10;
  sk->RegularFirst = true;
  sk->R_minYAxis = -0.8f;
  sk->L_maxXAxis = 0.4f;
  body->SetConstraints(engine::kFreezeRotation);

  At(10.09);
  sk->FixedUpdate();
  EXPECT_FALSE(sk->IsGrounded) << "inside 0.1 s of a pop the skater is airborne";
  EXPECT_TRUE(sk->RegularFirst);

  std::vector<std::string> oneShots;
  engine.SetAudioDevice(std::make_unique<OneShotRecorder>(oneShots));
  At(10.1);
  sk->FixedUpdate();
  EXPECT_TRUE(sk->IsGrounded);
  // The landing plays one clip of the landing pool.
  ASSERT_EQ(oneShots.size(), 1u);
  EXPECT_EQ(oneShots[0].rfind("land", 0), 0u) << oneShots[0];
  EXPECT_FALSE(sk->RegularFirst);
  EXPECT_FALSE(sk->NollieFirst);
  EXPECT_TRUE(AllExtremesZero());
  EXPECT_EQ(body->constraints(), engine::kConstraintsNone);
  EXPECT_TRUE(anim->GetBool("IsGrounded"));
  // The landing starts a rolling clip.
  ASSERT_TRUE(audio->clip());
  EXPECT_EQ(audio->clip()->name.rfind("rolling", 0), 0u);
  EXPECT_TRUE(audio->isPlaying());

  // Already grounded: no second landing clears the state again.
  sk->RegularFirst = true;
  At(10.12);
  sk->FixedUpdate();
  EXPECT_TRUE(sk->RegularFirst);
  EXPECT_EQ(oneShots.size(), 1u);
}

TEST_F(SkaterRig, SwitchFollowsFakieOnTheGroundOnly) {
  At(10);
  PlaceAbove(*this, 0.1f);
  for (bool fakie : {true, false, true}) {
    sk->Fakie = fakie;
    body->SetVelocity({0, 0, fakie ? -2.0f : 2.0f});  // rolling the way the stance says
    sk->FixedUpdate();
    ASSERT_TRUE(sk->IsGrounded);
    EXPECT_EQ(anim->GetBool("Switch"), fakie);
  }
  PlaceAbove(*this, 50);
  sk->IsGrounded = false;
  sk->Fakie = false;
  body->SetVelocity({0, 0, 2});
  sk->FixedUpdate();
  EXPECT_TRUE(anim->GetBool("Switch")) << "in the air the stance shown stays";
}

TEST_F(SkaterRig, FakieTogglesOnReversalOnly) {
  At(10);
  PlaceAbove(*this, 50);  // in the air: the speed cap and drift removal stay out of the way
  sk->IsGrounded = false;
  sk->AngleDirChangeLimit = 30;
  auto moveAt = [&](float deg, float speed) {
    const float r = deg * engine::kDeg2Rad;
    body->SetVelocity({std::sin(r) * speed, 0, std::cos(r) * speed});
    sk->FixedUpdate();
  };
  moveAt(150, 2);
  EXPECT_FALSE(sk->Fakie) << "150 degrees is not beyond the limit";
  moveAt(160, 2);
  EXPECT_TRUE(sk->Fakie);
  moveAt(160, 2);
  EXPECT_TRUE(sk->Fakie) << "measured against the reversed direction it is only 20 degrees";
  moveAt(0, 2);
  EXPECT_FALSE(sk->Fakie) << "rolling forward again toggles back";
  // Too slow to tell a direction.
  sk->Fakie = false;
  body->SetVelocity({0, 0.5f, -0.09f});
  sk->FixedUpdate();
  EXPECT_FALSE(sk->Fakie);
  // Nearly stopped: riding fakie ends.
  sk->Fakie = true;
  body->SetVelocity({0, 0, -0.05f});
  sk->FixedUpdate();
  EXPECT_FALSE(sk->Fakie);
}

TEST_F(SkaterRig, AirLeanPitchesOnlyWithTheSticksCentred) {
  // A block under the nose only: the tail is 1.0 above the floor, the nose 0.2 above the block.
  engine::GameObject* block = scene->CreateObject("Block");
  block->transform().SetPosition({0, 0.4f, 0.5f});
  block->AddComponent<engine::BoxCollider>(Vec3{1, 0.8f, 0.4f});
  At(10);
  PlaceAbove(*this, 0.8f);
  sk->IsGrounded = false;
  auto pitchAfterStep = [&](float lx, float rx) {
    skater->transform().SetRotation(Quat::Identity());
    sk->L_curXAxis = lx;
    sk->R_curXAxis = rx;
    sk->FixedUpdate();
    return engine::mathf::DeltaAngle(0, skater->transform().eulerAngles().x);
  };
  EXPECT_NEAR(pitchAfterStep(0, 0), -sk->autoLean, 1e-3) << "tail farther from its ground: the nose rises";
  EXPECT_NEAR(pitchAfterStep(0.25f, -0.25f), -sk->autoLean, 1e-3) << "sticks that cancel exactly count as centred";
  EXPECT_NEAR(pitchAfterStep(0.1f, 0), 0, 1e-3) << "a stick off centre leaves the pitch alone";
  block->transform().SetPosition({0, 0.4f, -0.5f});  // now under the tail
  EXPECT_NEAR(pitchAfterStep(0, 0), sk->autoLean, 1e-3);
  // Ends whose grounds lie within 0.1 of each other count as level.
  for (auto [noseGround, leans] : {std::pair{0.12f, true}, {0.08f, false}}) {
    block->transform().SetPosition({0, noseGround - 0.4f, 0.5f});  // under the nose, its top that high
    EXPECT_NEAR(pitchAfterStep(0, 0), leans ? -sk->autoLean : 0, 1e-3) << "nose ground at " << noseGround;
  }
}

TEST_F(SkaterRig, GroundProbeLooksAlongTheSkatersDownAndTheLeanProbesStraightDown) {
  At(10);
  sk->IsGrounded = false;
  // Tipped on its side 5 m up with a wall 0.15 below its wheels: the wall is its ground.
  skater->transform().SetPositionAndRotation({0, 5, 0}, Quat::Euler(0, 0, 90));
  const Vec3 down = skater->transform().rotation() * Vec3{0, -1, 0};
  engine::GameObject* wall = scene->CreateObject("Wall");
  wall->transform().SetPosition(groundChecker->transform().position() + down * 1.15f);
  wall->AddComponent<engine::BoxCollider>(Vec3{2, 2, 2});
  sk->FixedUpdate();
  EXPECT_TRUE(sk->IsGrounded);
  scene->Destroy(wall);

  // Nose down by 60 degrees over the floor: straight down the tail's ground is 0.69 farther than
  // the nose's, so the nose lifts; along the skater's own down the tail's probe would miss.
  sk->IsGrounded = false;
  skater->transform().SetPositionAndRotation({0, 1, 0}, Quat::Euler(60, 0, 0));
  body->SetVelocity(Vec3::Zero());
  sk->FixedUpdate();
  ASSERT_FALSE(sk->IsGrounded);
  EXPECT_NEAR(skater->transform().eulerAngles().x, 60 - sk->autoLean, 1e-2);
}

TEST_F(SkaterRig, SpeedCapAndDriftRemovalOnlyOnTheGround) {
  At(10);
  sk->MaxSpeed = 10;
  PlaceAbove(*this, 0.1f);
  body->SetVelocity({3, 0, 12});
  sk->FixedUpdate();
  ASSERT_TRUE(sk->IsGrounded);
  Vec3 v = body->velocity();
  EXPECT_NEAR(v.x, 0, 1e-4);
  EXPECT_NEAR(v.z, 12 * 10 / std::sqrt(153.0f), 1e-3);  // scaled to 10 first, then the drift goes

  PlaceAbove(*this, 50);
  sk->IsGrounded = false;
  body->SetVelocity({3, 0, 12});
  sk->FixedUpdate();
  v = body->velocity();
  EXPECT_FLOAT_EQ(v.x, 3);
  EXPECT_FLOAT_EQ(v.z, 12);
}

TEST_F(SkaterRig, PushOnlyOnTheGroundAndBackwardsWhenFakie) {
  engine::PhysicsWorld& physics = scene->physics();
  const float dt = engine.time().fixedDeltaTime;
  PlaceAbove(*this, 0.1f);
  sk->IsGrounded = true;
  sk->Push();
  physics.Step(dt);
  EXPECT_NEAR(body->velocity().z, sk->PushForce / body->mass() * dt, 1e-3);

  body->SetVelocity(Vec3::Zero());
  sk->Fakie = true;
  sk->Push();
  physics.Step(dt);
  EXPECT_NEAR(body->velocity().z, -sk->PushForce / body->mass() * dt, 1e-3);

  for (bool grounded : {false, true}) {
    body->SetVelocity(Vec3::Zero());
    sk->IsGrounded = grounded;
    sk->IsGrinding = grounded;  // in the air, or on a rail
    sk->Push();
    physics.Step(dt);
    EXPECT_NEAR(body->velocity().z, 0, 1e-6);
  }
}

TEST_F(SkaterRig, TurnInputsRightWinsAndAirUsesRotateSpeed) {
  At(10);
  sk->TurnSpeed = 2;
  sk->RotateSpeed = 5;
  PlaceAbove(*this, 0.1f);
  skater->transform().SetRotation(Quat::Identity());
  leftTurn->pressed = rightTurn->pressed = true;
  sk->FixedUpdate();
  EXPECT_NEAR(Yaw(skater), 2, 1e-3);
  rightTurn->pressed = false;
  sk->FixedUpdate();
  EXPECT_NEAR(Yaw(skater), 0, 1e-3);

  leftTurn->pressed = false;
  engine.input().SetButton("keyboard", "TurnRight", true);
  sk->FixedUpdate();
  EXPECT_NEAR(Yaw(skater), 2, 1e-3);
  engine.input().SetButton("keyboard", "TurnRight", false);
  engine.input().SetAxis("pad", "LTrigger", 0.5f);
  PlaceAbove(*this, 50);
  sk->IsGrounded = false;
  sk->FixedUpdate();
  EXPECT_NEAR(engine::mathf::DeltaAngle(0, Yaw(skater)), -3, 1e-3);
}

TEST_F(SkaterRig, PopLockoutAndLift) {
  engine::PhysicsWorld& physics = scene->physics();
  const float dt = engine.time().fixedDeltaTime;
  PlaceAbove(*this, 0.1f);
  sk->IsGrounded = true;
  At(0.1);
  sk->Pop();
  EXPECT_TRUE(sk->IsGrounded) << "no pop in the first 0.2 s of the clock";
  At(10);
  sk->Pop();
  EXPECT_FALSE(sk->IsGrounded);
  EXPECT_FLOAT_EQ(sk->lastPopTime, 10);
  At(10.15);
  sk->IsGrounded = true;
  sk->Pop();
  EXPECT_TRUE(sk->IsGrounded) << "locked out";
  EXPECT_FLOAT_EQ(sk->lastPopTime, 10);
  physics.Step(dt);
  // One application of the pop acceleration (mass ignored), less one step of gravity.
  EXPECT_NEAR(body->velocity().y, (sk->PopForce + physics.gravity().y) * dt, 0.05);

  // Off a rail the pop gives half.
  body->SetVelocity(Vec3::Zero());
  sk->IsGrinding = true;
  At(20);
  sk->Pop();
  physics.Step(dt);
  EXPECT_NEAR(body->velocity().y, (sk->PopForce * 0.5f + physics.gravity().y) * dt, 0.05);
}

// On flat ground and banks the pop pushes along the board's up. On a steep wall, where that up
// is nearly horizontal, its push off the wall only stops the rider's motion into the wall and
// moves him off it by the kick, its upward part as before: a wall ollie, never a throw across
// the park.
// In the air the board turns only as the rider turns it: the spin a knock or a curved wall's
// pitch gave it at take-off would bring it down tail first.
TEST_F(SkaterRig, InTheAirTheBoardKeepsNoSpinOfItsOwn) {
  skater->transform().SetPositionAndRotation({0, 20, 0}, Quat::Euler(-30, 0, 0));
  body->SetVelocity({0, 2, 3});
  body->SetAngularVelocity({4, 1, -2});
  At(10);
  sk->FixedUpdate();
  ASSERT_FALSE(sk->IsGrounded);
  EXPECT_LT(body->angularVelocity().Length(), 1e-4f);
}

TEST_F(SkaterRig, PopOnASteepWallGoesUpAndOnlyALittleAway) {
  struct Case {
    const char* name;
    float pitch;  // degrees nose up
    float speed;  // along the board, nose first
    bool wall;
  };
  const Case cases[] = {{"bank", 20, 3, false},
                        {"steep wall, riding up it", 70, 3, true},
                        {"upright wall, coming back down it", 90, -1.8f, true}};
  engine::PhysicsWorld& physics = scene->physics();
  const float dt = engine.time().fixedDeltaTime;
  float t = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skater->transform().SetPositionAndRotation({0, 20, 0}, Quat::Euler(-c.pitch, 0, 0));
    const Vec3 up = skater->transform().up();
    const Vec3 off = Vec3{up.x, 0, up.z}.Normalized();  // away from the wall
    const Vec3 before = skater->transform().forward() * c.speed;
    body->SetVelocity(before);
    At(t += 10);
    sk->Pop();
    physics.Step(dt);
    const Vec3 gain = body->velocity() - before - physics.gravity() * dt;
    EXPECT_NEAR(gain.y, up.y * sk->PopForce * dt, 0.02f) << "upwards as the board's up gives";
    if (!c.wall) {
      EXPECT_LT(Vec3::Distance(gain, up * (sk->PopForce * dt)), 0.02f) << "along the board's up";
      continue;
    }
    EXPECT_NEAR(Vec3::Dot(body->velocity(), off), std::max(0.0f, Vec3::Dot(before, off)) + sk->WallPopKick, 0.02f)
        << "off the wall by the kick";
    EXPECT_LT(Vec3::Dot(gain, off), Vec3::Dot(up, off) * sk->PopForce * dt - 1) << "far less than the board's up";
  }
}

TEST_F(SkaterRig, SpawnPointStoresAndRestores) {
  At(10);
  skater->transform().SetPositionAndRotation({4, 0, 7}, Quat::Euler(0, 45, 0));
  sk->SetSpawnPoint();
  EXPECT_EQ(spawn->transform().position(), skater->transform().position());
  EXPECT_NEAR(Quat::Angle(spawn->transform().rotation(), Quat::Euler(0, 45, 0)), 0, 1e-2);

  skater->transform().SetPositionAndRotation({-3, 2, 1}, Quat::Euler(0, 170, 0));
  body->SetVelocity({1, 2, 3});
  sk->Fakie = true;
  sk->IsGrounded = true;
  sk->RegularFirst = true;
  sk->SaveReplayValue("none");
  ASSERT_GT(replay->frameCount(), 0);
  sk->MoveToSpawnPoint();
  EXPECT_NEAR(Vec3::Distance(skater->transform().position(), {4, 0, 7}), 0, 1e-4);
  EXPECT_NEAR(Yaw(skater), 45, 1e-2);
  EXPECT_EQ(body->velocity(), Vec3::Zero());
  EXPECT_FALSE(sk->Fakie);
  EXPECT_EQ(replay->frameCount(), 0);
  EXPECT_TRUE(sk->IsGrounded) << "grounding and the latch are left alone";
  EXPECT_TRUE(sk->RegularFirst);
}

TEST_F(SkaterRig, SceneStartTakesPopForceAndMaxSpeedFromTheSettings) {
  const float savedPop = Settings::PopForce, savedSpeed = Settings::MaxSpeed;
  Settings::PopForce = 123;
  Settings::MaxSpeed = 4.25f;
  ASSERT_TRUE(engine.LoadSceneNow(1));  // a fresh level starts with the store's values
  EXPECT_EQ(sk->PopForce, 123);
  EXPECT_EQ(sk->MaxSpeed, 4.25f);
  Settings::PopForce = savedPop;
  Settings::MaxSpeed = savedSpeed;
  // Copied, not read live: a change in the menu waits for the next level.
  EXPECT_EQ(sk->MaxSpeed, 4.25f);
}

TEST_F(SkaterRig, MarkerAndRespawnButtonsActEveryPhysicsStep) {
  At(10);
  skater->transform().SetPosition({2, 0, 2});
  engine.input().SetButton("keyboard", "Marker", true);
  sk->FixedUpdate();
  EXPECT_NEAR(Vec3::Distance(spawn->transform().position(), {2, 0, 2}), 0, 1e-4);
  engine.input().SetButton("keyboard", "Marker", false);

  skater->transform().SetPosition({6, 0, 0});
  body->SetVelocity({0, 0, 3});
  engine.input().SetButton("keyboard", "Respawn", true);
  sk->FixedUpdate();
  EXPECT_NEAR(Vec3::Distance(skater->transform().position(), {2, 0, 2}), 0, 1e-4);
  EXPECT_EQ(body->velocity(), Vec3::Zero());
}

TEST_F(SkaterRig, CameraRigFollowsAndTurnsOnlyOnTheGround) {
  sk->CameraOffset = {0, 1.5f, 0};
  sk->CameraSmoothFollow = 1;
  cameraHolder->transform().SetRotation(Quat::Euler(20, 0, 0));
  skater->transform().SetPositionAndRotation({1, 0, 2}, Quat::Euler(0, 90, 0));
  sk->IsGrounded = true;
  sk->Update();
  EXPECT_NEAR(Vec3::Distance(cameraHolder->transform().position(), {1, 1.5f, 2}), 0, 1e-4);
  Vec3 e = cameraHolder->transform().eulerAngles();
  EXPECT_NEAR(e.x, 20, 1e-2) << "the rig keeps its own pitch";
  EXPECT_NEAR(e.y, 90, 1e-2);

  sk->Fakie = true;
  sk->Update();
  EXPECT_NEAR(Yaw(cameraHolder), 270, 1e-2);

  sk->Fakie = false;
  sk->IsGrounded = false;
  skater->transform().SetPositionAndRotation({5, 3, 2}, Quat::Euler(0, 10, 0));
  sk->Update();
  EXPECT_NEAR(Yaw(cameraHolder), 270, 1e-2) << "in the air the rig only moves";
  EXPECT_NEAR(Vec3::Distance(cameraHolder->transform().position(), {5, 4.5f, 2}), 0, 1e-4);

  // Half-way blends.
  sk->IsGrounded = true;
  sk->CameraSmoothFollow = 0.5f;
  skater->transform().SetRotation(Quat::Euler(0, 250, 0));
  sk->Update();
  EXPECT_NEAR(Yaw(cameraHolder), 260, 1e-1);
}

namespace {

struct GrindHandOver : SkaterRig {
  Spline* rail = nullptr;
  void SetUp() override {
    SkaterRig::SetUp();
    engine::GameObject* o = scene->CreateObject("Rail");
    for (float z : {0.0f, 4.0f, 8.0f}) scene->CreateObject("P", o)->transform().SetPosition({3, 0.5f, z});
    rail = o->AddComponent<Spline>();
    engine.RunFrame(0.001f);  // starts the rail, which copies its points
    ASSERT_EQ(rail->points.size(), 3u);
    At(10);
    sk->RegularFirst = true;
    sk->R_minYAxis = -0.5f;
  }
};

}  // namespace

TEST_F(GrindHandOver, AlreadyGrindingIgnoredRefusalStillClears) {
  sk->IsGrinding = true;
  const int frames = replay->frameCount();
  sk->StartFollow(0, 1, rail, 1, {3, 0.5f, 1});
  EXPECT_FALSE(follower->follow);
  EXPECT_TRUE(sk->RegularFirst);
  EXPECT_EQ(replay->frameCount(), frames);

  // Too soon after the last grind: the follower refuses, the gesture state is cleared anyway.
  sk->IsGrinding = false;
  follower->lastGrindTime = 9.8f;
  sk->StartFollow(0, 1, rail, 1, {3, 0.5f, 1});
  EXPECT_FALSE(sk->IsGrinding);
  EXPECT_FALSE(follower->follow);
  EXPECT_FALSE(sk->RegularFirst);
  EXPECT_TRUE(AllExtremesZero());
  EXPECT_EQ(replay->frameCount(), frames + 1);
}

TEST_F(GrindHandOver, RespawnEndsGrindAndStopsTheBody) {
  body->SetVelocity({0, 0, 4});
  sk->StartFollow(0, 1, rail, 1, {3, 0.5f, 1});
  ASSERT_TRUE(follower->follow);
  sk->MoveToSpawnPoint();
  EXPECT_FALSE(follower->follow);
  EXPECT_FALSE(sk->IsGrinding);
  EXPECT_EQ(body->velocity(), Vec3::Zero());
  EXPECT_NEAR(Vec3::Distance(skater->transform().position(), spawn->transform().position()), 0, 1e-4);
}

TEST_F(SkaterRig, RollingSoundKeepsItsClipWhileItPlays) {
  sk->rolling = {Clip("rolling_a"), Clip("rolling_b"), Clip("rolling_c")};
  audio->loop = true;
  engine.input().SetButton("keyboard", "Push", true);
  std::set<const engine::AudioClip*> heard;
  for (int i = 0; i < 120; ++i) {
    engine.RunFrame(1.0f / 60);
    if (audio->isPlaying() && audio->clip()) heard.insert(audio->clip().get());
  }
  EXPECT_GT(body->velocity().Length(), 1);
  EXPECT_EQ(heard.size(), 1u) << "a playing rolling clip is not swapped every physics step";
  // A stop (nearly standing still) lets the next start pick a fresh clip again.
  audio->Stop();
  engine.RunFrame(1.0f / 30);  // at least one physics step
  EXPECT_TRUE(audio->isPlaying());
}
