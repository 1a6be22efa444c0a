// Cost of showing a frame (GoToFrame, what scrubbing the timeline runs) and of one playback
// frame tick, on a full 10000-frame recording beside a 100-frame one: both must stay flat as the
// recording grows. The puppet is the park's own (figure, board, trucks, two animators), with
// three camera key frames so the key-frame scan runs too.
#include <benchmark/benchmark.h>

#include "content/SkaterBuilder.h"
#include "content/SkaterOutfit.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/Camera.h"
#include "replay/CameraKeyFrame.h"
#include "replay/Replay.h"
#include "skater/IKFootPlacement.h"

namespace {

using engine::Quat;
using engine::Vec3;

struct PlaybackScene {
  engine::Engine engine;
  Replay* replay = nullptr;

  explicit PlaybackScene(int frames) {
    // The preview's "p: " line goes to the log file in the game; here to no terminal.
    engine::Log::SetStderrLevel(engine::LogLevel::Warning);
    engine.RegisterScene(1, "bench", [this](engine::Scene& s) {
      engine::GameObject* body = s.CreateObject("Replay");
      body->AddComponent<engine::AudioSource>();
      replay = body->AddComponent<Replay>();
      SkaterBuilder puppet = SkaterBuilder::BuildPuppet(s, SkaterTuning{}, SkaterOutfit::BuiltIn());
      puppet.AttachPuppetTo(*replay);
      puppet.skater->SetActive(true);
      engine::GameObject* freeCam = s.CreateObject("FreeCam");
      freeCam->AddComponent<engine::Camera>();
      replay->FreeCam = freeCam;
      engine::GameObject* key = s.CreateObject("Key");
      key->AddComponent<CameraKeyFrame>();
      key->SetActive(false);
      replay->key = key->GetComponent<CameraKeyFrame>();
    });
    engine.LoadSceneNow(1);
    for (int i = 0; i < frames; ++i) {
      const float f = static_cast<float>(i);
      replay->SaveValue(f * 0.25f, {0, 0, f * 0.5f}, Quat::Euler(0, f, 0), i % 9 != 0,
                        i % 40 == 5 ? "Kickflip" : "none", Quat::Euler(2, 0, 0), i % 9 != 0 ? 1.0f : 0.0f, false,
                        i % 4 == 0, Quat::Euler(0, 0, 3), Quat::Euler(0, 0, -3), i % 50 == 7, {0.1f, 0.1f, 0.2f},
                        {-0.1f, 0.1f, -0.2f});
    }
    for (int k : {frames / 4, frames / 2, frames * 3 / 4}) {
      replay->GoToFrame(k);
      replay->AddCameraKeyFrame();
    }
    replay->PreviewMode = true;  // scrubbing also moves the camera along the key frames
  }
};

void GoToFrame(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  PlaybackScene scene(frames);
  int f = 0;
  for (auto _ : state) {
    scene.replay->GoToFrame(f);
    f = f + 37 < frames ? f + 37 : f + 37 - frames;  // frames across the whole recording
    benchmark::DoNotOptimize(scene.replay->currentFrame);
  }
}
BENCHMARK(GoToFrame)->Arg(100)->Arg(Replay::kMaxFrames);

// One playback frame tick that reaches a new frame (the dearer kind), then the late tick that
// moves the camera along its path.
void PlaybackTick(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  PlaybackScene scene(frames);
  Replay& r = *scene.replay;
  r.PreviewMode = false;
  engine::Time& time = scene.engine.time();
  r.Play();
  for (auto _ : state) {
    time.time += 0.25;  // every tick a frame is due
    r.Update();
    r.LateUpdate();
    if (r.currentFrame + 1 >= frames) {
      state.PauseTiming();
      r.GoToFrame(0);
      r.isPlaying = false;
      r.Play();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(PlaybackTick)->Arg(100)->Arg(Replay::kMaxFrames);

}  // namespace
