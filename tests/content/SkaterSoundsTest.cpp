// The synthesised skater sounds: audible, varied, the same every run, and the looping ones
// without a click at the seam or at a restart.
#include <gtest/gtest.h>

#include <cmath>

#include "content/MusicLoop.h"
#include "content/ParkAmbience.h"
#include "content/SkaterSounds.h"
#include "engine/audio/ClipBands.h"

using engine::AudioClipPtr;

namespace {

double Rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t v : s) sum += double(v) * v;
  return std::sqrt(sum / double(s.size()));
}

// Typical size of one sample-to-sample step.
double StepRms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (size_t i = 1; i < s.size(); ++i) sum += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
  return std::sqrt(sum / double(s.size() - 1));
}

struct Kind {
  const char* name;
  const std::vector<AudioClipPtr>* clips;
  bool loops;
};

TEST(SkaterSounds, EveryKindHasSeveralAudibleDistinctVariants) {
  const SkaterSounds& s = SkaterSounds::Shared();
  const Kind kinds[] = {{"land", &s.land, false},
                        {"pop", &s.pop, false},
                        {"rolling", &s.rolling, true},
                        {"grind_rail", &s.grind_rail, true},
                        {"grind_rail_land", &s.grind_rail_land, false},
                        {"grind_concrete", &s.grind_concrete, true},
                        {"rolling_wood", &s.rolling_wood, true},
                        {"rolling_metal", &s.rolling_metal, true},
                        {"slam", &s.slam, false},
                        {"grind_wood", &s.grind_wood, true},
                        {"slide_metal", &s.slide_metal, true},
                        {"slide_concrete", &s.slide_concrete, true},
                        {"slide_wood", &s.slide_wood, true},
                        {"pop_snap", &s.pop_snap, false}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    ASSERT_GE(k.clips->size(), 2u);
    for (size_t v = 0; v < k.clips->size(); ++v) {
      const auto& clip = *(*k.clips)[v];
      EXPECT_EQ(clip.sampleRate, SkaterSounds::kSampleRate);
      EXPECT_GT(clip.length(), 0.1f);
      EXPECT_GT(Rms(clip.samples), 1000.0);  // clearly audible, not a near-silent buffer
      if (v > 0) {
        EXPECT_NE(clip.samples, (*k.clips)[v - 1]->samples);
      }
      if (!k.loops) continue;
      // A looping clip runs on from its last sample into its first like anywhere inside it, and
      // starts near zero so a restart does not click either.
      double step = StepRms(clip.samples);
      EXPECT_LT(std::abs(double(clip.samples.front()) - clip.samples.back()), 4 * step);
      EXPECT_LT(std::abs(double(clip.samples.front())), 4 * step);
    }
  }
}

// A looping clip runs on from its last sample into its first like anywhere inside it, and
// starts near zero so a restart does not click either.
void ExpectSeamless(const engine::AudioClip& clip) {
  const double step = StepRms(clip.samples);
  EXPECT_LT(std::abs(double(clip.samples.front()) - clip.samples.back()), 4 * step);
  EXPECT_LT(std::abs(double(clip.samples.front())), 4 * step);
}

// How bright a sound is: the typical sample-to-sample step against the level.
double Brightness(const engine::AudioClip& clip) { return StepRms(clip.samples) / Rms(clip.samples); }

TEST(ParkAirAndMusic, LoopWithoutASeamAndSoundLikeWhatTheyAre) {
  const engine::AudioClipPtr birds = ParkAmbience::Loop(Ambience::Birds), wind = ParkAmbience::Loop(Ambience::Wind),
                             city = ParkAmbience::Loop(Ambience::City);
  EXPECT_EQ(ParkAmbience::Loop(Ambience::None), nullptr);
  for (const auto& clip : {birds, wind, city, music::Loop()}) {
    SCOPED_TRACE(clip->name);
    EXPECT_GT(Rms(clip->samples), 1000.0);
    ExpectSeamless(*clip);
  }
  EXPECT_NEAR(birds->length(), ParkAmbience::kLoopSeconds, 1e-3);
  EXPECT_NEAR(music::Loop()->length(), music::LoopSeconds(), 1e-3);
  // Birdsong is high and bright; a city's traffic and the wind are a low rush.
  EXPECT_GT(Brightness(*birds), 1.5 * Brightness(*city));
  EXPECT_GT(Brightness(*birds), 1.5 * Brightness(*wind));
}

// The deck sliding sounds like what it slides on: a low rasp on concrete, a dry scrape in the
// middle band on wood (no boom under it), a bright hiss on metal, each clearly apart.
TEST(SkaterSounds, TheSlidesSoundLikeWhatTheDeckSlidesOn) {
  const SkaterSounds& s = SkaterSounds::Shared();
  const struct {
    const char* what;
    const std::vector<AudioClipPtr>* clips;
    double lowestCentroid, highestCentroid, mostLow, leastMid;
  } cases[] = {
      {"concrete", &s.slide_concrete, 250, 600, 0.6, 0.35},
      {"wood", &s.slide_wood, 900, 1600, 0.25, 0.6},
      {"metal", &s.slide_metal, 1900, 3500, 0.1, 0.4},
  };
  for (const auto& c : cases) {
    for (const AudioClipPtr& clip : *c.clips) {
      SCOPED_TRACE(clip->name);
      const engine::ClipBands m = engine::MeasureBands(*clip);
      EXPECT_GE(m.centroidHz, c.lowestCentroid);
      EXPECT_LE(m.centroidHz, c.highestCentroid);
      EXPECT_LE(m.low, c.mostLow);
      EXPECT_GE(m.mid, c.leastMid);
    }
  }
}

TEST(SkaterSounds, TheSameSeedGivesTheSameSamples) {
  SkaterSounds a = SkaterSounds::Make(7), b = SkaterSounds::Make(7), c = SkaterSounds::Make(8);
  for (size_t v = 0; v < a.rolling.size(); ++v) {
    EXPECT_EQ(a.rolling[v]->samples, b.rolling[v]->samples);
    EXPECT_EQ(a.pop[v]->samples, b.pop[v]->samples);
    EXPECT_EQ(a.grind_concrete[v]->samples, b.grind_concrete[v]->samples);
  }
  EXPECT_NE(a.pop[0]->samples, c.pop[0]->samples);
}

}  // namespace
