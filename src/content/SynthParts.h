#pragma once
// The small building blocks the game's sounds are made of: a seeded noise source, one-pole
// filters, a ringing resonator, loop seams and the conversion to 16-bit clips. Every sound the
// game plays (the board, the parks' air, the menus' clicks, the music) is made from these at
// 22050 samples per second, the same every run for the same seed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace synth {

constexpr int kSampleRate = 22050;
constexpr float kRate = float(kSampleRate);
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

// A two-pole resonator: rings at `hz` with a bandwidth of `bandwidthHz`.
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

inline uint32_t Mix(uint32_t seed, int kind, int variant) {
  return seed * 2654435761u + uint32_t(kind) * 97u + uint32_t(variant) * 7919u;
}

// Scales to a peak of `peak` of full scale and converts to 16-bit samples.
inline engine::AudioClipPtr Finish(const std::string& name, const std::vector<float>& x, float peak = 0.8f) {
  float m = 0;
  for (float v : x) m = std::max(m, std::fabs(v));
  float k = m > 0 ? peak / m : 0;
  std::vector<int16_t> s(x.size());
  for (size_t i = 0; i < x.size(); ++i) s[i] = int16_t(std::lround(std::clamp(x[i] * k, -1.0f, 1.0f) * 32767.0f));
  return std::make_shared<engine::AudioClip>(name, kSampleRate, std::move(s));
}

// Makes `x` (length n + fade) loop seamlessly over its first n samples: the tail past n is
// cross-faded into the start, so the last kept sample runs on into the first.
inline std::vector<float> LoopSeam(const std::vector<float>& x, size_t n, size_t fade) {
  std::vector<float> y(x.begin(), x.begin() + long(n));
  for (size_t i = 0; i < fade; ++i) {
    float w = float(i) / float(fade);
    // Equal-power weights keep the noise's loudness even through the fade.
    y[i] = x[i] * std::sin(w * 1.5707963f) + x[n + i] * std::cos(w * 1.5707963f);
  }
  return y;
}

// Turns a looping clip round so it starts at its quietest upward zero crossing: a source that
// is restarted then starts without a click.
inline void StartAtZeroCrossing(std::vector<float>& y) {
  size_t best = 0;
  float bestValue = 1e30f;
  for (size_t i = 1; i < y.size(); ++i)
    if (y[i - 1] < 0 && y[i] >= 0 && y[i] - y[i - 1] < bestValue) {
      bestValue = y[i] - y[i - 1];
      best = i;
    }
  std::rotate(y.begin(), y.begin() + long(best), y.end());
}

// A looping clip from `x` (length n + fade): seamed over its first n samples, started at a zero
// crossing, then scaled and named.
inline engine::AudioClipPtr FinishLoop(const std::string& name, const std::vector<float>& x, size_t n, size_t fade,
                                       float peak) {
  std::vector<float> y = LoopSeam(x, n, fade);
  StartAtZeroCrossing(y);
  return Finish(name, y, peak);
}

inline float Envelope(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// A frequency near `hz` that completes whole cycles over a loop of `seconds`, so a tone or a
// slow sway runs on across the seam.
inline float WholeCycles(float hz, float seconds) { return std::max(1.0f, std::round(hz * seconds)) / seconds; }

}  // namespace synth
