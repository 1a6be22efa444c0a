#pragma once
// An RGBA8 image held in memory; the renderer uploads it when its version changes.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/graphics/Color.h"

namespace engine {

class Texture {
 public:
  Texture(int width = 2, int height = 2, Color fill = Color::White());
  std::string name;
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }  // rows top to bottom, RGBA
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);
  // Images with more pixels than this are refused before decoding (8192 x 8192).
  static constexpr int64_t kMaxDecodedPixels = 8192LL * 8192LL;
  // The width and height a PNG or JPEG declares, read from its header without decoding it;
  // nothing (and `error` set) for data that is not a readable image.
  static std::optional<std::pair<int, int>> ImageSize(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
  // Decodes PNG or JPEG bytes into this texture, which takes the image's size. Returns false
  // (texture unchanged) for data that is not a readable image or is too large.
  bool LoadImage(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
  // Scales the image down so that its long side is at most maxSide, keeping its proportions.
  // True when it was scaled.
  bool ScaleDownToFit(int maxSide);
  size_t byteSize() const { return pixels_.size(); }
  // Writes the texture as PNG (screenshots, tests).
  bool SavePNG(const std::string& path) const;
  // The texture as PNG bytes; empty when it cannot be encoded.
  std::vector<uint8_t> EncodePNG() const;
  uint64_t version() const { return version_; }
  bool repeat = true;

  mutable unsigned gpuHandle = 0;
  mutable uint64_t gpuVersion = 0;

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
