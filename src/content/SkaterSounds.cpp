#include "content/SkaterSounds.h"

#include <algorithm>
#include <cmath>
#include <string>

using engine::AudioClip;
using engine::AudioClipPtr;

namespace {

constexpr float kRate = float(SkaterSounds::kSampleRate);
constexpr float kTwoPi = 6.283185307f;

// A small seeded generator, so the sounds do not depend on the standard library's engines.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed * 747796405u + 2891336453u) {}
  float White() {  // -1..1
    state_ = state_ * 1664525u + 1013904223u;
    uint32_t x = state_ ^ (state_ >> 15);
    x *= 2246822519u;
    x ^= x >> 13;
    return float(x >> 8) / float(1u << 23) - 1.0f;
  }
  float Range(float lo, float hi) { return lo + (White() * 0.5f + 0.5f) * (hi - lo); }

 private:
  uint32_t state_;
};

struct OnePole {
  float a, y = 0;
  explicit OnePole(float cutoffHz) : a(1 - std::exp(-kTwoPi * cutoffHz / kRate)) {}
  float Low(float x) { return y += a * (x - y); }
  float High(float x) { return x - Low(x); }
};

// A two-pole resonator: rings at `hz` and fades with `decay` seconds to -60 dB.
struct Resonator {
  float b1, b2, y1 = 0, y2 = 0, gain;
  Resonator(float hz, float bandwidthHz) {
    float r = std::exp(-kTwoPi * bandwidthHz / kRate);
    b1 = 2 * r * std::cos(kTwoPi * hz / kRate);
    b2 = -r * r;
    gain = 1 - r;
  }
  float Step(float x) {
    float y = gain * x + b1 * y1 + b2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

uint32_t Mix(uint32_t seed, int kind, int variant) {
  return seed * 2654435761u + uint32_t(kind) * 97u + uint32_t(variant) * 7919u;
}

// Scales to a peak of `peak` of full scale and converts to 16-bit samples.
AudioClipPtr Finish(const std::string& name, std::vector<float>& x, float peak = 0.8f) {
  float m = 0;
  for (float v : x) m = std::max(m, std::fabs(v));
  float k = m > 0 ? peak / m : 0;
  std::vector<int16_t> s(x.size());
  for (size_t i = 0; i < x.size(); ++i) s[i] = int16_t(std::lround(std::clamp(x[i] * k, -1.0f, 1.0f) * 32767.0f));
  return std::make_shared<AudioClip>(name, SkaterSounds::kSampleRate, std::move(s));
}

// Makes `x` (length n + fade) loop seamlessly over its first n samples: the tail past n is
// cross-faded into the start, so the last kept sample runs on into the first.
std::vector<float> LoopSeam(const std::vector<float>& x, size_t n, size_t fade) {
  std::vector<float> y(x.begin(), x.begin() + n);
  for (size_t i = 0; i < fade; ++i) {
    float w = float(i) / float(fade);
    // Equal-power weights keep the noise's loudness even through the fade.
    y[i] = x[i] * std::sin(w * 1.5707963f) + x[n + i] * std::cos(w * 1.5707963f);
  }
  return y;
}

// Turns a looping clip round so it starts at its quietest upward zero crossing: a source that
// is restarted (a new rolling clip every physics step) then starts without a click.
void StartAtZeroCrossing(std::vector<float>& y) {
  size_t best = 0;
  float bestValue = 1e30f;
  for (size_t i = 1; i < y.size(); ++i)
    if (y[i - 1] < 0 && y[i] >= 0 && y[i] - y[i - 1] < bestValue) {
      bestValue = y[i] - y[i - 1];
      best = i;
    }
  std::rotate(y.begin(), y.begin() + best, y.end());
}

float Envelope(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

}  // namespace

AudioClipPtr SkaterSounds::Pop(int variant, uint32_t seed) {
  Noise rng(Mix(seed, 1, variant));
  size_t n = size_t(0.28f * kRate);
  std::vector<float> x(n, 0.0f);
  // The tail strikes the ground: a hard click, the deck's wooden body ringing briefly, and the
  // wheels slapping down a moment later.
  Resonator body(rng.Range(160, 220), 60), crack(rng.Range(800, 1100), 180), slap(rng.Range(380, 480), 120);
  OnePole air(3500);
  float slapAt = rng.Range(0.05f, 0.08f);
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / kRate;
    float click = t < 0.004f ? rng.White() * (1 - t / 0.004f) : 0.0f;
    float ts = t - slapAt;
    float knock = ts >= 0 && ts < 0.006f ? rng.White() * 0.5f * (1 - ts / 0.006f) : 0.0f;
    float v = 9 * body.Step(click) + 5 * crack.Step(click) + 6 * slap.Step(knock) + air.Low(click) * 0.6f;
    x[i] = v * Envelope(t, 0.0005f, 0.07f);
  }
  return Finish("pop_" + std::to_string(variant + 1), x);
}

AudioClipPtr SkaterSounds::Land(int variant, uint32_t seed) {
  Noise rng(Mix(seed, 2, variant));
  size_t n = size_t(0.45f * kRate);
  std::vector<float> x(n, 0.0f);
  // Four wheels and the deck hit the ground at once: a low thump, a short rattle of the trucks.
  float thump = rng.Range(62, 85);
  Resonator deck(rng.Range(140, 190), 45), truck(rng.Range(1500, 2100), 300);
  OnePole dull(900);
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / kRate;
    float hit = t < 0.012f ? rng.White() * (1 - t / 0.012f) : 0.0f;
    float rattle = t < 0.12f ? rng.White() * std::exp(-t / 0.03f) * (0.6f + 0.4f * std::sin(kTwoPi * 38 * t)) : 0.0f;
    float boom = std::sin(kTwoPi * thump * t * (1 - 0.25f * t)) * Envelope(t, 0.002f, 0.09f);
    x[i] = 1.1f * boom + 5 * deck.Step(hit) + 2.5f * truck.Step(rattle) + 0.5f * dull.Low(hit);
  }
  return Finish("land_" + std::to_string(variant + 1), x);
}

AudioClipPtr SkaterSounds::Rolling(int variant, uint32_t seed) {
  Noise rng(Mix(seed, 3, variant));
  size_t n = size_t(1.2f * kRate), fade = size_t(0.1f * kRate);
  std::vector<float> x(n + fade, 0.0f);
  // Urethane on concrete: a low roar with a little grit, and the ticks of slab joints that
  // repeat with the loop.
  OnePole roar(rng.Range(160, 260)), roar2(rng.Range(160, 260)), grit(2500);
  int joints = 2 + variant % 2;
  for (size_t i = 0; i < x.size(); ++i) {
    float t = float(i % n) / kRate;
    float w = rng.White();
    float v = 3.2f * roar2.Low(roar.Low(w)) + 0.08f * grit.High(w);
    for (int j = 0; j < joints; ++j) {
      float tj = t - (float(j) + 0.3f) * 1.2f / float(joints);
      if (tj >= 0 && tj < 0.03f) v += 0.5f * std::sin(kTwoPi * 95 * tj) * std::exp(-tj / 0.008f);
    }
    x[i] = v * (0.9f + 0.1f * std::sin(kTwoPi * t / 1.2f * 2));
  }
  auto y = LoopSeam(x, n, fade);
  StartAtZeroCrossing(y);
  return Finish("rolling_" + std::to_string(variant + 1), y, 0.6f);
}

AudioClipPtr SkaterSounds::RollingWood(int variant, uint32_t seed) {
  Noise rng(Mix(seed, 7, variant));
  size_t n = size_t(1.2f * kRate), fade = size_t(0.1f * kRate);
  std::vector<float> x(n + fade, 0.0f);
  // Wheels on a wooden ramp: the hollow frame under the sheet booms low, the rumble is softer
  // than on concrete, and the seams between the sheets knock often and woodenly.
  OnePole roar(rng.Range(220, 320)), soft(900);
  Resonator hollow(rng.Range(85, 120), 25), board(rng.Range(230, 290), 60);
  int seams = 4 + variant % 2;
  for (size_t i = 0; i < x.size(); ++i) {
    float t = float(i % n) / kRate;
    float w = rng.White();
    float knock = 0;
    for (int j = 0; j < seams; ++j) {
      float tj = t - (float(j) + 0.2f) * 1.2f / float(seams);
      if (tj >= 0 && tj < 0.004f) knock += rng.White() * (1 - tj / 0.004f);
    }
    float rumble = roar.Low(w);
    x[i] = 1.6f * rumble + 14 * hollow.Step(rumble + 0.5f * knock) + 7 * board.Step(knock) + 0.05f * soft.Low(w);
  }
  auto y = LoopSeam(x, n, fade);
  StartAtZeroCrossing(y);
  return Finish("rolling_wood_" + std::to_string(variant + 1), y, 0.6f);
}

AudioClipPtr SkaterSounds::RollingMetal(int variant, uint32_t seed) {
  Noise rng(Mix(seed, 8, variant));
  size_t n = size_t(1.2f * kRate), fade = size_t(0.1f * kRate);
  std::vector<float> x(n + fade, 0.0f);
  // Wheels on a steel plate: a smooth rumble that sets the plate ringing at a few inharmonic
  // partials, brighter and more hollow than concrete, with little grit.
  OnePole roar(rng.Range(180, 260)), roar2(rng.Range(200, 280)), hiss(3000);
  float base = rng.Range(330, 420);
  Resonator ring1(base, 6), ring2(base * 2.76f, 10), ring3(base * 5.4f, 16);
  for (size_t i = 0; i < x.size(); ++i) {
    float t = float(i % n) / kRate;
    float w = rng.White();
    float rumble = roar2.Low(roar.Low(w));
    float excite = 0.4f * rumble + 0.02f * w;
    x[i] = 2.4f * rumble + 6 * ring1.Step(excite) + 4 * ring2.Step(excite) + 2.5f * ring3.Step(excite) +
           0.04f * hiss.High(w) * (0.9f + 0.1f * std::sin(kTwoPi * t / 1.2f * 3));
  }
  auto y = LoopSeam(x, n, fade);
  StartAtZeroCrossing(y);
  return Finish("rolling_metal_" + std::to_string(variant + 1), y, 0.6f);
}

AudioClipPtr SkaterSounds::Slam(int variant, uint32_t seed) {
  Noise rng(Mix(seed, 9, variant));
  size_t n = size_t(0.9f * kRate);
  std::vector<float> x(n, 0.0f);
  // The rider hits the ground: a deep body thump, the scuff of clothes sliding to a stop, and
  // the board clattering away on its own a moment later.
  float thump = rng.Range(48, 62);
  OnePole scuffLow(rng.Range(700, 1100)), scuffHigh(200), dull(500);
  Resonator deck(rng.Range(150, 200), 40), truck(rng.Range(1400, 1900), 250);
  float clatter[3] = {rng.Range(0.12f, 0.2f), rng.Range(0.28f, 0.38f), rng.Range(0.45f, 0.6f)};
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / kRate;
    float hit = t < 0.02f ? rng.White() * (1 - t / 0.02f) : 0.0f;
    float boom = std::sin(kTwoPi * thump * t * (1 - 0.3f * t)) * Envelope(t, 0.003f, 0.12f);
    float scuff = scuffHigh.High(scuffLow.Low(rng.White())) * Envelope(t, 0.02f, 0.18f);
    float knock = 0;
    for (int k = 0; k < 3; ++k) {
      float tk = t - clatter[k];
      if (tk >= 0 && tk < 0.006f) knock += rng.White() * (1 - tk / 0.006f) / float(k + 1);
    }
    x[i] = 1.4f * boom + 2.5f * dull.Low(hit) + 1.2f * scuff + 5 * deck.Step(knock) + 1.5f * truck.Step(knock);
  }
  return Finish("slam_" + std::to_string(variant + 1), x, 0.9f);
}

AudioClipPtr SkaterSounds::GrindRail(int variant, uint32_t seed) {
  Noise rng(Mix(seed, 4, variant));
  size_t n = size_t(1.4f * kRate), fade = size_t(0.12f * kRate);
  float seconds = float(n) / kRate;
  // Steel trucks sliding on a steel rail: a bright, wavering screech over hissing grit. The
  // partials are inharmonic, as a struck tube's are. Each tone and its wavering complete whole
  // cycles over the loop, so only the hiss needs the cross-fade at the seam.
  auto wholeCycles = [&](float hz) { return std::round(hz * seconds) / seconds; };
  float base = rng.Range(520, 760);
  const float ratios[] = {1.0f, 2.76f, 5.40f, 8.93f};
  float waver = wholeCycles(rng.Range(5, 8)), shimmer = wholeCycles(rng.Range(2, 4));
  std::vector<float> hissPart(n + fade, 0.0f);
  OnePole hiss(1800);
  for (float& v : hissPart) v = 0.5f * hiss.High(rng.White());
  std::vector<float> y = LoopSeam(hissPart, n, fade);
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / kRate;
    float v = 0;
    for (int k = 0; k < 4; ++k) {
      float amp = (0.7f + 0.3f * std::sin(kTwoPi * (waver * (k + 1) * t + k))) / float(k + 1);
      v += amp * std::sin(kTwoPi * wholeCycles(base * ratios[k]) * t);
    }
    y[i] += 0.45f * v * (0.8f + 0.2f * std::sin(kTwoPi * shimmer * t));
  }
  StartAtZeroCrossing(y);
  return Finish("grind_rail_" + std::to_string(variant + 1), y, 0.7f);
}

AudioClipPtr SkaterSounds::GrindRailLand(int variant, uint32_t seed) {
  Noise rng(Mix(seed, 5, variant));
  size_t n = size_t(0.7f * kRate);
  std::vector<float> x(n, 0.0f);
  // The trucks clank onto the rail: a metallic strike that rings out.
  float base = rng.Range(330, 470);
  const float ratios[] = {1.0f, 2.76f, 5.40f, 8.93f, 13.3f};
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / kRate;
    float v = 0;
    for (int k = 0; k < 5; ++k)
      v += std::sin(kTwoPi * base * ratios[k] * t) * std::exp(-t * (4.0f + 5.0f * k)) / float(k + 1);
    float strike = t < 0.01f ? rng.White() * (1 - t / 0.01f) : 0.0f;
    x[i] = v * Envelope(t, 0.001f, 10) + 0.8f * strike;
  }
  return Finish("grind_rail_land_" + std::to_string(variant + 1), x);
}

AudioClipPtr SkaterSounds::GrindConcrete(int variant, uint32_t seed) {
  Noise rng(Mix(seed, 6, variant));
  size_t n = size_t(1.3f * kRate), fade = size_t(0.12f * kRate);
  std::vector<float> x(n + fade, 0.0f);
  // Trucks scraping a concrete edge: coarse band-limited noise with an uneven, grainy pulse.
  Resonator band(rng.Range(700, 1000), 500), band2(rng.Range(2200, 2800), 900);
  OnePole grain(rng.Range(12, 20));
  for (size_t i = 0; i < x.size(); ++i) {
    float w = rng.White();
    float g = 0.6f + 4.0f * std::fabs(grain.Low(w));
    x[i] = g * (3 * band.Step(w) + 1.5f * band2.Step(w));
  }
  auto y = LoopSeam(x, n, fade);
  StartAtZeroCrossing(y);
  return Finish("grind_concrete_" + std::to_string(variant + 1), y, 0.7f);
}

SkaterSounds SkaterSounds::Make(uint32_t seed) {
  SkaterSounds s;
  for (int v = 0; v < kVariants; ++v) {
    s.land.push_back(Land(v, seed));
    s.pop.push_back(Pop(v, seed));
    s.rolling.push_back(Rolling(v, seed));
    s.rolling_wood.push_back(RollingWood(v, seed));
    s.rolling_metal.push_back(RollingMetal(v, seed));
    s.slam.push_back(Slam(v, seed));
    s.grind_rail.push_back(GrindRail(v, seed));
    s.grind_rail_land.push_back(GrindRailLand(v, seed));
    s.grind_concrete.push_back(GrindConcrete(v, seed));
  }
  return s;
}

const SkaterSounds& SkaterSounds::Shared() {
  static const SkaterSounds sounds = Make(20240611u);
  return sounds;
}
