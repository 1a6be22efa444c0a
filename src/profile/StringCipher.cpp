/*
 * Turns text into a self-contained Base64 string and back, reporting failure through the result.
 * Sealing lays out salt, IV and padded text in one buffer, encrypts the body in place and encodes
 * the whole. Opening takes the same layout apart: it checks the sizes before deriving the key,
 * then decrypts, checks the padding and repairs the UTF-8. The salt and IV travel with the text,
 * so the passphrase is all a caller must keep.
 */
#include "profile/StringCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "profile/Rijndael.h"

namespace {

constexpr size_t kBlock = Rijndael::BlockSize;
// 64 bytes: the salt at offset 0, the IV at 32, the cipher text from 64 on.
constexpr size_t kHeader = StringCipher::SaltSize + StringCipher::IvSize;

// Wipes derived keys and plain bytes when a buffer goes out of scope.
struct Wipe {
  void* p;
  size_t n;
  // OPENSSL_cleanse is not optimized away, as a plain memset of a dying buffer may be.
  ~Wipe() { OPENSSL_cleanse(p, n); }
};

// The salt must point to 32 readable bytes and the key to room for 32.
bool DeriveKey(const std::string& passPhrase, const uint8_t* salt, uint8_t* key) {
  return PKCS5_PBKDF2_HMAC(passPhrase.data(), int(passPhrase.size()), salt, int(StringCipher::SaltSize),
                           StringCipher::DerivationIterations, EVP_sha1(), int(Rijndael::KeySize), key) == 1;
}

bool IsBase64Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict Base64: white space anywhere is skipped, everything else must be the standard alphabet
// with at most two "=" at the very end and a length that is a multiple of four.
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out) {
  std::string compact;
  compact.reserve(text.size());
  for (char c : text)
    if (!IsBase64Space(c)) compact += c;
  if (compact.empty() || compact.size() % 4 != 0) return false;
  // At least four characters are left here, so the index cannot run below zero.
  size_t padding = 0;
  while (padding < 2 && compact[compact.size() - 1 - padding] == '=') ++padding;
  // Any "=" beyond the counted padding is refused here: "A===" counts two, and the loop then meets
  // the third at index 1.
  for (size_t i = 0; i + padding < compact.size(); ++i)
    if (!IsBase64Char(compact[i])) return false;
  out.resize(compact.size() / 4 * 3);
  // EVP_DecodeBlock yields three bytes for every four characters, padding included as zeros.
  // "QQ==" gives 3 bytes, and the resize below drops 2 to leave the single real one.
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(compact.data()), int(compact.size()));
  if (n < 0 || size_t(n) != out.size()) return false;
  out.resize(out.size() - padding);
  return true;
}

std::string EncodeBase64(const std::vector<uint8_t>& bytes) {
  // The extra byte takes the terminating NUL that EVP_EncodeBlock writes: one input byte needs 5
  // here, and the resize keeps 4.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()));
  out.resize(size_t(n));
  return out;
}

// Each maximal invalid sequence becomes one U+FFFD, as the usual UTF-8 decoders do.
std::string SanitizeUtf8(const uint8_t* s, size_t n) {
  static const char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    uint8_t b = s[i];
    if (b < 0x80) {
      out += char(b);
      ++i;
      continue;
    }
    int need = 0;
    // These bounds apply to the second byte only, where overlong forms, surrogates and too large
    // values show; the loop below widens them again for later bytes.
    uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b == 0xE0) {
      need = 2, lo = 0xA0;
    } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
      need = 2;
    } else if (b == 0xED) {
      need = 2, hi = 0x9F;  // no UTF-16 surrogates
    } else if (b == 0xF0) {
      need = 3, lo = 0x90;
    } else if (b >= 0xF1 && b <= 0xF3) {
      need = 3;
    } else if (b == 0xF4) {
      need = 3, hi = 0x8F;  // nothing above U+10FFFF
    } else {
      // Stray continuation bytes, C0, C1 and F5 upwards can never start a sequence.
      out += kReplacement;
      ++i;
      continue;
    }
    size_t j = i + 1;
    int got = 0;
    while (got < need && j < n && s[j] >= lo && s[j] <= hi) {
      lo = 0x80, hi = 0xBF;
      ++j, ++got;
    }
    if (got == need)
      out.append(reinterpret_cast<const char*>(s + i), j - i);
    else
      out += kReplacement;
    // Resumes at the byte that broke the sequence, so it is not lost: E2 82 41 becomes one U+FFFD
    // followed by "A".
    i = j;
  }
  return out;
}

StringCipher::Result Fail(std::string why) { return {false, {}, std::move(why)}; }

}  // namespace

bool StringCipher::Generate256BitsOfRandomEntropy(std::vector<uint8_t>& out) {
  out.assign(32, 0);
  return RAND_bytes(out.data(), int(out.size())) == 1;
}

StringCipher::Result StringCipher::Encrypt(const std::string& plainText, const std::string& passPhrase) {
  std::vector<uint8_t> salt, iv;
  if (!Generate256BitsOfRandomEntropy(salt) || !Generate256BitsOfRandomEntropy(iv))
    return Fail("the secure random source failed");
  return EncryptWithSaltAndIv(plainText, passPhrase, salt, iv);
}

StringCipher::Result StringCipher::EncryptWithSaltAndIv(const std::string& plainText, const std::string& passPhrase,
                                                        const std::vector<uint8_t>& salt,
                                                        const std::vector<uint8_t>& iv) {
  if (salt.size() != SaltSize || iv.size() != IvSize) return Fail("salt and IV must be 32 bytes each");
  uint8_t key[Rijndael::KeySize];
  Wipe wipeKey{key, sizeof key};
  if (!DeriveKey(passPhrase, salt.data(), key)) return Fail("key derivation failed");

  // The last byte must always tell how much to strip, so there is never zero padding: 40 bytes of
  // text get 24 bytes of value 24, making 64.
  size_t pad = kBlock - plainText.size() % kBlock;  // 1..32: a full block when already aligned
  std::vector<uint8_t> sealed(kHeader + plainText.size() + pad);
  std::copy(salt.begin(), salt.end(), sealed.begin());
  std::copy(iv.begin(), iv.end(), sealed.begin() + SaltSize);
  uint8_t* body = sealed.data() + kHeader;
  std::copy(plainText.begin(), plainText.end(), body);
  std::fill(body + plainText.size(), body + plainText.size() + pad, uint8_t(pad));

  Rijndael cipher(key);
  cipher.EncryptCbc(iv.data(), body, body, plainText.size() + pad);
  return {true, EncodeBase64(sealed), {}};
}

StringCipher::Result StringCipher::Decrypt(const std::string& cipherText, const std::string& passPhrase) {
  std::vector<uint8_t> bytes;
  // DecodeBase64 also refuses empty text, so the test inside only picks the message; text of
  // nothing but white space is reported as invalid Base64.
  if (!DecodeBase64(cipherText, bytes))
    return Fail(cipherText.empty() ? "the sealed text is empty" : "the sealed text is not valid Base64");
  // Padding makes even an empty text one block long, hence the minimum of 64 + 32 = 96 bytes.
  if (bytes.size() < kHeader + kBlock)
    return Fail("the sealed text is too short (" + std::to_string(bytes.size()) + " bytes)");
  size_t length = bytes.size() - kHeader;
  if (length % kBlock != 0) return Fail("the cipher text is not a whole number of 32-byte blocks");

  uint8_t key[Rijndael::KeySize];
  Wipe wipeKey{key, sizeof key};
  if (!DeriveKey(passPhrase, bytes.data(), key)) return Fail("key derivation failed");

  std::vector<uint8_t> plain(length);
  // Declared after the buffer so that it runs before the memory is freed. It keeps a raw pointer,
  // so the buffer must not be resized from here on.
  Wipe wipePlain{plain.data(), plain.size()};
  Rijndael cipher(key);
  cipher.DecryptCbc(bytes.data() + SaltSize, bytes.data() + kHeader, plain.data(), length);

  uint8_t pad = plain.back();
  bool padOk = pad >= 1 && pad <= kBlock;
  // The pad is at most 32 and the length at least 32, so the index stays in range. A last byte of
  // 3 requires the last three bytes to be 3.
  for (size_t i = 0; padOk && i < pad; ++i) padOk = plain[length - 1 - i] == pad;
  if (!padOk) return Fail("the padding is not valid (wrong passphrase or damaged data)");
  return {true, SanitizeUtf8(plain.data(), length - pad), {}};
}
