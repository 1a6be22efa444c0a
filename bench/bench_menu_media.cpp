// The menu's pictures drawn in software: one clip frame of park 1 as its camera sees it
// (320 x 180, drawn at twice that), and a whole park picture as the carousel asks for it without
// a cache (building the park apart and drawing it at 480 x 270). Goals: a clip frame <= 20 ms,
// so a 13-second clip records in a few seconds; a park picture <= 100 ms, so three of them at
// a first start without a GPU cost well under a second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "content/GameScenes.h"
#include "content/MenuMedia.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/graphics/SoftwareRenderer.h"

namespace {

bool Prepare(engine::Engine& engine, benchmark::State& state, const char* folder) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  engine.platform().SetDataFolder((std::filesystem::temp_directory_path() / folder).string());
  std::string error;
  if (RegisterGameScenes(engine, SceneOptions{}, error)) return true;
  state.SkipWithError(("scenes: " + error).c_str());
  return false;
}

void BM_ClipFrame(benchmark::State& state) {
  engine::Engine engine;
  if (!Prepare(engine, state, "plankrunner-bench-clip")) return;
  engine.LoadSceneNow(1);
  engine.RunFrame(1.0 / 60);
  engine::SoftwareRenderer renderer;
  engine::Texture frame(kClipWidth, kClipHeight);
  for (auto _ : state) renderer.Render(*engine.activeScene(), frame);
}
BENCHMARK(BM_ClipFrame)->Unit(benchmark::kMillisecond);

void BM_ParkPictureUncached(benchmark::State& state) {
  engine::Engine engine;
  if (!Prepare(engine, state, "plankrunner-bench-picture")) return;
  const std::string cache = engine.platform().dataFolder() + "/cache";
  ::setenv("PLANKRUNNER_MEDIA_DIR", (cache + "/none").c_str(), 1);
  for (auto _ : state) {
    std::filesystem::remove_all(cache);
    benchmark::DoNotOptimize(ParkScreenshot(engine, 1));
  }
  ::unsetenv("PLANKRUNNER_MEDIA_DIR");
}
BENCHMARK(BM_ParkPictureUncached)->Unit(benchmark::kMillisecond);

}  // namespace
