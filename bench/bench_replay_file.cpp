// Saving and loading a full 10000-frame recording with 20 camera key frames as a replay file
// (the goal is at most 50 ms each), the file's size, and refusing a forged header.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "replay/Replay.h"
#include "replay/ReplayFile.h"

namespace {

using engine::Quat;
using engine::Vec3;

// The constructor's order matters: loading the scene runs the callback that sets replay, which
// SaveValue then needs, and the park file is written before Capture is given its path.
struct FullRecording {
  engine::Engine engine;
  Replay* replay = nullptr;
  std::string folder = (std::filesystem::temp_directory_path() / "plankrunner-bench-replay").string();
  std::string park = folder + "/plaza.json";
  std::string file = folder + "/full.pkreplay";
  ReplayFileData data;

  FullRecording() {
    std::filesystem::create_directories(folder);
    std::FILE* f = std::fopen(park.c_str(), "w");
    std::fputs("{\"name\": \"Plaza\"}", f);
    std::fclose(f);
    engine.RegisterScene(1, "bench",
                         [this](engine::Scene& s) { replay = s.CreateObject("Replay")->AddComponent<Replay>(); });
    engine.LoadSceneNow(1);
    for (int i = 0; i < Replay::kMaxFrames; ++i) {
      float t = float(i) * 0.02f;
      // The channels vary at different periods, so the file is not one repeated frame. A trigger
      // name other than "none" comes every 40th frame, which makes 250 in 10000.
      replay->SaveValue(t, {t, 0.1f * t, -t}, Quat::Euler(0, float(i % 360), 0), i % 3 != 0,
                        i % 40 ? "none" : "Kickflip", Quat::Euler(float(i % 90), 0, 0), 1, i % 2 == 0, false,
                        Quat::Euler(0, 0, 3), Quat::Euler(0, 0, -3), i % 9 == 0, {t, 0, 1}, {t, 0, -1});
    }
    data = ReplayFile::Capture(*replay, park);
    // Added after Capture, because assigning its result replaces the whole of data.
    for (int k = 0; k < 20; ++k) data.keyFrames.push_back({float(k), {float(k), 2, 0}, Quat::Euler(5, 0, 0), 68});
  }
  ~FullRecording() { std::filesystem::remove_all(folder); }
};

// Built on the first call, which each benchmark makes before its loop, so recording 10000 frames
// is not timed. The folder is removed when the static is destroyed at exit.
FullRecording& Shared() {
  static FullRecording recording;
  return recording;
}

void BM_SaveFullReplay(benchmark::State& state) {
  FullRecording& r = Shared();
  std::string error;
  for (auto _ : state) {
    // Capturing is timed along with writing. The key frames were added to r.data by hand, so they
    // are copied in here.
    ReplayFileData captured = ReplayFile::Capture(*r.replay, r.park);
    captured.keyFrames = r.data.keyFrames;
    if (!ReplayFile::Save(r.file, captured, error)) state.SkipWithError(error.c_str());
  }
  state.counters["file_bytes"] = double(std::filesystem::file_size(r.file));
}
BENCHMARK(BM_SaveFullReplay)->Unit(benchmark::kMillisecond);

void BM_LoadFullReplay(benchmark::State& state) {
  FullRecording& r = Shared();
  std::string error;
  // Writes the file first, so that this benchmark also works when a filter leaves out the saving
  // one.
  ReplayFile::Save(r.file, r.data, error);
  for (auto _ : state) {
    ReplayFileData loaded;
    if (!ReplayFile::Load(r.file, loaded, error)) state.SkipWithError(error.c_str());
    // Restoring into the shared replay is part of the measured load.
    ReplayFile::RestoreChannels(loaded, *r.replay);
  }
}
BENCHMARK(BM_LoadFullReplay)->Unit(benchmark::kMillisecond);

// What a refused file costs: a short file whose header promises 65535 trigger names, the
// fuzzer's commonest input. Its rate bounds the fuzz target's inputs per second.
void BM_RefuseAHeaderPromisingEveryName(benchmark::State& state) {
  // Encodes the full recording, then keeps only its first 96 bytes.
  std::string bytes = ReplayFile::Encode(Shared().data).substr(0, 96);
  // Both bytes are 0xff, so the 16-bit count reads 65535 in either byte order.
  bytes[14] = char(0xff);
  bytes[15] = char(0xff);
  std::string problem;
  for (auto _ : state) {
    ReplayFileData out;
    benchmark::DoNotOptimize(ReplayFile::Decode(bytes, out, problem));
  }
  // The label shows which complaint Decode gave, so a change in the reason for refusal is visible
  // in the results.
  state.SetLabel(problem);
}
BENCHMARK(BM_RefuseAHeaderPromisingEveryName)->Unit(benchmark::kMicrosecond);

}  // namespace
