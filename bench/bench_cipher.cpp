// Throughput of our Rijndael-256 in CBC mode beside OpenSSL's AES-256-CBC, and the cost of
// sealing and opening the settings file beside the two key derivations it needs.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "profile/Rijndael.h"
#include "profile/StringCipher.h"

namespace {

// 64 KiB is a whole number of blocks for both ciphers, 2048 of 32 bytes and 4096 of 16, so neither
// side needs padding.
constexpr size_t kBufferSize = 64 * 1024;

// Call it after the timing loop, when the iteration count is final. A megabyte is 1e6 bytes here,
// so 1000 passes over 65536 bytes count as 65.536 MB before the division by time.
void ReportMegabytes(benchmark::State& state, size_t bytesPerIteration) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesPerIteration));
  state.counters["MB/s"] =
      benchmark::Counter(double(state.iterations()) * double(bytesPerIteration) / 1e6, benchmark::Counter::kIsRate);
}

// The cast wraps modulo 256, so seed 3 gives 3, 134, 9 and so on: the same bytes on every run, and
// different ones for key, IV and data.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 131 + seed);
  return v;
}

// Works in place, so each pass takes the previous pass's output as its input. The contents change
// but the length does not.
void RijndaelCbc(benchmark::State& state, Rijndael::Engine engine, bool decrypt) {
  auto key = Pattern(32, 1), iv = Pattern(32, 2), data = Pattern(kBufferSize, 3);
  Rijndael cipher(key.data(), engine);
  // Best may settle on the portable code. Without this check its speed would be reported under the
  // name of the accelerated row. An explicit request for Portable passes through.
  if (engine != Rijndael::Engine::Portable && cipher.ActiveEngine() == Rijndael::Engine::Portable) {
    state.SkipWithError("no AES instructions on this processor");
    return;
  }
  for (auto _ : state) {
    if (decrypt)
      cipher.DecryptCbc(iv.data(), data.data(), data.data(), data.size());
    else
      cipher.EncryptCbc(iv.data(), data.data(), data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  ReportMegabytes(state, kBufferSize);
}

// The IV is 16 bytes because AES keeps a 16-byte block whatever its key size, while the Rijndael
// run takes 32.
void OpenSslAes256Cbc(benchmark::State& state, bool decrypt) {
  auto key = Pattern(32, 1), iv = Pattern(16, 2), data = Pattern(kBufferSize, 3);
  // EVP_CipherUpdate may write up to a block more than it is given, hence the spare 16 bytes.
  std::vector<uint8_t> out(kBufferSize + 16);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    // Restarts the chain from the IV on every pass, so OpenSSL's key setup falls inside the
    // timing, whereas RijndaelCbc constructs its cipher once before its loop.
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), decrypt ? 0 : 1);
    // With padding on, decryption would hold back the last block for a final call, which this loop
    // does not make.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, data.data(), int(data.size()));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  EVP_CIPHER_CTX_free(ctx);
  ReportMegabytes(state, kBufferSize);
}

void BM_RijndaelCbcEncrypt(benchmark::State& s) { RijndaelCbc(s, Rijndael::Engine::Best, false); }
void BM_RijndaelCbcDecrypt(benchmark::State& s) { RijndaelCbc(s, Rijndael::Engine::Best, true); }
void BM_RijndaelPortableCbcEncrypt(benchmark::State& s) { RijndaelCbc(s, Rijndael::Engine::Portable, false); }
void BM_RijndaelPortableCbcDecrypt(benchmark::State& s) { RijndaelCbc(s, Rijndael::Engine::Portable, true); }
void BM_OpenSslAes256CbcEncrypt(benchmark::State& s) { OpenSslAes256Cbc(s, false); }
void BM_OpenSslAes256CbcDecrypt(benchmark::State& s) { OpenSslAes256Cbc(s, true); }

BENCHMARK(BM_RijndaelCbcEncrypt);
BENCHMARK(BM_OpenSslAes256CbcEncrypt);
BENCHMARK(BM_RijndaelCbcDecrypt);
BENCHMARK(BM_OpenSslAes256CbcDecrypt);
BENCHMARK(BM_RijndaelPortableCbcEncrypt);
BENCHMARK(BM_RijndaelPortableCbcDecrypt);

const std::string kDefaultSettings =
    "#Settings#\nPostProcessing:False\nFisheyeCam:False\nTerrains:False\nShadows:True\nReplays:True\n"
    "ReplayFreq:25\nQualityLevel:0\nDeckWidth:1\nDeckLength:1\nPopForce:220\nMaxSpeed:6.5\nWheelSize:1\n"
    "Haircut:0";

// Sealing and opening each derive one key; everything else should be small beside that.
void BM_SealAndOpenDefaultSettings(benchmark::State& state) {
  for (auto _ : state) {
    auto sealed = StringCipher::Encrypt(kDefaultSettings, "vintu584");
    auto opened = StringCipher::Decrypt(sealed.text, "vintu584");
    if (!opened.ok || opened.text.size() != kDefaultSettings.size()) state.SkipWithError("round trip failed");
    benchmark::DoNotOptimize(opened.text.data());
  }
}

// The baseline for the benchmark above, with as many derivations as one seal and one open. SHA-1
// yields 20 bytes, so a 32-byte key takes two PBKDF2 blocks, each running the full iteration
// count.
void BM_TwoPbkdf2Derivations(benchmark::State& state) {
  auto salt = Pattern(32, 5);
  const std::string pass = "vintu584";
  uint8_t key[32];
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      PKCS5_PBKDF2_HMAC(pass.data(), int(pass.size()), salt.data(), int(salt.size()),
                        StringCipher::DerivationIterations, EVP_sha1(), 32, key);
      benchmark::DoNotOptimize(key);
    }
  }
}

BENCHMARK(BM_SealAndOpenDefaultSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoPbkdf2Derivations)->Unit(benchmark::kMicrosecond);

}  // namespace
