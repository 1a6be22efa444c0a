// The menu clips' frames files: any bytes are opened as one; a file that opens gives back each
// of its frames, and each frame that declares a small picture decodes or is refused with a reason.
#include <unistd.h>

#include <fstream>

#include "FuzzSupport.h"
#include "content/ClipFrames.h"
#include "engine/graphics/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  static const std::string path = "/tmp/plankrunner-fuzz-clip-" + std::to_string(::getpid()) + ".frames";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  // The size and count the file declares, so that inputs get past the header check.
  auto u32 = [&](size_t at) {
    return at + 4 <= size ? uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                                uint32_t(data[at + 3]) << 24
                          : 0u;
  };
  const int width = int(u32(8) & 0xFFFF), height = int(u32(12) & 0xFFFF), count = int(u32(16) & 0xFFFF);
  ClipFrames clip;
  std::string error;
  if (!clip.Open(path, width, height, count, error)) {
    if (error.empty()) fuzz::Broken("a refused clip file says why");
    if (clip.count() != 0) fuzz::Broken("a refused clip file holds no frames");
    return 0;
  }
  if (clip.count() != count) fuzz::Broken("an opened clip file holds the frames it declares");
  for (int i = 0; i < clip.count(); ++i) {
    std::vector<uint8_t> png;
    if (!clip.Read(i, png, error)) fuzz::Broken("an opened clip file gives back every frame");
    const auto declared = engine::Texture::ImageSize(png);
    if (!declared || int64_t(declared->first) * declared->second > 256 * 256) continue;
    engine::Texture frame;
    if (!frame.LoadImage(png, &error) && error.empty()) fuzz::Broken("a refused frame says why");
  }
  return 0;
}
