#include "engine/graphics/Texture.h"

#include <algorithm>

#include "engine/Log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

namespace engine {

namespace {
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The stb_image of Debian 12 (2.27) writes past its Huffman tables when a JPEG table declares
// more than 256 codes. Such a file is refused here, before the decoder sees it. The walk follows
// the marker segments, also between the scans of a progressive image.
bool JpegHuffmanTablesFit(const std::vector<uint8_t>& b) {
  // The decoder takes any run of FF bytes before the start marker.
  size_t i = 0;
  while (i < b.size() && b[i] == 0xFF) ++i;
  if (i == 0 || i == b.size() || b[i] != 0xD8) return true;  // not a JPEG
  ++i;
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) {  // entropy-coded data: skip to the next marker (FF 00 is a stuffed byte)
      ++i;
      continue;
    }
    const uint8_t marker = b[i + 1];
    if (marker == 0xFF || marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      i += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xD9) return true;
    const size_t length = size_t(b[i + 2]) << 8 | b[i + 3];
    if (marker == 0xC4) {
      // As the decoder reads it: tables until the declared length is used up, zeros past the end.
      auto at = [&b](size_t k) { return k < b.size() ? b[k] : uint8_t(0); };
      for (size_t t = i + 4; t < i + 2 + length;) {
        size_t codes = 0;
        for (size_t k = 1; k <= 16; ++k) codes += at(t + k);
        if (codes > 256) return false;
        t += 17 + codes;
      }
    }
    i += 2 + std::max<size_t>(length, 2);
  }
  return true;
}
}  // namespace

Texture::Texture(int width, int height, Color fill) : width_(std::max(1, width)), height_(std::max(1, height)) {
  pixels_.resize(size_t(width_) * height_ * 4);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, fill);
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
  ++version_;
}

Color Texture::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4) return;
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  ++version_;
}

std::optional<std::pair<int, int>> Texture::ImageSize(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) {
    if (error) *error = "empty or oversized image data";
    return std::nullopt;
  }
  // Before stbi_info too, which reads the tables as well.
  if (!JpegHuffmanTablesFit(bytes)) {
    if (error) *error = "a damaged JPEG (a Huffman table holds more than 256 codes)";
    return std::nullopt;
  }
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels) || w <= 0 || h <= 0) {
    if (error) *error = "not a readable PNG or JPEG image";
    return std::nullopt;
  }
  return std::pair{w, h};
}

bool Texture::LoadImage(const std::vector<uint8_t>& bytes, std::string* error) {
  const std::optional<std::pair<int, int>> size = ImageSize(bytes, error);
  if (!size) return false;
  int w = size->first, h = size->second, channels = 0;
  if (int64_t(w) * h > kMaxDecodedPixels) {
    if (error)
      *error = "too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
               std::to_string(kMaxDecodedPixels / 1000000) + " million)";
    return false;
  }
  stbi_uc* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    if (error) *error = std::string("damaged image data (") + (why && *why ? why : "the decoder gives no reason") + ")";
    return false;
  }
  std::vector<uint8_t> rgba(data, data + size_t(w) * h * 4);
  stbi_image_free(data);
  SetPixels(w, h, std::move(rgba));
  return true;
}

bool Texture::ScaleDownToFit(int maxSide) {
  const int longSide = std::max(width_, height_);
  if (maxSide <= 0 || longSide <= maxSide) return false;
  const double scale = double(maxSide) / longSide;
  const int w = std::max(1, int(width_ * scale + 0.5)), h = std::max(1, int(height_ * scale + 0.5));
  std::vector<uint8_t> scaled(size_t(w) * h * 4);
  // Alpha-weighted, so transparent pixels do not darken the edges of what stays visible.
  stbir_resize_uint8_generic(pixels_.data(), width_, height_, 0, scaled.data(), w, h, 0, 4, 3, 0, STBIR_EDGE_CLAMP,
                             STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr);
  SetPixels(w, h, std::move(scaled));
  return true;
}

bool Texture::SavePNG(const std::string& path) const {
  return stbi_write_png(path.c_str(), width_, height_, 4, pixels_.data(), width_ * 4) != 0;
}

std::vector<uint8_t> Texture::EncodePNG() const {
  std::vector<uint8_t> png;
  auto append = [](void* into, void* data, int size) {
    auto* bytes = static_cast<uint8_t*>(data);
    static_cast<std::vector<uint8_t>*>(into)->insert(static_cast<std::vector<uint8_t>*>(into)->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, width_, height_, 4, pixels_.data(), width_ * 4)) png.clear();
  return png;
}

}  // namespace engine
