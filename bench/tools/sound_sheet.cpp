// Every sound the game makes, written as WAV files and measured: length, peak and RMS level
// (dBFS), and how the energy splits into low (< 250 Hz), middle (250 Hz - 2 kHz) and high
// (> 2 kHz) bands, with the centroid of their frequencies. The sounds are heard nowhere else on
// a machine without speakers, so this is how they are checked and compared.
// usage: sound_sheet [--out DIR]   (DIR defaults to sound-sheet/)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/InterfaceSounds.h"
#include "content/MusicLoop.h"
#include "content/ParkAmbience.h"
#include "content/SkaterSounds.h"
#include "engine/audio/ClipBands.h"

namespace {

void WriteWav(const std::string& path, const engine::AudioClip& clip) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = uint32_t(clip.samples.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(uint32_t(clip.sampleRate));
  u32(uint32_t(clip.sampleRate) * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  f.write(reinterpret_cast<const char*>(clip.samples.data()), std::streamsize(bytes));
}

double Db(double v) { return v > 0 ? 20 * std::log10(v) : -120; }

void Measure(const engine::AudioClip& clip) {
  double peak = 0, sum = 0;
  for (int16_t s : clip.samples) {
    const double v = s / 32768.0;
    peak = std::max(peak, std::fabs(v));
    sum += v * v;
  }
  const double rms = std::sqrt(sum / double(std::max<size_t>(1, clip.samples.size())));
  const engine::ClipBands bands = engine::MeasureBands(clip);
  std::printf("| %-18s | %5.2f | %6.1f | %6.1f | %3.0f%% | %3.0f%% | %3.0f%% | %5.0f |\n", clip.name.c_str(),
              clip.length(), Db(peak), Db(rms), 100 * bands.low, 100 * bands.mid, 100 * bands.high, bands.centroidHz);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "sound-sheet";
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
  std::filesystem::create_directories(out);
  const SkaterSounds& s = SkaterSounds::Shared();
  std::vector<engine::AudioClipPtr> clips;
  for (const auto* list :
       {&s.rolling, &s.rolling_wood, &s.rolling_metal, &s.grind_rail, &s.grind_concrete, &s.grind_wood, &s.slide_metal,
        &s.slide_concrete, &s.slide_wood, &s.grind_rail_land, &s.pop, &s.pop_snap, &s.land, &s.slam})
    clips.push_back(list->front());
  const InterfaceSounds::Clips& ui = InterfaceSounds::Shared();
  for (const auto& c : {ui.press, ui.toggleOn, ui.toggleOff, ui.slide, ui.choose}) clips.push_back(c);
  for (Ambience a : {Ambience::Birds, Ambience::Wind, Ambience::City}) clips.push_back(ParkAmbience::Loop(a));
  clips.push_back(music::Loop());

  std::printf("| clip | s | peak dBFS | RMS dBFS | < 250 Hz | 250 Hz-2 kHz | > 2 kHz | centroid Hz |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const auto& clip : clips) {
    WriteWav(out + "/" + clip->name + ".wav", *clip);
    Measure(*clip);
  }
  std::printf("\nWAV files in %s/\n", out.c_str());
  return 0;
}
