/*
 * Encrypts and decrypts 32-byte blocks with the eight-column form of Rijndael, singly or chained
 * in CBC mode. The constructor expands the key into a forward and an inverse schedule and picks
 * the engine once; the block and CBC methods then go to the portable tables, the 128-bit AES
 * instructions or the 256-bit ones. All engines share those schedules and must give the same
 * bytes. The row shifts differ from those of AES, whose blocks have four columns, so the
 * instruction engines rearrange bytes before each round. The 256-bit engine serves CBC decryption
 * only.
 */
#include "profile/Rijndael.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Code using intrinsics sits behind this macro, so other processors build the portable engine
// alone.
#define PLANKRUNNER_RIJNDAEL_X86 1
#endif

namespace {

// Row shifts for eight columns.
constexpr int kShift[4] = {0, 1, 3, 4};

// Doubles a in GF(2^8). A top bit shifted out is folded back with 0x1b: 0x57 becomes 0xae, and
// 0x80 becomes 0x1b.
constexpr uint8_t XTime(uint8_t a) { return uint8_t((a << 1) ^ ((a & 0x80) ? 0x1b : 0)); }

// Shift and add, with XOR as the addition: each set bit of b adds the matching doubling of a.
// Mul(0x57, 3) is 0x57 ^ 0xae = 0xf9.
constexpr uint8_t Mul(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  while (b) {
    if (b & 1) product ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return product;
}

// bits must lie between 1 and 31, because shifting a 32-bit word by 32 is undefined; the table
// builder therefore leaves row 0 unrotated.
constexpr uint32_t Rotl(uint32_t w, int bits) { return (w << bits) | (w >> (32 - bits)); }
constexpr uint8_t Rotl8(uint8_t b, int bits) { return uint8_t((b << bits) | (b >> (8 - bits))); }

// Row 0 takes the lowest byte. Load and Store build on this rule with shifts, so the portable
// engine works under either byte order.
constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return uint32_t(b0) | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24;
}

// S-box: multiplicative inverse in GF(2^8) followed by the affine map.
struct Tables {
  uint8_t s[256]{};
  uint8_t inv[256]{};
  // te and td join the byte substitution with the column mix, one table per row, so a full round
  // costs four lookups per column.
  uint32_t te[4][256]{};
  uint32_t td[4][256]{};

  constexpr Tables() {
    for (int x = 0; x < 256; ++x) {
      // x^254 is the inverse (and maps 0 to 0).
      uint8_t r = 1, base = uint8_t(x);
      // Square and multiply: 254 is 11111110 in binary, so r gathers x^2, x^4 and so on up to
      // x^128, whose exponents add up to 254.
      for (int e = 254; e; e >>= 1) {
        if (e & 1) r = Mul(r, base);
        base = Mul(base, base);
      }
      uint8_t b = x ? r : 0;
      // For x = 1, b is 1 and the five terms combine to 0x1f; XOR with 0x63 gives 0x7c.
      uint8_t v = uint8_t(b ^ Rotl8(b, 1) ^ Rotl8(b, 2) ^ Rotl8(b, 3) ^ Rotl8(b, 4) ^ 0x63);
      s[x] = v;
      inv[v] = uint8_t(x);
    }
    // Needs a pass of its own: the first one fills inv in the order of the S-box values, so inv is
    // complete only when that pass has ended.
    for (int x = 0; x < 256; ++x) {
      uint8_t a = s[x];
      // A byte in row 0 contributes (2, 1, 1, 3) times itself to the mixed column; the other
      // rows are the same column rotated.
      uint32_t e = Word(Mul(a, 2), a, a, Mul(a, 3));
      uint8_t d = inv[x];
      // The same idea for decryption: the inverse mix turns a row 0 byte into (14, 9, 13, 11)
      // times itself, here applied after the inverse substitution.
      uint32_t f = Word(Mul(d, 14), Mul(d, 9), Mul(d, 13), Mul(d, 11));
      for (int k = 0; k < 4; ++k) {
        // Rotating left by 8 bits moves each byte one row down. For x = 0 the S-box gives 0x63, so
        // te[0][0] is 0xa56363c6 and te[1][0] is 0x6363c6a5.
        te[k][x] = k ? Rotl(e, 8 * k) : e;
        td[k][x] = k ? Rotl(f, 8 * k) : f;
      }
    }
  }
};

// Computed by the compiler, so there is no start-up order to mind.
constexpr Tables kTables;

uint32_t Load(const uint8_t* p) { return Word(p[0], p[1], p[2], p[3]); }

void Store(uint32_t w, uint8_t* p) {
  p[0] = uint8_t(w);
  p[1] = uint8_t(w >> 8);
  p[2] = uint8_t(w >> 16);
  p[3] = uint8_t(w >> 24);
}

// Substitutes each byte in its own row; the key schedule needs this without the column mix that te
// includes.
uint32_t SubWord(uint32_t w) {
  const uint8_t* s = kTables.s;
  return Word(s[w & 0xff], s[(w >> 8) & 0xff], s[(w >> 16) & 0xff], s[w >> 24]);
}

// The inverse column mix alone, without the substitution built into td. The constructor applies it
// to round keys, so its slow multiplications run only at key setup.
uint32_t InvMixColumn(uint32_t w) {
  uint8_t a0 = uint8_t(w), a1 = uint8_t(w >> 8), a2 = uint8_t(w >> 16), a3 = uint8_t(w >> 24);
  return Word(Mul(a0, 14) ^ Mul(a1, 11) ^ Mul(a2, 13) ^ Mul(a3, 9),
              Mul(a0, 9) ^ Mul(a1, 14) ^ Mul(a2, 11) ^ Mul(a3, 13),
              Mul(a0, 13) ^ Mul(a1, 9) ^ Mul(a2, 14) ^ Mul(a3, 11),
              Mul(a0, 11) ^ Mul(a1, 13) ^ Mul(a2, 9) ^ Mul(a3, 14));
}

// Row r of a new column j comes from old column j + kShift[r], wrapped by & 7: column 6 draws its
// rows from columns 6, 7, 1 and 2. The whole block is read before the first byte is stored, so in
// and out may be the same buffer, as the CBC loop needs.
void PortableEncrypt(const uint32_t* rk, const uint8_t* in, uint8_t* out) {
  const auto& te = kTables.te;
  uint32_t s[8], t[8];
  for (int j = 0; j < 8; ++j) s[j] = Load(in + 4 * j) ^ rk[j];
  for (int round = 1; round < Rijndael::Rounds; ++round) {
    rk += 8;
    for (int j = 0; j < 8; ++j)
      t[j] = te[0][s[j] & 0xff] ^ te[1][(s[(j + 1) & 7] >> 8) & 0xff] ^ te[2][(s[(j + 3) & 7] >> 16) & 0xff] ^
             te[3][s[(j + 4) & 7] >> 24] ^ rk[j];
    // The new columns are gathered in t first, because each one reads four different old columns.
    std::memcpy(s, t, sizeof s);
  }
  rk += 8;
  // The last round has no column mix, so it takes plain S-box bytes instead of te.
  const uint8_t* sb = kTables.s;
  for (int j = 0; j < 8; ++j)
    Store(Word(sb[s[j] & 0xff], sb[(s[(j + 1) & 7] >> 8) & 0xff], sb[(s[(j + 3) & 7] >> 16) & 0xff],
               sb[s[(j + 4) & 7] >> 24]) ^
              rk[j],
          out + 4 * j);
}

// The rows move back the other way: j + 7, j + 5 and j + 4 are j - 1, j - 3 and j - 4 modulo 8. dk
// must be the inverse schedule from the constructor; the encryption keys merely reversed would
// give wrong text.
void PortableDecrypt(const uint32_t* dk, const uint8_t* in, uint8_t* out) {
  const auto& td = kTables.td;
  uint32_t s[8], t[8];
  for (int j = 0; j < 8; ++j) s[j] = Load(in + 4 * j) ^ dk[j];
  for (int round = 1; round < Rijndael::Rounds; ++round) {
    dk += 8;
    for (int j = 0; j < 8; ++j)
      t[j] = td[0][s[j] & 0xff] ^ td[1][(s[(j + 7) & 7] >> 8) & 0xff] ^ td[2][(s[(j + 5) & 7] >> 16) & 0xff] ^
             td[3][s[(j + 4) & 7] >> 24] ^ dk[j];
    std::memcpy(s, t, sizeof s);
  }
  dk += 8;
  const uint8_t* ib = kTables.inv;
  for (int j = 0; j < 8; ++j)
    Store(Word(ib[s[j] & 0xff], ib[(s[(j + 7) & 7] >> 8) & 0xff], ib[(s[(j + 5) & 7] >> 16) & 0xff],
               ib[s[(j + 4) & 7] >> 24]) ^
              dk[j],
          out + 4 * j);
}

#ifdef PLANKRUNNER_RIJNDAEL_X86

// The AES round instructions shift the rows of each 16-byte half by 0, 1, 2 and 3 columns within
// that half. Before each round the two halves are rearranged so that this built-in shift lands
// every byte where the eight-column shift wants it: a blend picks, per byte position, the half
// a byte comes from, and a shuffle moves it inside the half.
struct ShiftFix {
  // The blend instruction tests the top bit of each mask byte: 0x80 takes the byte from the upper
  // half, 0 from the lower.
  uint8_t blend[2][16]{};
  uint8_t shuffle[2][16]{};
  bool valid = true;

  constexpr explicit ShiftFix(bool inverse) {
    // source[p] is the state byte that must stand at position p before the instruction runs.
    int source[32]{};
    for (int h = 0; h < 2; ++h)
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
          int column = 4 * h + c;
          int wanted = inverse ? (column - kShift[r]) & 7 : (column + kShift[r]) & 7;
          int builtIn = 4 * h + (inverse ? (c - r) & 3 : (c + r) & 3);
          // When encrypting, row 3 of column 0 wants column 4, but the instruction reads column 3.
          // So source[15] is 19: byte 3 of the upper half has to move to position 15 of the lower.
          source[4 * builtIn + r] = 4 * wanted + r;
        }
    for (int h = 0; h < 2; ++h) {
      bool used[16]{};
      for (int i = 0; i < 16; ++i) {
        int s = source[16 * h + i];
        // A blend yields one byte per position, so a half that needed the same position from both
        // halves would lose one of them.
        if (used[s & 15]) valid = false;
        used[s & 15] = true;
        shuffle[h][i] = uint8_t(s & 15);
        // The blend runs before the shuffle, so its mask is indexed by where the byte comes from,
        // not by where it goes.
        blend[h][s & 15] = s >= 16 ? 0x80 : 0;
      }
    }
  }
};

constexpr ShiftFix kEncryptFix(false);
constexpr ShiftFix kDecryptFix(true);
static_assert(kEncryptFix.valid && kDecryptFix.valid, "each half must draw each byte position once");

// Lets single functions use these instructions without building the whole program for them. Such a
// function may run only after HasAesInstructions has returned true.
#define RIJNDAEL_TARGET __attribute__((target("aes,sse4.1")))

struct FixMasks {
  __m128i blend0, blend1, shuffle0, shuffle1;
};

RIJNDAEL_TARGET inline FixMasks LoadMasks(const ShiftFix& f) {
  auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  return {load(f.blend[0]), load(f.blend[1]), load(f.shuffle[0]), load(f.shuffle[1])};
}

// Both results are computed before a or b is overwritten, since each half draws bytes from both.
RIJNDAEL_TARGET inline void Rearrange(const FixMasks& m, __m128i& a, __m128i& b) {
  __m128i x = _mm_shuffle_epi8(_mm_blendv_epi8(a, b, m.blend0), m.shuffle0);
  __m128i y = _mm_shuffle_epi8(_mm_blendv_epi8(a, b, m.blend1), m.shuffle1);
  a = x;
  b = y;
}

// Round keys cut like the state: lo holds columns 0 to 3 and hi columns 4 to 7.
struct HalfKeys {
  __m128i lo[Rijndael::Rounds + 1], hi[Rijndael::Rounds + 1];
};

// words must be 16-byte aligned, as the aligned load instruction requires.
RIJNDAEL_TARGET inline void LoadKeys(const uint32_t* words, HalfKeys& k) {
  for (int r = 0; r <= Rijndael::Rounds; ++r) {
    k.lo[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(words + 8 * r));
    k.hi[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(words + 8 * r + 4));
  }
}

// Each aesenc does its own row shift, substitution, column mix and key XOR on one half, so
// Rearrange has to come before every one, the last included.
RIJNDAEL_TARGET inline void EncryptHalves(const HalfKeys& k, const FixMasks& m, __m128i& a, __m128i& b) {
  a = _mm_xor_si128(a, k.lo[0]);
  b = _mm_xor_si128(b, k.hi[0]);
  for (int r = 1; r < Rijndael::Rounds; ++r) {
    Rearrange(m, a, b);
    a = _mm_aesenc_si128(a, k.lo[r]);
    b = _mm_aesenc_si128(b, k.hi[r]);
  }
  Rearrange(m, a, b);
  a = _mm_aesenclast_si128(a, k.lo[Rijndael::Rounds]);
  b = _mm_aesenclast_si128(b, k.hi[Rijndael::Rounds]);
}

// Several independent blocks at once keep the AES units busy (CBC decryption allows it).
template <int N>
RIJNDAEL_TARGET inline void DecryptHalves(const HalfKeys& k, const FixMasks& m, __m128i* a, __m128i* b) {
  for (int i = 0; i < N; ++i) {
    a[i] = _mm_xor_si128(a[i], k.lo[0]);
    b[i] = _mm_xor_si128(b[i], k.hi[0]);
  }
  for (int r = 1; r < Rijndael::Rounds; ++r)
    for (int i = 0; i < N; ++i) {
      Rearrange(m, a[i], b[i]);
      // aesdec mixes the columns before it adds the key, so the inner round keys must already have
      // passed through InvMixColumn.
      a[i] = _mm_aesdec_si128(a[i], k.lo[r]);
      b[i] = _mm_aesdec_si128(b[i], k.hi[r]);
    }
  for (int i = 0; i < N; ++i) {
    Rearrange(m, a[i], b[i]);
    a[i] = _mm_aesdeclast_si128(a[i], k.lo[Rijndael::Rounds]);
    b[i] = _mm_aesdeclast_si128(b[i], k.hi[Rijndael::Rounds]);
  }
}

RIJNDAEL_TARGET __m128i LoadU(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
RIJNDAEL_TARGET void StoreU(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// a and b hold the previous cipher block, at first the IV. Each block needs the finished one
// before it, so encryption cannot run several at once.
RIJNDAEL_TARGET void HardwareEncryptCbc(const uint32_t* rk, const uint8_t* iv, const uint8_t* in, uint8_t* out,
                                        size_t blocks) {
  HalfKeys k;
  LoadKeys(rk, k);
  FixMasks m = LoadMasks(kEncryptFix);
  __m128i a = LoadU(iv), b = LoadU(iv + 16);
  for (size_t i = 0; i < blocks; ++i, in += 32, out += 32) {
    a = _mm_xor_si128(a, LoadU(in));
    b = _mm_xor_si128(b, LoadU(in + 16));
    EncryptHalves(k, m, a, b);
    StoreU(out, a);
    StoreU(out + 16, b);
  }
}

// Takes blocks in groups of four, then the rest singly: ten blocks make two groups and two single
// blocks.
RIJNDAEL_TARGET void HardwareDecryptCbc(const uint32_t* dk, const uint8_t* iv, const uint8_t* in, uint8_t* out,
                                        size_t blocks) {
  HalfKeys k;
  LoadKeys(dk, k);
  FixMasks m = LoadMasks(kDecryptFix);
  __m128i prevA = LoadU(iv), prevB = LoadU(iv + 16);
  constexpr int N = 4;
  size_t i = 0;
  for (; i + N <= blocks; i += N, in += 32 * N, out += 32 * N) {
    // ca and cb keep the cipher text, because a and b are decrypted in place and storing may
    // overwrite the input when both buffers are the same.
    __m128i a[N], b[N], ca[N], cb[N];
    for (int j = 0; j < N; ++j) {
      a[j] = ca[j] = LoadU(in + 32 * j);
      b[j] = cb[j] = LoadU(in + 32 * j + 16);
    }
    DecryptHalves<N>(k, m, a, b);
    for (int j = 0; j < N; ++j) {
      // The first block of a group chains to the last cipher block of the group before, or to the
      // IV at the start.
      StoreU(out + 32 * j, _mm_xor_si128(a[j], j ? ca[j - 1] : prevA));
      StoreU(out + 32 * j + 16, _mm_xor_si128(b[j], j ? cb[j - 1] : prevB));
    }
    prevA = ca[N - 1];
    prevB = cb[N - 1];
  }
  for (; i < blocks; ++i, in += 32, out += 32) {
    __m128i a = LoadU(in), b = LoadU(in + 16);
    __m128i ca = a, cb = b;
    DecryptHalves<1>(k, m, &a, &b);
    StoreU(out, _mm_xor_si128(a, prevA));
    StoreU(out + 16, _mm_xor_si128(b, prevB));
    prevA = ca;
    prevB = cb;
  }
}

// With 256-bit AES instructions a whole block fits one register, one 16-byte half per lane.
// The rearrangement then blends each lane with the lane-swapped copy before the in-lane shuffle.
#define RIJNDAEL_WIDE_TARGET __attribute__((target("vaes,avx2,aes,sse4.1")))

struct WideMasks {
  uint8_t blend[32]{};
  uint8_t shuffle[32]{};
  constexpr explicit WideMasks(const ShiftFix& f) {
    for (int h = 0; h < 2; ++h)
      for (int p = 0; p < 16; ++p) {
        // ShiftFix names the upper or lower half, while the wide blend chooses between a lane and
        // its swapped copy. In the upper lane the flag therefore flips: 0x80 there means the
        // lane's own byte and becomes 0.
        bool fromOtherHalf = (f.blend[h][p] != 0) != (h == 1);
        blend[16 * h + p] = fromOtherHalf ? 0x80 : 0;
        shuffle[16 * h + p] = f.shuffle[h][p];
      }
  }
};

constexpr WideMasks kWideDecryptFix(kDecryptFix);

RIJNDAEL_WIDE_TARGET inline __m256i LoadWide(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
RIJNDAEL_WIDE_TARGET inline void StoreWide(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Does the rounds of DecryptHalves with both halves in one register. The caller still has to XOR
// the previous cipher block into each result.
template <int N>
RIJNDAEL_WIDE_TARGET inline void WideDecrypt(const __m256i* k, __m256i blend, __m256i shuffle, __m256i* s) {
  for (int i = 0; i < N; ++i) s[i] = _mm256_xor_si256(s[i], k[0]);
  for (int r = 1; r <= Rijndael::Rounds; ++r)
    for (int i = 0; i < N; ++i) {
      // The in-lane shuffle cannot cross lanes, so a swapped copy brings the other half's bytes
      // within reach.
      __m256i swapped = _mm256_permute2x128_si256(s[i], s[i], 0x01);
      __m256i x = _mm256_shuffle_epi8(_mm256_blendv_epi8(s[i], swapped, blend), shuffle);
      s[i] = r < Rijndael::Rounds ? _mm256_aesdec_epi128(x, k[r]) : _mm256_aesdeclast_epi128(x, k[r]);
    }
}

RIJNDAEL_WIDE_TARGET void WideDecryptCbc(const uint32_t* dk, const uint8_t* iv, const uint8_t* in, uint8_t* out,
                                         size_t blocks) {
  __m256i k[Rijndael::Rounds + 1];
  // These aligned loads need dk on a 32-byte boundary, stricter than the 128-bit engine's 16.
  for (int r = 0; r <= Rijndael::Rounds; ++r) k[r] = _mm256_load_si256(reinterpret_cast<const __m256i*>(dk + 8 * r));
  const __m256i blend = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kWideDecryptFix.blend));
  const __m256i shuffle = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kWideDecryptFix.shuffle));
  __m256i prev = LoadWide(iv);
  // Eight blocks in flight hide the latency of the lane swap and the AES rounds.
  constexpr int N = 8;
  size_t i = 0;
  for (; i + N <= blocks; i += N, in += 32 * N, out += 32 * N) {
    __m256i s[N];
    for (int j = 0; j < N; ++j) s[j] = LoadWide(in + 32 * j);
    // Kept before decryption replaces it in s; the next group chains to it.
    __m256i last = s[N - 1];
    WideDecrypt<N>(k, blend, shuffle, s);
    // Backwards, so that decrypting in place still finds each previous cipher block.
    for (int j = N - 1; j > 0; --j) StoreWide(out + 32 * j, _mm256_xor_si256(s[j], LoadWide(in + 32 * (j - 1))));
    StoreWide(out, _mm256_xor_si256(s[0], prev));
    prev = last;
  }
  for (; i < blocks; ++i, in += 32, out += 32) {
    __m256i s = LoadWide(in), c = s;
    WideDecrypt<1>(k, blend, shuffle, &s);
    StoreWide(out, _mm256_xor_si256(s, prev));
    prev = c;
  }
  // Clears the upper register halves, which could otherwise slow down SSE code that runs
  // afterwards.
  _mm256_zeroupper();
}

RIJNDAEL_TARGET void HardwareEncryptBlock(const uint32_t* rk, const uint8_t* in, uint8_t* out) {
  HalfKeys k;
  LoadKeys(rk, k);
  FixMasks m = LoadMasks(kEncryptFix);
  __m128i a = LoadU(in), b = LoadU(in + 16);
  EncryptHalves(k, m, a, b);
  StoreU(out, a);
  StoreU(out + 16, b);
}

RIJNDAEL_TARGET void HardwareDecryptBlock(const uint32_t* dk, const uint8_t* in, uint8_t* out) {
  HalfKeys k;
  LoadKeys(dk, k);
  FixMasks m = LoadMasks(kDecryptFix);
  __m128i a = LoadU(in), b = LoadU(in + 16);
  DecryptHalves<1>(k, m, &a, &b);
  StoreU(out, a);
  StoreU(out + 16, b);
}

// The instruction engines load the key words straight from memory, so the lowest byte, row 0, has
// to come first there.
bool LittleEndian() {
  const uint32_t one = 1;
  uint8_t first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

// Asked through cpuid rather than __builtin_cpu_supports: clang 14 does not know "vaes" there.
struct CpuFeatures {
  // All start false, so an early return below leaves the features not yet checked switched off.
  bool aes = false, sse41 = false, avx2 = false, vaes = false;
  CpuFeatures() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return;
    aes = c & bit_AES;
    sse41 = c & bit_SSE4_1;
    // 256-bit registers also need the system to save them: OSXSAVE set and XCR0 covering SSE and AVX state.
    bool osSavesYmm = false;
    if ((c & bit_OSXSAVE) && (c & bit_AVX)) {
      unsigned lo = 0, hi = 0;
      // Runs only after the OSXSAVE check, since xgetbv is an illegal instruction without it.
      __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
      osSavesYmm = (lo & 6) == 6;
    }
    // Leaving here keeps aes and sse41 as found, so the 128-bit engine stays available.
    if (!osSavesYmm || !__get_cpuid_count(7, 0, &a, &b, &c, &d)) return;
    avx2 = b & bit_AVX2;
    vaes = c & (1u << 9);
  }
};

// Queried on the first call and kept; initialization of a local static is thread-safe.
const CpuFeatures& Cpu() {
  static const CpuFeatures features;
  return features;
}

#endif  // PLANKRUNNER_RIJNDAEL_X86

}  // namespace

bool Rijndael::HasWideAesInstructions() {
#ifdef PLANKRUNNER_RIJNDAEL_X86
  // The wide functions are also built for AES and SSE4.1, so the narrower check has to pass too.
  static const bool has = HasAesInstructions() && Cpu().vaes && Cpu().avx2;
  return has;
#else
  return false;
#endif
}

bool Rijndael::HasAesInstructions() {
#ifdef PLANKRUNNER_RIJNDAEL_X86
  static const bool has = Cpu().aes && Cpu().sse41 && LittleEndian();
  return has;
#else
  return false;
#endif
}

// Reads KeySize bytes from key. An engine the processor lacks is not an error: a wide request
// falls back to the 128-bit instructions, and those to the portable code.
Rijndael::Rijndael(const uint8_t* key, Engine engine) {
  constexpr int nk = int(KeySize / 4);
  for (int i = 0; i < nk; ++i) encrypt_[i] = Load(key + 4 * i);
  uint8_t rcon = 1;
  for (int i = nk; i < Words; ++i) {
    uint32_t t = encrypt_[i - 1];
    if (i % nk == 0) {
      // The shifts move each byte up one row, turning (b0, b1, b2, b3) into (b1, b2, b3, b0), and
      // rcon then changes row 0 only.
      t = SubWord((t >> 8) | (t << 24)) ^ rcon;
      // Doubling in the field keeps the constant within a byte: after 0x80 comes 0x1b.
      rcon = XTime(rcon);
    } else if (i % nk == 4) {
      t = SubWord(t);
    }
    encrypt_[i] = encrypt_[i - nk] ^ t;
  }
  // Equivalent inverse cipher: round keys in reverse, the inner ones passed through
  // InvMixColumns so that decryption rounds have the same shape as encryption rounds.
  for (int round = 0; round <= Rounds; ++round)
    for (int j = 0; j < 8; ++j) {
      uint32_t w = encrypt_[8 * (Rounds - round) + j];
      // The first and last keys stay as they are, because no inverse mix belongs to the opening
      // XOR or the last round.
      decrypt_[8 * round + j] = (round == 0 || round == Rounds) ? w : InvMixColumn(w);
    }
  hardware_ = engine != Engine::Portable && HasAesInstructions();
  wide_ = hardware_ && (engine == Engine::Best || engine == Engine::WideAesInstructions) && HasWideAesInstructions();
}

Rijndael::~Rijndael() {
  // Keep key material out of freed memory.
  volatile uint32_t* e = encrypt_;
  volatile uint32_t* d = decrypt_;
  // Written through volatile pointers, so the compiler cannot drop the stores as useless at the
  // end of the object's life.
  for (int i = 0; i < Words; ++i) {
    e[i] = 0;
    d[i] = 0;
  }
}

// in and out may be the same buffer, since both engines read the whole block before storing.
void Rijndael::EncryptBlock(const uint8_t* in, uint8_t* out) const {
#ifdef PLANKRUNNER_RIJNDAEL_X86
  if (hardware_) return HardwareEncryptBlock(encrypt_, in, out);
#endif
  PortableEncrypt(encrypt_, in, out);
}

void Rijndael::DecryptBlock(const uint8_t* in, uint8_t* out) const {
#ifdef PLANKRUNNER_RIJNDAEL_X86
  if (hardware_) return HardwareDecryptBlock(decrypt_, in, out);
#endif
  PortableDecrypt(decrypt_, in, out);
}

// Adds no padding: a length that is not a multiple of BlockSize returns false with nothing
// written, and 0 succeeds without output. The caller's iv is left unchanged.
bool Rijndael::EncryptCbc(const uint8_t* iv, const uint8_t* in, uint8_t* out, size_t length) const {
  if (length % BlockSize != 0) return false;
#ifdef PLANKRUNNER_RIJNDAEL_X86
  if (hardware_) {
    HardwareEncryptCbc(encrypt_, iv, in, out, length / BlockSize);
    return true;
  }
#endif
  uint8_t chain[BlockSize];
  std::memcpy(chain, iv, BlockSize);
  for (size_t off = 0; off < length; off += BlockSize) {
    for (size_t i = 0; i < BlockSize; ++i) chain[i] ^= in[off + i];
    PortableEncrypt(encrypt_, chain, chain);
    std::memcpy(out + off, chain, BlockSize);
  }
  return true;
}

bool Rijndael::DecryptCbc(const uint8_t* iv, const uint8_t* in, uint8_t* out, size_t length) const {
  if (length % BlockSize != 0) return false;
#ifdef PLANKRUNNER_RIJNDAEL_X86
  // Tested before hardware_, which is also true whenever wide_ is; in the other order the wide
  // engine would never run.
  if (wide_) {
    WideDecryptCbc(decrypt_, iv, in, out, length / BlockSize);
    return true;
  }
  if (hardware_) {
    HardwareDecryptCbc(decrypt_, iv, in, out, length / BlockSize);
    return true;
  }
#endif
  uint8_t chain[BlockSize], cipher[BlockSize], plain[BlockSize];
  std::memcpy(chain, iv, BlockSize);
  for (size_t off = 0; off < length; off += BlockSize) {
    std::memcpy(cipher, in + off, BlockSize);  // in and out may overlap
    PortableDecrypt(decrypt_, cipher, plain);
    // The XOR uses the cipher block before this one, so chain may move on only after this loop.
    for (size_t i = 0; i < BlockSize; ++i) out[off + i] = plain[i] ^ chain[i];
    std::memcpy(chain, cipher, BlockSize);
  }
  return true;
}
