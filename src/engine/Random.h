#pragma once
// Seedable uniform random numbers for game logic (not for secrets).
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(uint32_t seed = 12345) : gen_(seed) {}
  void Seed(uint32_t seed) { gen_.seed(seed); }
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen_);
  }
  // Uniform float in [min, max].
  float Range(float min, float max) { return std::uniform_real_distribution<float>(min, max)(gen_); }

 private:
  std::mt19937 gen_;
};

}  // namespace engine
