#include "content/ParkAmbience.h"

#include <array>
#include <mutex>

#include "content/SynthParts.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

using engine::AudioClipPtr;
using namespace synth;

bool ParseAmbience(const std::string& text, Ambience& out) {
  if (text == "birds")
    out = Ambience::Birds;
  else if (text == "wind")
    out = Ambience::Wind;
  else if (text == "city")
    out = Ambience::City;
  else if (text == "none")
    out = Ambience::None;
  else
    return false;
  return true;
}

const char* AmbienceName(Ambience a) {
  switch (a) {
    case Ambience::Birds: return "birds";
    case Ambience::Wind: return "wind";
    case Ambience::City: return "city";
    case Ambience::None: return "none";
  }
  return "none";
}

namespace {

// Wind: deep rushing noise that swells in gusts, with a faint whistle riding the strong ones.
// The gusts complete whole cycles over the loop, so the seam only has to fade the noise.
void AddWind(std::vector<float>& out, Noise& rng, float level) {
  const size_t n = out.size(), fade = size_t(0.5f * kRate);
  const float seconds = float(n) / kRate;
  std::vector<float> x(n + fade, 0.0f);
  OnePole low1(rng.Range(250, 350)), low2(rng.Range(300, 400));
  Resonator whistle(rng.Range(650, 900), 60);
  const float slow = WholeCycles(0.12f, seconds), gust = WholeCycles(0.35f, seconds);
  const float phase = rng.Range(0, kTwoPi);
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = float(i % n) / kRate;
    const float w = rng.White();
    const float swell = 0.55f + 0.3f * std::sin(kTwoPi * slow * t + phase) + 0.15f * std::sin(kTwoPi * gust * t);
    const float rush = low2.Low(low1.Low(w)) * 6;
    x[i] = swell * rush + swell * swell * 1.5f * whistle.Step(w);
  }
  const std::vector<float> y = LoopSeam(x, n, fade);
  for (size_t i = 0; i < n; ++i) out[i] += level * y[i];
}

// A bird's phrase: a few quick chirps sweeping down (or up) in pitch, written round the loop so
// one that starts near the end finishes at the start.
void AddBirdPhrase(std::vector<float>& out, Noise& rng, size_t at, float level) {
  const int chirps = 2 + int(rng.Range(0, 4));
  const float top = rng.Range(2800, 4800), drop = rng.Range(-0.5f, 0.35f);
  const float chirpSeconds = rng.Range(0.04f, 0.1f), gap = rng.Range(0.03f, 0.08f);
  size_t start = at;
  for (int c = 0; c < chirps; ++c) {
    const size_t len = size_t(chirpSeconds * kRate);
    float phase = 0;
    for (size_t i = 0; i < len; ++i) {
      const float u = float(i) / float(len);
      const float hz = top * (1 + drop * u) * (1 + 0.04f * std::sin(kTwoPi * 30 * u * chirpSeconds));
      phase += kTwoPi * hz / kRate;
      const float env = std::sin(3.14159265f * u);
      out[(start + i) % out.size()] += level * env * env * std::sin(phase);
    }
    start += len + size_t(gap * kRate);
  }
}

// The city: a low roar of traffic far away, a few cars passing nearer (a swell of tyre noise
// that rises and falls), and the mains hum of the buildings, barely there.
void AddCity(std::vector<float>& out, Noise& rng, float level) {
  const size_t n = out.size(), fade = size_t(0.5f * kRate);
  const float seconds = float(n) / kRate;
  std::vector<float> x(n + fade, 0.0f);
  OnePole roar1(rng.Range(90, 140)), roar2(rng.Range(110, 160)), tyre1(900), tyre2(250);
  const float swell = WholeCycles(0.08f, seconds);
  const int cars = 3;
  float carAt[cars], carLength[cars];
  for (int c = 0; c < cars; ++c) {
    carAt[c] = rng.Range(0, seconds);
    carLength[c] = rng.Range(2.5f, 4.0f);
  }
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = float(i % n) / kRate;
    const float w = rng.White();
    float pass = 0;
    for (int c = 0; c < cars; ++c) {
      // The distance round the loop, so a car passing at the seam is whole on both sides.
      float d = std::fabs(t - carAt[c]);
      d = std::min(d, seconds - d);
      const float u = d / (carLength[c] * 0.5f);
      if (u < 1) pass += (1 - u * u) * (1 - u * u);
    }
    const float roar = roar2.Low(roar1.Low(w)) * 12 * (0.85f + 0.15f * std::sin(kTwoPi * swell * t));
    const float tyres = tyre2.High(tyre1.Low(w)) * 1.4f * pass;
    const float hum = 0.04f * (std::sin(kTwoPi * 50 * t) + 0.5f * std::sin(kTwoPi * 100 * t));
    x[i] = roar + tyres + hum;
  }
  const std::vector<float> y = LoopSeam(x, n, fade);
  for (size_t i = 0; i < n; ++i) out[i] += level * y[i];
}

}  // namespace

AudioClipPtr ParkAmbience::Make(Ambience kind, uint32_t seed) {
  if (kind == Ambience::None) return nullptr;
  Noise rng(Mix(seed, 20, int(kind)));
  std::vector<float> x(size_t(kLoopSeconds * kRate), 0.0f);
  switch (kind) {
    case Ambience::Birds: {
      AddWind(x, rng, 0.35f);
      for (int p = 0; p < 9; ++p)
        AddBirdPhrase(x, rng, size_t(rng.Range(0, 1) * float(x.size())), rng.Range(0.25f, 0.6f));
      break;
    }
    case Ambience::Wind: {
      AddWind(x, rng, 1.0f);
      for (int p = 0; p < 2; ++p)
        AddBirdPhrase(x, rng, size_t(rng.Range(0, 1) * float(x.size())), rng.Range(0.1f, 0.2f));
      break;
    }
    case Ambience::City: {
      AddCity(x, rng, 1.0f);
      AddWind(x, rng, 0.35f);
      break;
    }
    case Ambience::None: break;
  }
  StartAtZeroCrossing(x);
  return Finish(std::string("ambience_") + AmbienceName(kind), x, 0.5f);
}

AudioClipPtr ParkAmbience::Loop(Ambience kind) {
  // Made on first use (a park opened), so the menu does not wait for the air of every park.
  static std::array<AudioClipPtr, 4> made;
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  AudioClipPtr& clip = made[size_t(kind)];
  if (!clip) clip = Make(kind, 20240611u);
  return clip;
}

void ParkAmbience::Start() {
  engine::AudioSource* audio = audioSource.Get();
  if (!audio || kind == Ambience::None) return;
  audio->SetClip(Loop(kind));
  audio->loop = true;
  audio->volume = kVolume;
  audio->Play();
}

std::unique_ptr<engine::Component> ParkAmbience::Clone() const {
  auto copy = std::make_unique<ParkAmbience>();
  copy->kind = kind;
  return copy;
}

ParkAmbience* ParkAmbience::AddTo(engine::Scene& scene, Ambience kind) {
  engine::GameObject* o = scene.CreateObject("Ambience");
  auto* audio = o->AddComponent<engine::AudioSource>();
  auto* air = o->AddComponent<ParkAmbience>();
  air->kind = kind;
  air->audioSource.Reset(audio);
  return air;
}
