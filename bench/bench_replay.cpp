// Cost of appending a replay frame on a short recording beside a full one (the ring buffers
// must make them equal), and the memory a full 10000-frame recording holds.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "replay/Replay.h"

// Live heap bytes of the whole program, so the memory figure counts every allocation the
// recording makes and not only what it reports about itself.
namespace {
std::atomic<long long> g_liveBytes{0};
constexpr size_t kHeader = alignof(std::max_align_t);
}  // namespace

void* operator new(size_t n) {
  void* p = std::malloc(n + kHeader);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = n;
  g_liveBytes += static_cast<long long>(n);
  return static_cast<char*>(p) + kHeader;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - kHeader;
  g_liveBytes -= static_cast<long long>(*reinterpret_cast<size_t*>(base));
  std::free(base);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void* operator new[](size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

using engine::Quat;
using engine::Vec3;

// A level scene holding just the replay puppet.
struct ReplayScene {
  engine::Engine engine;
  Replay* replay = nullptr;
  ReplayScene() {
    engine.RegisterScene(1, "bench",
                         [this](engine::Scene& s) { replay = s.CreateObject("Replay")->AddComponent<Replay>(); });
    engine.LoadSceneNow(1);
  }
};

// Sixteen prepared samples, so the timing covers SaveValue and not building its arguments.
struct Sample {
  float time;
  Vec3 pos;
  Quat rot, board, front, back;
  bool ground, sw, cr, grind;
  float foot;
  const std::string* trigger;
  Vec3 frontFoot, backFoot;
};
const std::string kNone = "none";
const std::string kKickflip = "Kickflip";

const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = [] {
    std::vector<Sample> v;
    for (int i = 0; i < 16; ++i) {
      const float f = static_cast<float>(i);
      v.push_back({f * 0.25f,
                   {f, 0.1f, -f},
                   Quat::Euler(0, 20 * f, 0),
                   i == 0 ? Quat::Identity() : Quat::Euler(0, 0, f),
                   Quat::Euler(5, 0, f),
                   Quat::Euler(-5, 0, f),
                   i % 3 != 0,
                   i % 7 == 0,
                   i % 5 == 0,
                   i % 4 == 0,
                   i == 0 ? 0.0f : 1.0f,
                   i == 0 ? &kKickflip : &kNone,
                   {0.1f, 0.2f, 0.3f},
                   {-0.1f, 0.2f, -0.3f}});
    }
    return v;
  }();
  return samples;
}

int g_frame = 0;

void Append(Replay& r) {
  const Sample& s = Samples()[g_frame++ & 15];
  r.SaveValue(s.time, s.pos, s.rot, s.ground, *s.trigger, s.board, s.foot, s.sw, s.cr, s.front, s.back, s.grind,
              s.frontFoot, s.backFoot);
}

constexpr int kBatch = 100;

// Each iteration times kBatch appends to a recording that holds `frames` frames beforehand.
void SaveValueOnRecording(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  ReplayScene scene;
  Replay& r = *scene.replay;
  double timedSeconds = 0;
  for (auto _ : state) {
    if (frames < Replay::kMaxFrames || r.frameCount() < frames) {
      r.Reset();
      for (int i = 0; i < frames; ++i) Append(r);
    }
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) Append(r);
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(r.frameCount());
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    timedSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["ns_per_SaveValue"] = timedSeconds * 1e9 / static_cast<double>(state.iterations() * kBatch);
}
BENCHMARK(SaveValueOnRecording)->Arg(100)->Arg(Replay::kMaxFrames)->UseManualTime();

// Heap bytes a full recording holds: the growth from an empty replay to 10000 frames (and
// then 5000 more, which must not grow it further).
void FullRecordingMemory(benchmark::State& state) {
  long long full = 0, afterSliding = 0;
  size_t reported = 0;
  for (auto _ : state) {
    ReplayScene scene;
    Replay& r = *scene.replay;
    const long long before = g_liveBytes.load();
    for (int i = 0; i < Replay::kMaxFrames; ++i) Append(r);
    full = g_liveBytes.load() - before;
    for (int i = 0; i < Replay::kMaxFrames / 2; ++i) Append(r);
    afterSliding = g_liveBytes.load() - before;
    reported = r.RecordingBytes();
  }
  state.counters["heap_MB_full"] = static_cast<double>(full) / 1e6;
  state.counters["heap_MB_after_15000"] = static_cast<double>(afterSliding) / 1e6;
  state.counters["reported_MB"] = static_cast<double>(reported) / 1e6;
}
BENCHMARK(FullRecordingMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
