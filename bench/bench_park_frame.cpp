// One headless frame of park 1 at 60 frames per second: the skater pushing and carving circles
// on the plaza (push and turn held), every rail and ledge sweeping for him, the trucks probing,
// the replay sampling. Goal: median <= 50 us, i.e. at least 300 times faster than real time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

#include "content/GameScenes.h"
#include "content/TraceReadings.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void Hold(engine::Scene& scene, const char* name) {
  engine::GameObject* o = scene.Find(name);
  auto* button = o ? o->GetComponent<engine::HoldButton>() : nullptr;
  if (button) button->pressed = true;
}

void BM_ParkFrame(benchmark::State& state) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  const std::string data = (std::filesystem::temp_directory_path() / "plankrunner-bench-park").string();
  engine::Engine engine;
  engine.platform().SetDataFolder(data);
  engine.time().fixedDeltaTime = 0.02f;
  std::string error;
  if (!RegisterGameScenes(engine, SceneOptions{}, error)) {
    state.SkipWithError(("scenes: " + error).c_str());
    return;
  }
  engine.LoadSceneNow(1);
  engine::Scene* scene = engine.activeScene();
  if (!scene || !ReadSkater(*scene)) {
    state.SkipWithError("park 1 has no skater");
    return;
  }
  // A held push and turn: a circle of about 3.4 m at top speed, clear of the obstacles.
  Hold(*scene, "PushButton");
  Hold(*scene, "RightButton");
  for (int i = 0; i < 300; ++i) engine.RunFrame(kFrame);  // up to speed

  for (auto _ : state) engine.RunFrame(kFrame);

  // Shows the skater is riding, not lying still or fallen off the park.
  std::optional<SkaterSnapshot> s = ReadSkater(*engine.activeScene());
  state.counters["speed"] = s ? s->speed : -1.0;
  state.counters["grounded"] = s && s->grounded ? 1 : 0;
  state.counters["realtime_x"] =
      benchmark::Counter(kFrame, benchmark::Counter::kIsIterationInvariantRate);  // game seconds per wall second
  engine.Quit();
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_ParkFrame)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
