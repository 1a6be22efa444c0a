/*
 * Checks the block cipher's engines and the passphrase sealing built on top of them. Known answers
 * are parsed once from a text file and picked by kind; the cipher tests then run once for each
 * engine the processor offers, while the sealing tests go through StringCipher alone. A sealed
 * text is Base64 of a 32-byte salt, a 32-byte IV and ciphertext in 32-byte blocks, and most
 * lengths and offsets below follow from that layout. Where a test needs bytes that StringCipher
 * would not produce, it builds them from the raw cipher and OpenSSL's key derivation and Base64
 * calls.
 */
#include "profile/StringCipher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "profile/Rijndael.h"

#include <openssl/evp.h>

// Readable test names and parameters: the engine by name.
std::string NameOf(Rijndael::Engine e) {
  switch (e) {
    case Rijndael::Engine::Portable: return "Portable";
    case Rijndael::Engine::AesInstructions: return "AesInstructions";
    case Rijndael::Engine::WideAesInstructions: return "WideAesInstructions";
    default: return "Best";
  }
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the enum's own
// namespace and not move into the unnamed one below.
void PrintTo(Rijndael::Engine e, std::ostream* os) { *os << NameOf(e); }

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromHex(const std::string& hex) {
  Bytes out;
  // The bound i + 1 drops an odd last digit: "abc" gives the single byte 0xab. A pair that starts
  // with no hex digit makes std::stoi throw, which fails the test.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct Vector {
  std::string kind;  // "ecb", "cbc" or "sealed"
  std::map<std::string, std::string> fields;
  // at() throws on a missing field, so a misspelt name fails the test instead of comparing empty
  // bytes.
  Bytes Hex(const std::string& name) const { return FromHex(fields.at(name)); }
};

const std::vector<Vector>& KnownAnswers() {
  // The static is filled by the lambda on the first call, so the file is read once and the
  // returned reference stays valid for the whole run.
  static const std::vector<Vector> vectors = [] {
    std::vector<Vector> out;
    // A file that cannot be opened reads as no lines and gives an empty list; the tests notice
    // through their checks on the number of vectors.
    std::ifstream in(std::string(PLANKRUNNER_TESTDATA_DIR) + "/rijndael256.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      if (line[0] == '[') {
        // For "[cbc]" the bracket is found at 4, so substr(1, 3) gives "cbc". Field lines that
        // follow go to this newest entry.
        out.push_back({line.substr(1, line.find(']') - 1), {}});
        continue;
      }
      // Splits at the first " = ", so a value may contain another one. "key = 00ff" has eq 3 and
      // its value starts at 6. Fields before the first section are dropped, and a repeated name
      // overwrites the earlier value.
      size_t eq = line.find(" = ");
      if (eq != std::string::npos && !out.empty()) out.back().fields[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return out;
  }();
  return vectors;
}

std::vector<Vector> OfKind(const std::string& kind) {
  std::vector<Vector> out;
  for (const auto& v : KnownAnswers())
    if (v.kind == kind) out.push_back(v);
  return out;
}

// Portable is in the list unconditionally, so the suite is never empty; the others join only where
// the processor has the instructions.
std::vector<Rijndael::Engine> Engines() {
  std::vector<Rijndael::Engine> e{Rijndael::Engine::Portable};
  if (Rijndael::HasAesInstructions()) e.push_back(Rijndael::Engine::AesInstructions);
  if (Rijndael::HasWideAesInstructions()) e.push_back(Rijndael::Engine::WideAesInstructions);
  return e;
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, which holds for the engines listed by Engines().
std::string EngineName(const testing::TestParamInfo<Rijndael::Engine>& info) { return NameOf(info.param); }

class RijndaelTest : public testing::TestWithParam<Rijndael::Engine> {};

TEST_P(RijndaelTest, EcbKnownAnswers) {
  auto vectors = OfKind("ecb");
  // Without this count a missing data file would make the loop run zero times and the test pass.
  ASSERT_EQ(vectors.size(), 4u);
  for (const auto& v : vectors) {
    Rijndael cipher(v.Hex("key").data(), GetParam());
    // A silent fallback to another engine would give the right answers too, and the requested one
    // would go untested.
    ASSERT_EQ(cipher.ActiveEngine(), GetParam());
    Bytes plain = v.Hex("plain"), out(32);
    cipher.EncryptBlock(plain.data(), out.data());
    EXPECT_EQ(out, v.Hex("cipher")) << v.fields.at("key");
    // Input and output are the same buffer, so the engine must have read the whole block before it
    // writes over it.
    cipher.DecryptBlock(out.data(), out.data());
    EXPECT_EQ(out, plain);
  }
}

TEST_P(RijndaelTest, CbcKnownAnswerInPlace) {
  auto vectors = OfKind("cbc");
  ASSERT_EQ(vectors.size(), 1u);
  const auto& v = vectors[0];
  Rijndael cipher(v.Hex("key").data(), GetParam());
  Bytes data = v.Hex("plain");
  ASSERT_TRUE(cipher.EncryptCbc(v.Hex("iv").data(), data.data(), data.data(), data.size()));
  EXPECT_EQ(data, v.Hex("cipher"));
  ASSERT_TRUE(cipher.DecryptCbc(v.Hex("iv").data(), data.data(), data.data(), data.size()));
  EXPECT_EQ(data, v.Hex("plain"));
  // 33 is one byte more than a block: CBC here does no padding, so a length that is not a multiple
  // of 32 has to be refused.
  EXPECT_FALSE(cipher.EncryptCbc(v.Hex("iv").data(), data.data(), data.data(), 33));
}

// The fast engines decrypt several blocks side by side; lengths around that batch size must
// agree with the portable engine exactly, also when decrypting in place.
TEST_P(RijndaelTest, AgreesWithPortableOnLongCbcRuns) {
  // The fixed seed gives the same key, IV and texts on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  Bytes key(32), iv(32);
  for (auto& b : key) b = uint8_t(rng());
  for (auto& b : iv) b = uint8_t(rng());
  Rijndael portable(key.data(), Rijndael::Engine::Portable), tested(key.data(), GetParam());
  for (size_t blocks : {1u, 3u, 4u, 5u, 8u, 9u, 17u, 20u}) {
    Bytes plain(32 * blocks), a(plain.size()), b(plain.size());
    for (auto& x : plain) x = uint8_t(rng());
    portable.EncryptCbc(iv.data(), plain.data(), a.data(), plain.size());
    tested.EncryptCbc(iv.data(), plain.data(), b.data(), plain.size());
    ASSERT_EQ(a, b) << blocks << " blocks";
    tested.DecryptCbc(iv.data(), a.data(), b.data(), a.size());
    EXPECT_EQ(b, plain) << blocks << " blocks";
    // CBC XORs each decrypted block with the ciphertext block before it. In place, that ciphertext
    // is overwritten by plaintext, so an engine has to keep a copy before it writes.
    tested.DecryptCbc(iv.data(), a.data(), a.data(), a.size());
    EXPECT_EQ(a, plain) << blocks << " blocks";
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, RijndaelTest, testing::ValuesIn(Engines()), EngineName);

TEST(StringCipher, SealedKnownAnswers) {
  auto vectors = OfKind("sealed");
  ASSERT_EQ(vectors.size(), 4u);
  for (const auto& v : vectors) {
    const std::string pass = v.fields.at("passphrase"), sealed = v.fields.at("sealed");
    std::string plain = AsText(v.Hex("plain"));
    auto opened = StringCipher::Decrypt(sealed, pass);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.text, plain);
    // With the salt and IV given, sealing is deterministic, so the result can be compared
    // character by character with the stored text.
    auto resealed = StringCipher::EncryptWithSaltAndIv(plain, pass, v.Hex("salt"), v.Hex("iv"));
    ASSERT_TRUE(resealed.ok) << resealed.error;
    EXPECT_EQ(resealed.text, sealed);
  }
}

TEST(StringCipher, RoundTripSizesAndFreshRandomness) {
  const std::string settings =
      "#Settings#\nPostProcessing:False\nFisheyeCam:False\nTerrains:False\nShadows:True\nReplays:True\n"
      "ReplayFreq:25\nQualityLevel:0\nDeckWidth:1\nDeckLength:1\nPopForce:220\nMaxSpeed:6.5\nWheelSize:1\n"
      "Haircut:0";
  ASSERT_EQ(settings.size(), 191u);
  struct Case {
    std::string plain;
    // Base64 writes four characters for every three bytes begun: 96 bytes give 128, 128 give 172
    // and 256 give 344.
    size_t base64Length;
  };
  // 31 bytes -> 64 + 32, 32 bytes -> 64 + 64 (a whole block of padding), 191 -> 64 + 192.
  for (const Case& c : {Case{std::string(31, 'x'), 128}, Case{std::string(32, 'y'), 172}, Case{settings, 344}}) {
    auto first = StringCipher::Encrypt(c.plain, "vintu584");
    auto second = StringCipher::Encrypt(c.plain, "vintu584");
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_EQ(first.text.size(), c.base64Length);
    EXPECT_EQ(first.text.find_first_of("\r\n "), std::string::npos);
    // The same text and passphrase must still seal differently, because each call draws a new salt
    // and IV.
    EXPECT_NE(first.text, second.text);
    EXPECT_EQ(StringCipher::Decrypt(first.text, "vintu584").text, c.plain);
    EXPECT_EQ(StringCipher::Decrypt(second.text, "vintu584").text, c.plain);
  }
}

TEST(StringCipher, SaltAndIvAreSeparateDraws) {
  auto bytesOf = [](const std::string& base64) {
    // EVP_DecodeBlock counts '=' padding as zero bytes, so this length is right only for texts
    // without it. "x" seals to 64 + 32 = 96 bytes, which is 128 characters and no '='.
    Bytes out(base64.size() / 4 * 3);
    out.resize(
        size_t(EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(base64.data()), int(base64.size()))));
    return out;
  };
  const Bytes first = bytesOf(StringCipher::Encrypt("x", "k").text),
              second = bytesOf(StringCipher::Encrypt("x", "k").text);
  ASSERT_EQ(first.size(), 96u);
  const Bytes salt(first.begin(), first.begin() + 32), iv(first.begin() + 32, first.begin() + 64);
  EXPECT_NE(salt, iv);
  EXPECT_NE(salt, Bytes(second.begin(), second.begin() + 32));
  EXPECT_NE(iv, Bytes(second.begin() + 32, second.begin() + 64));
}

// Every pad byte is checked, not only the last one that gives the pad length.
TEST(StringCipher, EveryPadByteIsChecked) {
  const Bytes salt(32, 5), iv(32, 6);
  uint8_t key[32];
  // Repeats the key derivation that StringCipher must use: PBKDF2 with HMAC-SHA1, 1000 rounds and
  // a 32-byte key. If the two differ, the cases that should open fail.
  ASSERT_EQ(PKCS5_PBKDF2_HMAC("k", 1, salt.data(), 32, 1000, EVP_sha1(), 32, key), 1);
  struct Case {
    const char* name;
    Bytes tail;  // the last four bytes of the only block
    bool opens;
  };
  // The last byte gives the pad length n, and the last n bytes must all equal n. {9, 3, 3, 3}
  // therefore opens with 9 as text, while {9, 4, 4, 4} counts the 9 as padding and is refused.
  const Case cases[] = {
      {"valid padding", {4, 4, 4, 4}, true},           {"a bad byte before a valid last one", {4, 4, 7, 4}, false},
      {"the first pad byte bad", {9, 4, 4, 4}, false}, {"a text byte before a shorter pad", {9, 3, 3, 3}, true},
      {"pad length zero", {0, 0, 0, 0}, false},        {"pad longer than a block", {33, 33, 33, 33}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes block(28, 'a');
    block.insert(block.end(), c.tail.begin(), c.tail.end());
    Bytes sealed(salt);
    sealed.insert(sealed.end(), iv.begin(), iv.end());
    sealed.resize(96);
    // The raw cipher adds no padding of its own, so the chosen tail reaches Decrypt unchanged. The
    // block goes in at offset 64, behind the salt and IV.
    ASSERT_TRUE(Rijndael(key).EncryptCbc(iv.data(), block.data(), sealed.data() + 64, 32));
    // EVP_EncodeBlock writes 128 characters and a terminating NUL, hence the extra byte; resizing
    // to the returned count removes the NUL again.
    std::string base64(4 * 32 + 1, '\0');
    base64.resize(size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), sealed.data(), 96)));
    EXPECT_EQ(StringCipher::Decrypt(base64, "k").ok, c.opens);
  }
}

TEST(StringCipher, WhiteSpaceInsideBase64IsIgnored) {
  auto sealed = StringCipher::Encrypt("#PlayerData#\nUsername:Zoë", "vintu584").text;
  std::string broken;
  for (size_t i = 0; i < sealed.size(); ++i) {
    broken += sealed[i];
    // Breaks follow characters 19, 38, 57 and so on. As 19 is a multiple of neither 3 nor 4, they
    // take the three kinds of white space in turn and fall at different places within the
    // four-character groups.
    if (i % 19 == 18) broken += (i % 3 == 0) ? "\r\n" : (i % 3 == 1 ? "\n" : " \t");
  }
  auto opened = StringCipher::Decrypt(" " + broken + "\n", "vintu584");
  ASSERT_TRUE(opened.ok) << opened.error;
  EXPECT_EQ(opened.text, "#PlayerData#\nUsername:Zoë");
}

TEST(StringCipher, InvalidUtf8BecomesReplacementCharacter) {
  Bytes salt(32, 1), iv(32, 2);
  // A stray byte, a truncated three-byte sequence and an encoded surrogate.
  auto sealed = StringCipher::EncryptWithSaltAndIv(
      "a\xFF"
      "b\xE2\x82"
      "c\xED\xA0\x80"
      "d",
      "k", salt, iv);
  auto opened = StringCipher::Decrypt(sealed.text, "k");
  ASSERT_TRUE(opened.ok);
  // The truncated sequence E2 82 is a valid beginning and becomes one replacement character. ED
  // may not be followed by A0, so the surrogate's three bytes are replaced one by one.
  EXPECT_EQ(opened.text, "a\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFDd");
}

TEST(StringCipher, DamagedOrForeignTextsFailCleanly) {
  const Vector known = OfKind("sealed").front();
  const std::string good = known.fields.at("sealed");
  // Pass a multiple of three; other counts round down. 63 bytes stop one short of salt and IV, 93
  // leave 29 bytes of ciphertext, and 111 leave 47, which is more than one block but less than
  // two.
  auto base64Of = [](size_t bytes) {
    Bytes salt(32, 3), iv(32, 4);
    std::string full = StringCipher::EncryptWithSaltAndIv(std::string(40, 'z'), "p", salt, iv).text;  // 128 bytes
    // Re-encode a prefix of the decoded bytes; trimming whole 3-byte groups keeps it valid Base64.
    return full.substr(0, bytes / 3 * 4);
  };
  // Sealing 31 bytes and a zero byte gives that block and a whole block of padding; without
  // the padding block the text opens to a last byte of 0, which is no PKCS #7 padding.
  const std::string zeroPad =
      StringCipher::EncryptWithSaltAndIv(std::string(31, 'a') + '\0', "p", Bytes(32, 3), Bytes(32, 4))
          .text.substr(0, 128);
  std::string flipped = good;
  // Six from the end lies before any '=' and inside the last block. Choosing between 'A' and 'B'
  // makes sure the character really changes.
  flipped[good.size() - 6] = flipped[good.size() - 6] == 'A' ? 'B' : 'A';  // last block damaged
  struct Case {
    const char* name;
    std::string text;
    std::string passphrase;
    const char* errorPart;
  };
  const Case cases[] = {
      {"empty", "", "vintu584", "empty"},
      {"only white space", " \n\t", "vintu584", "Base64"},
      {"not Base64", "this is not a sealed file!", "vintu584", "Base64"},
      {"padding inside", good.substr(0, 8) + "=" + good.substr(9), "vintu584", "Base64"},
      {"length not a multiple of four", good.substr(0, good.size() - 1), "vintu584", "Base64"},
      {"salt and IV only", base64Of(63), "vintu584", "too short"},
      {"no room for a block", base64Of(93), "vintu584", "too short"},
      {"not whole blocks", base64Of(111), "vintu584", "whole number"},
      {"wrong passphrase", good, "vintu585", "padding"},
      {"damaged last block", flipped, "vintu584", "padding"},
      {"pad byte 0", zeroPad, "p", "padding"},
  };
  for (const Case& c : cases) {
    auto r = StringCipher::Decrypt(c.text, c.passphrase);
    EXPECT_FALSE(r.ok) << c.name;
    // A failed result must carry no partly decrypted text.
    EXPECT_TRUE(r.text.empty()) << c.name;
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.name << ": " << r.error;
  }
}

}  // namespace
