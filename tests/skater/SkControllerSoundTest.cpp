// The live skater's sounds follow the board: the rolling loop changes with the surface under the
// wheels and with the speed, a landing is as loud as the board came down, and a hard landing or
// a bail asks the platform for a short vibration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkControllerTestRig.h"
#include "engine/Platform.h"
#include "engine/audio/SilentAudioDevice.h"

using engine::Quat;
using engine::Vec3;

namespace {

struct Played {
  std::string name;
  float volume;
};

// A silent device that notes the one-shots it is asked to play, with their volume.
class LoudnessRecorder : public engine::SilentAudioDevice {
 public:
  explicit LoudnessRecorder(std::vector<Played>& played) : played_(played) {}
  void PlayOneShot(engine::AudioSource&, engine::AudioClipPtr clip, float volume) override {
    played_.push_back({clip ? clip->name : "", volume});
  }
  void Play(engine::AudioSource& source) override {
    ++loopStarts;
    SilentAudioDevice::Play(source);
  }
  int loopStarts = 0;

 private:
  std::vector<Played>& played_;
};

struct SoundRig : SkaterRig {
  std::vector<Played> played;
  engine::Collider* floorCollider = nullptr;
  LoudnessRecorder* device = nullptr;

  void SetUp() override {
    SkaterRig::SetUp();
    sk->rolling_wood = {Clip("rolling_wood0"), Clip("rolling_wood1")};
    sk->rolling_metal = {Clip("rolling_metal0")};
    sk->slam = {Clip("slam0")};
    floorCollider = scene->Find("Floor")->GetComponent<engine::Collider>();
    auto recorder = std::make_unique<LoudnessRecorder>(played);
    device = recorder.get();
    engine.SetAudioDevice(std::move(recorder));
  }
  void Place(float probeHeight, Vec3 velocity) {
    skater->transform().SetPosition({0, probeHeight - 0.1f, 0});
    skater->transform().SetRotation(Quat::Identity());
    body->SetVelocity(velocity);
  }
  std::string RollingPrefix() const {
    if (!audio->clip()) return "";
    const std::string& n = audio->clip()->name;
    return n.substr(0, n.size() - 1);  // without the variant digit
  }
};

TEST_F(SoundRig, RollingClipFollowsTheSurfaceUnderTheWheels) {
  engine.time().time = 10;
  struct Case {
    Surface surface;
    const char* clip;
  };
  // Back to concrete last: a clip of another surface never keeps playing.
  for (const Case& c : {Case{Surface::Wood, "rolling_wood"}, Case{Surface::Metal, "rolling_metal"},
                        Case{Surface::Concrete, "rolling"}, Case{Surface::Wood, "rolling_wood"}}) {
    SCOPED_TRACE(c.clip);
    floorCollider->material.surface = int(c.surface);
    Place(0.05f, {0, 0, 3});
    sk->FixedUpdate();
    EXPECT_EQ(sk->groundSurface, c.surface);
    EXPECT_EQ(RollingPrefix(), c.clip);
    EXPECT_TRUE(audio->isPlaying());
  }
  // In the air the probe misses the ground: the last surface's loop keeps playing.
  floorCollider->material.surface = int(Surface::Metal);
  Place(5, {0, 0, 3});
  sk->IsGrounded = false;
  sk->FixedUpdate();
  EXPECT_EQ(RollingPrefix(), "rolling_wood");
}

// Rolling on over one surface, the loop that plays goes on: a new clip every physics step would
// restart it fifty times a second.
TEST_F(SoundRig, RollingOnOneSurfaceKeepsItsLoopPlaying) {
  engine.time().time = 10;
  for (Surface surface : {Surface::Wood, Surface::Concrete}) {
    SCOPED_TRACE(int(surface));
    floorCollider->material.surface = int(surface);
    Place(0.05f, {0, 0, 3});
    sk->FixedUpdate();
    const engine::AudioClipPtr loop = audio->clip();
    const int starts = device->loopStarts;
    for (int step = 0; step < 20; ++step) {
      Place(0.05f, {0, 0, 3});
      sk->FixedUpdate();
    }
    EXPECT_EQ(audio->clip(), loop);
    EXPECT_EQ(device->loopStarts, starts);
    EXPECT_TRUE(audio->isPlaying());
  }
}

TEST_F(SoundRig, RollingPitchAndVolumeRiseWithSpeed) {
  engine.time().time = 10;
  float lastPitch = 0, lastVolume = 0;
  for (float speed : {0.5f, 2.0f, 4.0f, 6.5f}) {
    SCOPED_TRACE(speed);
    Place(0.05f, {0, 0, speed});
    sk->FixedUpdate();
    ASSERT_TRUE(audio->isPlaying());
    EXPECT_GT(audio->pitch(), lastPitch);
    EXPECT_GT(audio->volume, lastVolume);
    lastPitch = audio->pitch();
    lastVolume = audio->volume;
  }
  EXPECT_LE(lastVolume, 1.0f);
  // Standing still or on a rail the source plays at its own pitch, so pops and grinds do too.
  Place(0.05f, Vec3::Zero());
  sk->FixedUpdate();
  EXPECT_EQ(audio->pitch(), 1.0f);
  EXPECT_EQ(audio->volume, 1.0f);
}

TEST_F(SoundRig, LandingLoudnessGrowsWithTheImpact) {
  engine::Platform& platform = engine.platform();
  float lastVolume = 0;
  struct Case {
    float fallSpeed;
    bool hard;
  };
  for (const Case& c : {Case{0.5f, false}, Case{2.5f, false}, Case{4.0f, false}, Case{5.0f, true}, Case{8.0f, true}}) {
    SCOPED_TRACE(c.fallSpeed);
    engine.time().time += 1;
    // One airborne step coming down, then the touchdown, where the contact has stopped the fall.
    Place(5, {0, -c.fallSpeed, 2});
    sk->IsGrounded = false;
    sk->FixedUpdate();
    played.clear();
    const int buzzes = platform.vibrationRequests;
    Place(0.05f, {0, 0, 2});
    sk->FixedUpdate();
    ASSERT_TRUE(sk->IsGrounded);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played[0].name.rfind("land", 0), 0u);
    EXPECT_GE(played[0].volume, lastVolume);
    lastVolume = played[0].volume;
    // A hard landing has the slam under it and a buzz.
    ASSERT_EQ(played.size(), c.hard ? 2u : 1u);
    EXPECT_EQ(platform.vibrationRequests - buzzes, c.hard ? 1 : 0);
    if (c.hard) {
      EXPECT_EQ(played[1].name, "slam0");
    }
  }
  EXPECT_LT(SkController::LandingVolume(0.5f), SkController::LandingVolume(4.0f));
  EXPECT_EQ(SkController::LandingVolume(20), 1.0f);
}

TEST_F(SoundRig, BailSlamsAndAsksThePlatformForAVibration) {
  sk->BailEnabled = true;
  for (int i = 0; i < 10; ++i) engine.RunFrame(1.0f / 50);
  ASSERT_FALSE(sk->Bailing);
  played.clear();
  const int buzzes = engine.platform().vibrationRequests;
  body->useGravity = false;
  skater->transform().SetPositionAndRotation({0, 1, 0}, Quat::Euler({180, 0, 0}));
  for (int i = 0; i < 150 && !sk->Bailing; ++i) engine.RunFrame(1.0f / 50);
  ASSERT_TRUE(sk->Bailing);
  EXPECT_EQ(engine.platform().vibrationRequests - buzzes, 1);
  EXPECT_EQ(engine.platform().lastVibrationMs, SkController::kBailBuzzMs);
  bool slam = false;
  for (const Played& p : played) slam = slam || p.name == "slam0";
  EXPECT_TRUE(slam);
}

}  // namespace

namespace {

TEST_F(SoundRig, PopsAreLayeredByHowHardTheyHit) {
  sk->pop_snap = {Clip("snap0")};
  struct Case {
    const char* name;
    float speed;
    bool offARail;
    bool snap;  // the crack layered over the pop
  };
  const Case cases[] = {
      {"standing", 0, false, false},
      {"brisk roll", 5, false, true},
      {"fast off a rail", 6, true, false},  // half the force: never the hard crack
  };
  float lastVolume = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.time().time += 2;  // clear of the last pop's lock-out
    Place(0.05f, {0, 0, c.speed});
    sk->IsGrounded = true;
    sk->IsGrinding = c.offARail;
    played.clear();
    sk->Pop();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played[0].name.rfind("pop", 0), 0u);
    ASSERT_EQ(played.size(), c.snap ? 2u : 1u);
    if (c.snap) {
      EXPECT_EQ(played[1].name, "snap0");
    }
    if (!c.offARail) {
      EXPECT_GT(played[0].volume, lastVolume) << "a pop at speed is louder than one standing";
      lastVolume = played[0].volume;
    }
  }
}

}  // namespace
