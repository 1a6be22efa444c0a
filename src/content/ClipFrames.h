#pragma once
// The frames of a recorded clip, each kept as a PNG of its own so that a player decodes only
// the frame it shows: a clip is never held decoded in memory. The frames are read from their
// cache file as they are shown (or held compressed in memory when no file could be written).
//
// The file: "PLKCLIP1", then the frame width, height and count (32-bit little-endian each),
// then each frame's byte count (32-bit little-endian), then the frames' PNG data in order.
#include <cstdint>
#include <string>
#include <vector>

class ClipFrames {
 public:
  // The bytes of a clip file holding these PNG frames.
  static std::string Pack(int width, int height, const std::vector<std::vector<uint8_t>>& pngFrames);

  // Reads a clip file's table of frames and checks that it holds `frameCount` PNG frames of
  // the given size (each begins as a PNG and ends with its last chunk). False (and `error`
  // set) for a missing, damaged or different file; the frames stay as they were then.
  bool Open(const std::string& path, int width, int height, int frameCount, std::string& error);
  // Frames held in memory, for when the cache file cannot be written.
  void Keep(std::vector<std::vector<uint8_t>> pngFrames);

  int count() const { return int(path_.empty() ? inMemory_.size() : sizes_.size()); }
  // The PNG bytes of frame `index` (0..count-1); false when they cannot be read.
  bool Read(int index, std::vector<uint8_t>& png, std::string& error) const;

 private:
  std::string path_;               // empty when the frames are held in memory
  std::vector<uint64_t> offsets_;  // in the file
  std::vector<uint32_t> sizes_;    // in the file
  std::vector<std::vector<uint8_t>> inMemory_;
};
