/*
 * Splits a clip's energy into three frequency bands by adding up FFT power over half-overlapping
 * windows. MeasureBands fills one window, has Fft transform it in place, adds the bins to their
 * bands and divides by the total only at the end, so loud windows weigh more than quiet ones.
 */
#include "engine/audio/ClipBands.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace engine {

namespace {
// In place, radix 2; `a.size()` a power of two.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Reorders by mirrored index bits: with n = 8, 1 trades with 4 and 3 with 6. Testing i < j swaps
  // each pair once.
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
}  // namespace

ClipBands MeasureBands(const AudioClip& clip) {
  constexpr size_t n = 2048;
  ClipBands s;
  double weighted = 0;
  std::vector<std::complex<double>> a(n);
  // A start of 0 is let through for short clips; 3072 samples give two windows.
  for (size_t start = 0; start == 0 || start + n <= clip.samples.size(); start += n / 2) {
    std::fill(a.begin(), a.end(), 0.0);
    for (size_t i = 0; i < n && start + i < clip.samples.size(); ++i)
      a[i] = clip.samples[start + i] / 32768.0 * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1)));
    Fft(a);
    // Bin 0 is the constant offset, not a tone.
    for (size_t k = 1; k < n / 2; ++k) {
      const double hz = double(k) * clip.sampleRate / double(n), e = std::norm(a[k]);
      (hz < 250 ? s.low : hz < 2000 ? s.mid : s.high) += e;
      weighted += hz * e;
    }
  }
  const double total = s.low + s.mid + s.high;
  if (!(total > 0)) return {};
  return {s.low / total, s.mid / total, s.high / total, weighted / total};
}

}  // namespace engine
