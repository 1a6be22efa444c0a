// A clip's frames file: what it holds comes back frame by frame, and a file that is cut short,
// of another clip or damaged is refused with the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "content/ClipFrames.h"
#include "engine/graphics/Texture.h"

namespace fs = std::filesystem;

namespace {

// Each frame has its own shade of grey, so frames returned in the wrong order would differ in
// their bytes.
std::vector<std::vector<uint8_t>> ThreeFrames() {
  std::vector<std::vector<uint8_t>> frames;
  for (float shade : {0.1f, 0.5f, 0.9f}) frames.push_back(engine::Texture(4, 2, {shade, shade, shade, 1}).EncodePNG());
  return frames;
}

// The process id keeps runs at the same time apart. The stream is a temporary, so the file is
// closed before the path is returned; the caller removes it.
fs::path Write(const std::string& name, const std::string& bytes) {
  fs::path path = fs::temp_directory_path() / ("plankrunner_clipframes_" + std::to_string(::getpid()) + "_" + name);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

TEST(ClipFrames, FramesComeBackInOrder) {
  const auto frames = ThreeFrames();
  const fs::path path = Write("good", ClipFrames::Pack(4, 2, frames));
  ClipFrames clip;
  std::string error;
  ASSERT_TRUE(clip.Open(path.string(), 4, 2, 3, error)) << error;
  ASSERT_EQ(clip.count(), 3);
  // Reading from last to first shows that a frame can be fetched without reading those before it.
  for (int i = 2; i >= 0; --i) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(clip.Read(i, png, error)) << error;
    EXPECT_EQ(png, frames[size_t(i)]) << i;
  }
  std::vector<uint8_t> png;
  EXPECT_FALSE(clip.Read(3, png, error));
  fs::remove(path);
}

TEST(ClipFrames, DamagedOrDifferentFilesAreRefused) {
  const std::string good = ClipFrames::Pack(4, 2, ThreeFrames());
  // 8 bytes of magic, 12 more of header and 4 for each of 3 frames put the first frame at byte 32.
  const size_t firstFrame = 8 + 12 + 3 * 4;
  std::string flipped = good, longer = good;
  auto endless = ThreeFrames();  // the first frame lost its end chunk: a PNG cut while written
  // A PNG's closing IEND chunk is 12 bytes long. The frame is cut before packing, so the file's
  // own sizes agree and only the picture's content gives the damage away.
  endless[0].resize(endless[0].size() - 12);
  // Spoils the second byte of the PNG signature, the 'P'.
  flipped[firstFrame + 1] = 'X';
  longer += "extra";
  // The width, height and frame count are what the caller asks for, which may differ from what the
  // file holds.
  struct Case {
    const char* name;
    std::string bytes;
    int width, height, frames;
    const char* error;
  } cases[] = {
      {"empty", "", 4, 2, 3, "not a clip file"},
      {"other-magic", "PLKCLIP9" + good.substr(8), 4, 2, 3, "not a clip file"},
      {"header-only", good.substr(0, 20), 4, 2, 3, "is cut short"},
      {"cut-in-a-frame", good.substr(0, good.size() - 20), 4, 2, 3, "is cut short"},
      {"damaged-frame", flipped, 4, 2, 3, "has a damaged frame 0"},
      {"frame-without-end", ClipFrames::Pack(4, 2, endless), 4, 2, 3, "has a damaged frame 0"},
      {"trailing-data", longer, 4, 2, 3, "has data past its last frame"},
      {"other-count", good, 4, 2, 4, "holds 3 frames of 4 x 2 pixels, not 4 of 4 x 2"},
      {"other-size", good, 8, 2, 3, "holds 3 frames of 4 x 2 pixels, not 3 of 8 x 2"},
  };
  for (const Case& c : cases) {
    const fs::path path = Write(c.name, c.bytes);
    ClipFrames clip;
    std::string error;
    EXPECT_FALSE(clip.Open(path.string(), c.width, c.height, c.frames, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    // A refused file leaves the clip empty.
    EXPECT_EQ(clip.count(), 0) << c.name;
    fs::remove(path);
  }
  ClipFrames missing;
  std::string error;
  EXPECT_FALSE(missing.Open("/nonexistent/clip.frames", 4, 2, 3, error));
  EXPECT_EQ(error, "cannot be read");
}

}  // namespace
