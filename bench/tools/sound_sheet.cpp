// Every sound the game makes, written as WAV files and measured: length, peak and RMS level
// (dBFS), and how the energy splits into low (< 250 Hz), middle (250 Hz - 2 kHz) and high
// (> 2 kHz) bands, with the spectral centroid. The sounds are heard nowhere else on a machine
// without speakers, so this is how they are checked and compared.
// usage: sound_sheet [--out DIR]   (DIR defaults to sound-sheet/)
#include <cmath>
#include <complex>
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

void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * M_PI / double(len);
    const std::complex<double> w(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> u(1);
      for (size_t k = 0; k < len / 2; ++k) {
        const auto x = a[i + k], y = a[i + k + len / 2] * u;
        a[i + k] = x + y;
        a[i + k + len / 2] = x - y;
        u *= w;
      }
    }
  }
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
  // Band energies averaged over 2048-sample Hann windows.
  const size_t n = 2048;
  double low = 0, mid = 0, high = 0, weighted = 0, total = 0;
  // A clip shorter than a window is measured in one window, padded with silence.
  for (size_t start = 0; start == 0 || start + n <= clip.samples.size(); start += n / 2) {
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n && start + i < clip.samples.size(); ++i)
      a[i] = clip.samples[start + i] / 32768.0 * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1)));
    Fft(a);
    for (size_t k = 1; k < n / 2; ++k) {
      const double hz = double(k) * clip.sampleRate / double(n), e = std::norm(a[k]);
      (hz < 250 ? low : hz < 2000 ? mid : high) += e;
      weighted += hz * e;
      total += e;
    }
  }
  const double bands = std::max(1e-30, low + mid + high);
  std::printf("| %-18s | %5.2f | %6.1f | %6.1f | %3.0f%% | %3.0f%% | %3.0f%% | %5.0f |\n", clip.name.c_str(),
              clip.length(), Db(peak), Db(rms), 100 * low / bands, 100 * mid / bands, 100 * high / bands,
              total > 0 ? weighted / total : 0.0);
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
