#pragma once
// Seals and opens the texts of the data files with a passphrase.
//
// Sealed text = Base64 of: 32 bytes salt, 32 bytes IV, then the UTF-8 plain text, PKCS #7 padded
// to 32-byte blocks and encrypted with Rijndael-256 in CBC mode. The key is PBKDF2-HMAC-SHA1 of
// the passphrase and the salt (1000 iterations, 32 bytes). Salt and IV are fresh random bytes for
// every sealing.
//
// Errors: both operations return a StringCipher::Result instead of throwing. On success `ok` is
// true and `text` holds the result; on failure `ok` is false, `text` is empty and `error` says
// why (never containing the passphrase or the plain text). Nothing here logs; callers decide.
#include <cstdint>
#include <string>
#include <vector>

class StringCipher {
 public:
  static constexpr int Keysize = 256;
  static constexpr int DerivationIterations = 1000;
  static constexpr size_t SaltSize = Keysize / 8;
  static constexpr size_t IvSize = Keysize / 8;

  struct Result {
    bool ok = false;
    std::string text;
    std::string error;
    explicit operator bool() const { return ok; }
  };

  static Result Encrypt(const std::string& plainText, const std::string& passPhrase);

  // Fails on empty or invalid Base64 (white space inside is ignored), fewer than 96 bytes, a
  // cipher text that is not whole 32-byte blocks, or bad padding (wrong passphrase, damage).
  // Invalid UTF-8 in the opened bytes comes back as U+FFFD.
  static Result Decrypt(const std::string& cipherText, const std::string& passPhrase);

  // Sealing with a given salt and IV (each 32 bytes), for reproducible known answers. Game code
  // uses Encrypt, which draws both from the secure random source.
  static Result EncryptWithSaltAndIv(const std::string& plainText, const std::string& passPhrase,
                                     const std::vector<uint8_t>& salt, const std::vector<uint8_t>& iv);

 private:
  // 32 bytes from the secure random source; false when it cannot deliver.
  static bool Generate256BitsOfRandomEntropy(std::vector<uint8_t>& out);
};
