/*
 * Keeps an image as rows of RGBA bytes and converts it from PNG or JPEG and back to PNG. Loading
 * reads the size from the header first, then decodes into a separate buffer and hands it to
 * SetPixels at the end, so a failed load leaves the old picture in place. SetPixel and SetPixels
 * raise the version, by which users such as the software renderer notice that something they
 * derived from the pixels is out of date.
 */
#include "engine/graphics/Texture.h"

#include <algorithm>

#include "engine/graphics/JpegDecoder.h"

// PNG through stb_image; JPEG through libjpeg-turbo (JpegDecoder).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

namespace engine {

namespace {
// Adding a half rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

std::string Damaged(const std::string& why) { return "damaged image data (" + why + ")"; }
}  // namespace

// Sizes below 1 are raised to 1, so there is at least one pixel and the clamps in GetPixel have a
// valid range.
Texture::Texture(int width, int height, Color fill) : width_(std::max(1, width)), height_(std::max(1, height)) {
  pixels_.resize(size_t(width_) * height_ * 4);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, fill);
}

void Texture::SetPixel(int x, int y, Color c) {
  // Writes outside the image are dropped, whereas GetPixel answers with the nearest edge pixel.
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
  // A buffer that does not hold exactly four bytes per pixel is refused without a word, and the
  // picture and its version stay as they were.
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4) return;
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  ++version_;
}

std::optional<std::pair<int, int>> Texture::ImageSize(const std::vector<uint8_t>& bytes, std::string* error) {
  // stb_image takes the length as an int, so longer data could not be passed on.
  if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) {
    if (error) *error = "empty or oversized image data";
    return std::nullopt;
  }
  int w = 0, h = 0, channels = 0;
  if (jpeg::LooksLikeJpeg(bytes.data(), bytes.size())) {
    std::string why;
    if (!jpeg::ReadSize(bytes.data(), bytes.size(), &w, &h, &why)) {
      if (error) *error = Damaged(why);
      return std::nullopt;
    }
  } else if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels) || w <= 0 || h <= 0) {
    if (error) *error = "not a readable PNG or JPEG image";
    return std::nullopt;
  }
  return std::pair{w, h};
}

bool Texture::LoadImage(const std::vector<uint8_t>& bytes, std::string* error) {
  const std::optional<std::pair<int, int>> size = ImageSize(bytes, error);
  // ImageSize has already filled in the error.
  if (!size) return false;
  int w = size->first, h = size->second, channels = 0;
  // Checked before any pixel memory is allocated, since a small file can declare a huge picture.
  // The product is taken in 64 bits because two int sides can overflow an int.
  if (int64_t(w) * h > kMaxDecodedPixels) {
    if (error)
      *error = "too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
               std::to_string(kMaxDecodedPixels / 1000000) + " million)";
    return false;
  }
  if (jpeg::LooksLikeJpeg(bytes.data(), bytes.size())) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    std::string why;
    if (!jpeg::Decode(bytes.data(), bytes.size(), rgba.data(), w, h, &why)) {
      if (error) *error = Damaged(why);
      return false;
    }
    SetPixels(w, h, std::move(rgba));
    return true;
  }
  // The last argument asks for four channels whatever the file holds, which the copy below counts
  // on.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    if (error) *error = Damaged(why && *why ? why : "the decoder gives no reason");
    return false;
  }
  std::vector<uint8_t> rgba(data, data + size_t(w) * h * 4);
  // stb_image owns its buffer, so it is released here once the pixels are copied.
  stbi_image_free(data);
  SetPixels(w, h, std::move(rgba));
  return true;
}

bool Texture::ScaleDownToFit(int maxSide) {
  const int longSide = std::max(width_, height_);
  // Pictures are never enlarged; false means nothing was changed.
  if (maxSide <= 0 || longSide <= maxSide) return false;
  const double scale = double(maxSide) / longSide;
  // Both sides shrink by the same factor, rounded, but not below one pixel: 4000 x 10 with a limit
  // of 100 gives 100 x 1, as the height of 0.25 would round to 0.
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
  // The encoder hands over its output through this callback. It captures nothing, so that it
  // converts to a plain function pointer, and gets the vector through the context argument
  // instead.
  auto append = [](void* into, void* data, int size) {
    auto& out = *static_cast<std::vector<uint8_t>*>(into);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
  };
  // On failure any partial output is thrown away, so an empty result means the encoding failed.
  if (!stbi_write_png_to_func(append, &png, width_, height_, 4, pixels_.data(), width_ * 4)) png.clear();
  return png;
}

}  // namespace engine
