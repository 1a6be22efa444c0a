#pragma once
// Rijndael block cipher with a 256-bit block and a 256-bit key (14 rounds, rows shifted by
// 0, 1, 3 and 4 columns). AES only covers the 128-bit block, so libraries do not provide this
// variant; the data files need it.
//
// Two engines compute the same function: a portable table-driven one, and one built on the
// processor's AES round instructions (the Rijndael round is the same for every block size; only
// the row shift differs, which is fixed up with byte shuffles). The fastest engine the processor
// supports is picked. The wide engine uses 256-bit AES instructions, which pay off where blocks
// are independent (CBC decryption); its CBC encryption is that of the 128-bit engine.
#include <cstddef>
#include <cstdint>

class Rijndael {
 public:
  static constexpr size_t BlockSize = 32;  // bytes
  static constexpr size_t KeySize = 32;    // bytes
  static constexpr int Rounds = 14;

  enum class Engine { Best, Portable, AesInstructions, WideAesInstructions };

  // Expands the 32-byte key. An engine the processor lacks falls back to the next simpler one
  // (see HasAesInstructions, HasWideAesInstructions).
  explicit Rijndael(const uint8_t* key, Engine engine = Engine::Best);
  ~Rijndael();
  Rijndael(const Rijndael&) = delete;
  Rijndael& operator=(const Rijndael&) = delete;

  static bool HasAesInstructions();
  static bool HasWideAesInstructions();
  Engine ActiveEngine() const {
    return wide_ ? Engine::WideAesInstructions : hardware_ ? Engine::AesInstructions : Engine::Portable;
  }

  // One 32-byte block; in and out may be the same buffer.
  void EncryptBlock(const uint8_t* in, uint8_t* out) const;
  void DecryptBlock(const uint8_t* in, uint8_t* out) const;

  // CBC over `length` bytes, which must be a whole number of blocks (no padding here).
  // in and out may be the same buffer. Returns false (and writes nothing) otherwise.
  bool EncryptCbc(const uint8_t* iv, const uint8_t* in, uint8_t* out, size_t length) const;
  bool DecryptCbc(const uint8_t* iv, const uint8_t* in, uint8_t* out, size_t length) const;

 private:
  static constexpr int Words = 8 * (Rounds + 1);
  // Round keys as little-endian column words (row r in bits 8r..8r+7), so that on little-endian
  // machines their memory is also the byte form the AES instructions load.
  // decrypt_ holds the keys of the equivalent inverse cipher in the order they are applied.
  alignas(32) uint32_t encrypt_[Words];
  alignas(32) uint32_t decrypt_[Words];
  bool hardware_ = false;
  bool wide_ = false;
};
