// Audio sources on the silent device (clip, playing flag, pitch, loop, one-shots) and one run
// on a real OpenAL context over the null backend.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"

namespace engine {
namespace {

// A tone of `seconds` at 1000 samples per second, so lengths are exact.
AudioClipPtr Tone(float seconds, const std::string& name = "tone") {
  std::vector<int16_t> samples(static_cast<size_t>(seconds * 1000));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(8000 * std::sin(0.5 * double(i)));
  return std::make_shared<AudioClip>(name, 1000, std::move(samples));
}

// Runs a callback in its frame tick, as game code starts sounds.
class OnUpdate : public Behaviour {
 public:
  void Update() override {
    if (action) std::exchange(action, nullptr)();
  }
  std::function<void()> action;
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterScene(0, "test", [](Scene&) {});
    engine.LoadSceneNow(0);
    object = engine.activeScene()->CreateObject("Skater");
    source = object->AddComponent<AudioSource>();
    tick = object->AddComponent<OnUpdate>();
  }
  // Runs `action` inside the next frame tick, then that frame.
  void InFrame(std::function<void()> action) {
    tick->action = std::move(action);
    engine.RunFrame(kFrame);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame(kFrame);
  }

  static constexpr float kFrame = 0.125f;  // exact in binary, so clip ends fall on frames
  Engine engine;
  GameObject* object = nullptr;
  AudioSource* source = nullptr;
  OnUpdate* tick = nullptr;
};

TEST_F(AudioTest, SilentPlaybackLastsTheClipLengthOverThePitch) {
  struct Case {
    float pitch;
    bool loop;
    int framesStillPlaying;  // frames after the one that started the 1 s clip
  };
  const Case cases[] = {{1, false, 7}, {2, false, 3}, {0.5f, false, 15}, {1, true, 200}};
  for (const auto& c : cases) {
    source->SetClip(Tone(1));
    source->SetPitch(c.pitch);
    source->loop = c.loop;
    InFrame([&] { source->Play(); });
    Frames(c.framesStillPlaying);
    EXPECT_TRUE(source->isPlaying()) << "pitch " << c.pitch;
    if (!c.loop) {
      Frames(1);
      EXPECT_FALSE(source->isPlaying()) << "pitch " << c.pitch;
    }
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
  }
}

TEST_F(AudioTest, PitchChangesAndLoopSwitchesApplyFromThatMoment) {
  source->SetClip(Tone(1));
  InFrame([&] { source->Play(); });
  Frames(4);  // half the clip at pitch 1
  source->SetPitch(2);
  Frames(1);
  EXPECT_TRUE(source->isPlaying());
  Frames(1);  // the other half took 0.25 s
  EXPECT_FALSE(source->isPlaying());

  // Play restarts from the beginning; a loop turned off ends with its current pass.
  source->SetPitch(1);
  source->loop = true;
  InFrame([&] { source->Play(); });
  Frames(8 * 3 + 2);  // into the fourth pass
  source->loop = false;
  Frames(5);
  EXPECT_TRUE(source->isPlaying());
  Frames(1);
  EXPECT_FALSE(source->isPlaying());

  // The game clock drives it: paused, the clip does not run out.
  InFrame([&] { source->Play(); });
  engine.time().timeScale = 0;
  Frames(40);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsPlayOverTheCurrentClipWithoutChangingIt) {
  AudioClipPtr rolling = Tone(1, "rolling"), pop = Tone(0.25f, "pop");
  source->SetClip(rolling);
  source->PlayOneShot(pop);
  EXPECT_EQ(source->clip(), rolling);
  EXPECT_FALSE(source->isPlaying()) << "a one-shot is not the current clip";

  InFrame([&] { source->Play(); });
  Frames(3);
  source->PlayOneShot(pop, 0.5f);
  EXPECT_EQ(source->clip(), rolling);
  Frames(4);
  EXPECT_TRUE(source->isPlaying()) << "the one-shot did not restart the clip";
  Frames(1);
  EXPECT_FALSE(source->isPlaying());

  LogCapture log;
  source->PlayOneShot(nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);

  // Changing the clip stops the sound; setting the same one does not.
  InFrame([&] { source->Play(); });
  source->SetClip(rolling);
  EXPECT_TRUE(source->isPlaying());
  source->SetClip(pop);
  EXPECT_FALSE(source->isPlaying());
  source->Play();  // without a frame in between
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, InactiveSourcesDoNotPlayAndStopWhenHidden) {
  source->SetClip(Tone(1));
  InFrame([&] { source->Play(); });
  object->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  LogCapture log;
  source->Play();
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  object->SetActive(true);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());

  AudioSource loose;  // on no object
  loose.SetClip(Tone(1));
  loose.Play();
  EXPECT_FALSE(loose.isPlaying());
}

TEST_F(AudioTest, CopiesKeepSettingsButNotPlayback) {
  source->SetClip(Tone(1));
  source->SetPitch(1.5f);
  source->loop = true;
  InFrame([&] { source->Play(); });
  GameObject* copy = engine.activeScene()->Instantiate(*object, {}, Quat::Identity());
  auto* s = copy->GetComponent<AudioSource>();
  EXPECT_EQ(s->clip(), source->clip());
  EXPECT_EQ(s->pitch(), 1.5f);
  EXPECT_TRUE(s->loop);
  EXPECT_FALSE(s->isPlaying());
  engine.activeScene()->Destroy(object);  // releases its device state; the copy plays on
  s->Play();
  Frames(3);
  EXPECT_TRUE(s->isPlaying());
}

// A real OpenAL context on the null backend: the whole device path without speakers.
TEST(AudioOpenALTest, PlaysSynthesisedClipsOnTheNullBackend) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  LogCapture log;
  Engine engine;
  auto device = CreateAudioDevice(true);
  ASSERT_FALSE(device->isSilent()) << "OpenAL Soft's null backend should always open";
  EXPECT_TRUE(log.Contains("Audio: OpenAL device"));
  engine.SetAudioDevice(std::move(device));
  engine.RegisterScene(0, "test", [](Scene&) {});
  engine.LoadSceneNow(0);
  GameObject* object = engine.activeScene()->CreateObject("Skater");
  auto* source = object->AddComponent<AudioSource>();

  AudioClipPtr rolling = Tone(2), pop = Tone(0.05f);
  source->SetClip(rolling);
  source->loop = true;
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  for (int i = 0; i < 20; ++i) source->PlayOneShot(pop, 0.8f);  // more than the pool holds
  source->SetPitch(1.5f);
  engine.RunFrame(0.02f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->clip(), rolling);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());

  // A short clip ends on its own as the null backend mixes in real time.
  source->loop = false;
  source->SetPitch(1);
  source->SetClip(pop);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (source->isPlaying() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    engine.RunFrame(0.01f);
  }
  EXPECT_FALSE(source->isPlaying());

  // Dropping clips and sources frees their buffers and AL sources; the scene goes before the device.
  source->SetClip(Tone(0.5f));
  source->Play();
  engine.activeScene()->Destroy(object);
  rolling.reset();
  engine.RunFrame(0.02f);
  engine.LoadSceneNow(0);
  engine.RunFrame(0.02f);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(AudioDeviceChoiceTest, WithoutSoundTheSilentDeviceIsChosenAndLogged) {
  LogCapture log;
  auto device = CreateAudioDevice(false);
  EXPECT_TRUE(device->isSilent());
  EXPECT_TRUE(log.Contains("Audio: silent device"));
}

}  // namespace
}  // namespace engine
