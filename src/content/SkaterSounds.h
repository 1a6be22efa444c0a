#pragma once
// The skater's sounds, synthesised by the game itself (there are no sound files): several
// variants of each, mono 16-bit at 22050 Hz. The same seed always gives the same samples.
// The rolling clips (one set per surface the wheels roll on), the grinds and the slides loop without a click at the
// seam.
#include <cstdint>
#include <vector>

#include "content/SurfaceClips.h"
#include "engine/audio/AudioClip.h"

class SkaterSounds {
 public:
  static constexpr int kSampleRate = 22050;
  static constexpr int kVariants = 3;

  std::vector<engine::AudioClipPtr> land, pop, rolling;
  std::vector<engine::AudioClipPtr> rolling_wood, rolling_metal;  // "rolling" is on concrete
  std::vector<engine::AudioClipPtr> slam;                         // the rider hits the ground
  std::vector<engine::AudioClipPtr> grind_rail, grind_rail_land, grind_concrete;
  std::vector<engine::AudioClipPtr> grind_wood;                               // trucks on a wooden edge
  std::vector<engine::AudioClipPtr> slide_metal, slide_concrete, slide_wood;  // the deck sliding
  std::vector<engine::AudioClipPtr> pop_snap;                                 // a hard pop's crack

  // The same clips as tables by surface.
  SurfaceClips Rollings() const { return {rolling, rolling_wood, rolling_metal}; }
  SurfaceClips Grinds() const { return {grind_concrete, grind_wood, grind_rail}; }
  SurfaceClips Slides() const { return {slide_concrete, slide_wood, slide_metal}; }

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
  static engine::AudioClipPtr GrindWood(int variant, uint32_t seed);
  static engine::AudioClipPtr SlideMetal(int variant, uint32_t seed);
  static engine::AudioClipPtr SlideConcrete(int variant, uint32_t seed);
  static engine::AudioClipPtr SlideWood(int variant, uint32_t seed);
  static engine::AudioClipPtr PopSnap(int variant, uint32_t seed);
};
