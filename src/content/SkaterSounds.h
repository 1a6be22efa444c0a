#pragma once
// The skater's sounds, synthesised by the game itself (there are no sound files): several
// variants of each, mono 16-bit at 22050 Hz. The same seed always gives the same samples.
// The rolling clips (one set per surface the wheels roll on), "grind_rail" and "grind_concrete"
// loop without a click at the seam.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

class SkaterSounds {
 public:
  static constexpr int kSampleRate = 22050;
  static constexpr int kVariants = 3;

  std::vector<engine::AudioClipPtr> land, pop, rolling;
  std::vector<engine::AudioClipPtr> rolling_wood, rolling_metal;  // "rolling" is on concrete
  std::vector<engine::AudioClipPtr> slam;                         // the rider hits the ground
  std::vector<engine::AudioClipPtr> grind_rail, grind_rail_land, grind_concrete;

  // Made once per process; the clips are shared by every scene.
  static const SkaterSounds& Shared();
  static SkaterSounds Make(uint32_t seed);

  // One clip of each kind; `variant` varies pitch, colour and timing.
  static engine::AudioClipPtr Land(int variant, uint32_t seed);
  static engine::AudioClipPtr Pop(int variant, uint32_t seed);
  static engine::AudioClipPtr Rolling(int variant, uint32_t seed);
  static engine::AudioClipPtr RollingWood(int variant, uint32_t seed);
  static engine::AudioClipPtr RollingMetal(int variant, uint32_t seed);
  static engine::AudioClipPtr Slam(int variant, uint32_t seed);
  static engine::AudioClipPtr GrindRail(int variant, uint32_t seed);
  static engine::AudioClipPtr GrindRailLand(int variant, uint32_t seed);
  static engine::AudioClipPtr GrindConcrete(int variant, uint32_t seed);
};
