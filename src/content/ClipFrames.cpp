/*
 * Builds the bytes of a clip file, checks such a file, and hands its frames out one at a time. An
 * object works in one of two modes, told apart by whether `path_` is empty: in memory at first and
 * after `Keep`, from a file after a successful `Open`. `Open` loads the whole file once to check
 * it but retains only the path, offsets and sizes. `Read` opens the file again for each frame, so
 * the file must stay unchanged in between.
 */
#include "content/ClipFrames.h"

#include <cstring>
#include <fstream>
#include <optional>

#include "engine/Files.h"

namespace {

constexpr char kMagic[8] = {'P', 'L', 'K', 'C', 'L', 'I', 'P', '1'};
constexpr size_t kHeaderBytes = sizeof kMagic + 3 * 4;
// No clip of the game comes near this; it keeps a damaged count from asking for gigabytes.
constexpr uint32_t kMostFrames = 100000;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A PNG's last chunk: no data, type "IEND", and its fixed checksum.
constexpr uint8_t kPngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

void PutU32(std::string& out, uint32_t v) {
  // Low byte first whatever the host's own order: 300 is stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
uint32_t GetU32(const std::vector<uint8_t>& in, size_t at) {
  // The caller must have checked that `at + 3` lies inside the buffer.
  return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
}

bool LooksLikeWholePng(const uint8_t* data, size_t size) {
  // The size test comes first because both comparisons rely on it: below 20 bytes the signature
  // and end chunk could not both fit. Only the two ends are compared; nothing is decoded.
  return size >= sizeof kPngSignature + sizeof kPngEnd && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0 &&
         std::memcmp(data + size - sizeof kPngEnd, kPngEnd, sizeof kPngEnd) == 0;
}

}  // namespace

std::string ClipFrames::Pack(int width, int height, const std::vector<std::vector<uint8_t>>& pngFrames) {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, uint32_t(width));
  PutU32(out, uint32_t(height));
  PutU32(out, uint32_t(pngFrames.size()));
  for (const auto& frame : pngFrames) PutU32(out, uint32_t(frame.size()));
  for (const auto& frame : pngFrames) out.append(reinterpret_cast<const char*>(frame.data()), frame.size());
  return out;
}

bool ClipFrames::Open(const std::string& path, int width, int height, int frameCount, std::string& error) {
  std::optional<std::vector<uint8_t>> bytes = engine::files::ReadAllBytes(path);
  if (!bytes) {
    error = "cannot be read";
    return false;
  }
  const std::vector<uint8_t>& b = *bytes;
  if (b.size() < kHeaderBytes || std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) {
    error = "not a clip file";
    return false;
  }
  const uint32_t w = GetU32(b, 8), h = GetU32(b, 12), count = GetU32(b, 16);
  if (int64_t(w) != width || int64_t(h) != height || int64_t(count) != frameCount || count > kMostFrames) {
    error = "holds " + std::to_string(count) + " frames of " + std::to_string(w) + " x " + std::to_string(h) +
            " pixels, not " + std::to_string(frameCount) + " of " + std::to_string(width) + " x " +
            std::to_string(height);
    return false;
  }
  // With two frames the table covers bytes 20 to 27, so the first PNG starts at 28.
  const size_t tableEnd = kHeaderBytes + size_t(count) * 4;
  if (b.size() < tableEnd) {
    error = "is cut short";
    return false;
  }
  // Filled as locals and moved into the members after the last check, so a failed open leaves the
  // earlier frames usable.
  std::vector<uint64_t> offsets;
  std::vector<uint32_t> sizes;
  uint64_t at = tableEnd;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t size = GetU32(b, kHeaderBytes + size_t(i) * 4);
    // `at` never passes the end of the buffer, so the subtraction cannot wrap.
    if (size > b.size() - at) {
      error = "is cut short";
      return false;
    }
    if (!LooksLikeWholePng(b.data() + at, size)) {
      error = "has a damaged frame " + std::to_string(i);
      return false;
    }
    offsets.push_back(at);
    sizes.push_back(size);
    at += size;
  }
  if (at != b.size()) {
    error = "has data past its last frame";
    return false;
  }
  path_ = path;
  offsets_ = std::move(offsets);
  sizes_ = std::move(sizes);
  inMemory_.clear();
  return true;
}

void ClipFrames::Keep(std::vector<std::vector<uint8_t>> pngFrames) {
  // Clearing the path is what switches `count` and `Read` over to the frames in memory.
  path_.clear();
  offsets_.clear();
  sizes_.clear();
  inMemory_ = std::move(pngFrames);
}

bool ClipFrames::Read(int index, std::vector<uint8_t>& png, std::string& error) const {
  if (index < 0 || index >= count()) {
    error = "no frame " + std::to_string(index);
    return false;
  }
  if (path_.empty()) {
    png = inMemory_[size_t(index)];
    return true;
  }
  std::ifstream in(path_, std::ios::binary);
  // `png` is resized before the read, so its old contents are lost even when the read fails.
  png.resize(sizes_[size_t(index)]);
  if (!in.seekg(std::streamoff(offsets_[size_t(index)])) ||
      !in.read(reinterpret_cast<char*>(png.data()), std::streamsize(png.size()))) {
    error = "cannot read frame " + std::to_string(index) + " of " + path_;
    return false;
  }
  return true;
}
