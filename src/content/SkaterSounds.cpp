#include "content/SkaterSounds.h"

#include "content/SynthParts.h"

#include <algorithm>
#include <cmath>
#include <string>

using engine::AudioClip;
using engine::AudioClipPtr;

namespace {

using namespace synth;

// 1.3 s loops with a 0.12 s seam.
const size_t kScrapeSamples = size_t(1.3f * kRate), kScrapeFade = size_t(0.12f * kRate);

// Something scraping concrete: two noise bands, pulsed by a slow random grain.
struct ConcreteScrape {
  struct Band {
    float lowestHz, highestHz, widthHz;
  };
  struct Grain {
    float slowestHz, fastestHz;
  };
  Band low, high;
  Grain grain;
  float grainFloor, grainDepth, highMix;

  // Draws its band and grain rates from `rng` first, then the noise.
  std::vector<float> Samples(Noise& rng) const {
    Resonator lowBand(rng.Range(low.lowestHz, low.highestHz), low.widthHz);
    Resonator highBand(rng.Range(high.lowestHz, high.highestHz), high.widthHz);
    OnePole pulse(rng.Range(grain.slowestHz, grain.fastestHz));
    std::vector<float> x(kScrapeSamples + kScrapeFade, 0.0f);
    for (float& v : x) {
      float w = rng.White();
      float g = grainFloor + grainDepth * std::fabs(pulse.Low(w));
      v = g * (3 * lowBand.Step(w) + highMix * highBand.Step(w));
    }
    return x;
  }
};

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
  return FinishLoop("rolling_" + std::to_string(variant + 1), x, n, fade, 0.6f);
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
  return FinishLoop("rolling_wood_" + std::to_string(variant + 1), x, n, fade, 0.6f);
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
  return FinishLoop("rolling_metal_" + std::to_string(variant + 1), x, n, fade, 0.6f);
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
  // Trucks scraping a concrete edge: coarse band-limited noise with an uneven, grainy pulse.
  Noise rng(Mix(seed, 6, variant));
  const ConcreteScrape trucks{{700, 1000, 500}, {2200, 2800, 900}, {12, 20}, 0.6f, 4.0f, 1.5f};
  return FinishLoop("grind_concrete_" + std::to_string(variant + 1), trucks.Samples(rng), kScrapeSamples,
                    kScrapeFade, 0.7f);
}

AudioClipPtr SkaterSounds::GrindWood(int variant, uint32_t seed) {
  Noise rng(Mix(seed, 10, variant));
  size_t n = size_t(1.3f * kRate), fade = size_t(0.12f * kRate);
  std::vector<float> x(n + fade, 0.0f);
  // Trucks grinding a wooden edge: a dry, papery scrape, darker than concrete's, over the low
  // knock of the hollow bench or deck frame the axles drum on.
  Resonator band(rng.Range(450, 650), 350), hollow(rng.Range(110, 150), 30);
  OnePole grain(rng.Range(25, 40)), dull(1600);
  const float knockEvery = 1.3f / float(6 + variant % 3);
  for (size_t i = 0; i < x.size(); ++i) {
    float t = float(i % n) / kRate;
    float w = rng.White();
    float g = 0.4f + 3.0f * std::fabs(grain.Low(w));
    float tk = std::fmod(t, knockEvery);
    float knock = tk < 0.003f ? rng.White() * (1 - tk / 0.003f) : 0.0f;
    x[i] = g * (3.0f * band.Step(w) + 0.3f * dull.Low(w)) + 5 * hollow.Step(knock + 0.05f * w);
  }
  return FinishLoop("grind_wood_" + std::to_string(variant + 1), x, n, fade, 0.7f);
}

AudioClipPtr SkaterSounds::SlideMetal(int variant, uint32_t seed) {
  Noise rng(Mix(seed, 11, variant));
  size_t n = size_t(1.4f * kRate), fade = size_t(0.12f * kRate);
  std::vector<float> x(n + fade, 0.0f);
  // The deck sliding on a metal rail: wood on steel is smoother and lower than the trucks'
  // screech, a steady hiss with the rail humming faintly under it.
  OnePole hissLow(rng.Range(1200, 1600)), hissHigh(300);
  float base = rng.Range(300, 420);
  Resonator hum(base, 8), hum2(base * 2.76f, 14);
  OnePole sway(3);
  for (size_t i = 0; i < x.size(); ++i) {
    float w = rng.White();
    float s = 0.8f + 0.4f * std::fabs(sway.Low(rng.White()) * 20);
    float hiss = hissHigh.High(hissLow.Low(w));
    x[i] = s * (1.2f * hiss + 5 * hum.Step(0.2f * w) + 3 * hum2.Step(0.15f * w));
  }
  return FinishLoop("slide_metal_" + std::to_string(variant + 1), x, n, fade, 0.6f);
}

AudioClipPtr SkaterSounds::SlideConcrete(int variant, uint32_t seed) {
  // The deck sliding on a concrete ledge: a low, coarse rasp, the wax catching unevenly.
  Noise rng(Mix(seed, 12, variant));
  const ConcreteScrape deck{{350, 500, 400}, {1200, 1600, 700}, {6, 10}, 0.5f, 5.0f, 0.8f};
  return FinishLoop("slide_concrete_" + std::to_string(variant + 1), deck.Samples(rng), kScrapeSamples,
                    kScrapeFade, 0.65f);
}

AudioClipPtr SkaterSounds::SlideWood(int variant, uint32_t seed) {
  Noise rng(Mix(seed, 13, variant));
  std::vector<float> x(kScrapeSamples + kScrapeFade, 0.0f);
  // The deck's wax dragging over a wooden edge: a dry, papery scrape in the middle band (higher
  // than concrete's rasp, without metal's hiss and hum), the fibres catching and letting go in
  // quick, uneven grains, and every so often a harder catch that knocks the hollow under the
  // planks.
  Resonator body(rng.Range(900, 1200), 900), bite(rng.Range(1900, 2300), 900), hollow(rng.Range(170, 220), 40);
  OnePole dry(rng.Range(3000, 3500)), under(250), fibres(rng.Range(45, 70));
  float catchLeft = 0;  // samples of the catch under way
  for (float& v : x) {
    const float w = rng.White();
    const float grain = 0.35f + 3.2f * std::fabs(fibres.Low(rng.White()));
    const bool catchStarts = catchLeft <= 0 && rng.White() > 0.9994f;  // about 7 a second
    if (catchStarts) catchLeft = rng.Range(0.008f, 0.02f) * kRate;
    const float held = catchLeft > 0 ? 1.5f : 1.0f;
    catchLeft -= 1;
    const float scrape = 2.2f * body.Step(w) + 0.9f * bite.Step(w) + 0.25f * (dry.Low(w) - under.Low(w));
    v = grain * held * scrape + 5 * hollow.Step(catchStarts ? rng.White() : 0.0f);
  }
  // The catches peak above the scrape, so it is scaled a little higher to be as loud as the others.
  return FinishLoop("slide_wood_" + std::to_string(variant + 1), x, kScrapeSamples, kScrapeFade, 0.75f);
}

AudioClipPtr SkaterSounds::PopSnap(int variant, uint32_t seed) {
  Noise rng(Mix(seed, 14, variant));
  size_t n = size_t(0.16f * kRate);
  std::vector<float> x(n, 0.0f);
  // A hard pop's extra bite: the tail cracking down sharply, bright and short, with the
  // deck's ply snapping back a few milliseconds later.
  Resonator crack(rng.Range(1600, 2200), 400), ply(rng.Range(600, 800), 150);
  float backAt = rng.Range(0.006f, 0.012f);
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / kRate;
    float click = t < 0.002f ? rng.White() : 0.0f;
    float tb = t - backAt;
    float back = tb >= 0 && tb < 0.002f ? 0.6f * rng.White() : 0.0f;
    x[i] = (8 * crack.Step(click + back) + 5 * ply.Step(click) + 0.5f * click) * Envelope(t, 0.0003f, 0.03f);
  }
  return Finish("pop_snap_" + std::to_string(variant + 1), x, 0.9f);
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
    s.grind_wood.push_back(GrindWood(v, seed));
    s.slide_metal.push_back(SlideMetal(v, seed));
    s.slide_concrete.push_back(SlideConcrete(v, seed));
    s.slide_wood.push_back(SlideWood(v, seed));
    s.pop_snap.push_back(PopSnap(v, seed));
  }
  return s;
}

const SkaterSounds& SkaterSounds::Shared() {
  static const SkaterSounds sounds = Make(20240611u);
  return sounds;
}
