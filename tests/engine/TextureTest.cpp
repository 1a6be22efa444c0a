// The image decoder facing files a player drops into the customization folder.
#include "engine/graphics/Texture.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "engine/Files.h"

using engine::Texture;

namespace {

std::vector<uint8_t> Bytes(const std::string& name) {
  return engine::files::ReadAllBytes(std::string(PLANKRUNNER_TESTDATA_DIR) + "/images/" + name).value_or(std::vector<uint8_t>{});
}

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A w x h PNG whose left half is red and right half blue, fully opaque.
std::vector<uint8_t> SplitPng(int w, int h) {
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      p[0] = x < w / 2 ? 255 : 0, p[1] = 0, p[2] = x < w / 2 ? 0 : 255, p[3] = 255;
    }
  std::vector<uint8_t> png;
  stbi_write_png_to_func(AppendBytes, &png, w, h, 4, rgba.data(), w * 4);
  return png;
}

// Only the header of a PNG that claims w x h pixels: enough for the size check.
std::vector<uint8_t> PngHeader(uint32_t w, uint32_t h) {
  std::vector<uint8_t> png = SplitPng(2, 2);
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = uint8_t(w >> (24 - 8 * i));
    png[20 + i] = uint8_t(h >> (24 - 8 * i));
  }
  return png;
}

TEST(TextureDecode, RefusesDamagedAndOversizedImagesWithoutTouchingTheTexture) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* errorPart;
  };
  const Case cases[] = {
      // Found by fuzzing: JPEG Huffman tables of more than 256 codes, which the decoder would
      // write past its tables for, in the frame, in the header and behind a run of fill bytes.
      {"huffman table too long", Bytes("huffman-overflow.jpg"), "Huffman"},
      {"huffman table too long in the header", Bytes("huffman-overflow-header.jpg"), "Huffman"},
      {"huffman table after fill bytes", Bytes("huffman-overflow-fill.jpg"), "Huffman"},
      {"too large", PngHeader(9000, 8000), "too large (9000 x 8000 pixels"},
      {"not an image", {'h', 'e', 'l', 'l', 'o'}, "not a readable PNG or JPEG"},
      {"empty", {}, "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty() && std::string(c.name) != "empty") << "fixture missing";
    Texture texture(2, 2);
    std::string error;
    EXPECT_FALSE(texture.LoadImage(c.bytes, &error));
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    EXPECT_EQ(texture.width(), 2);
  }
}

// Found by fuzzing: a PNG whose first data chunk is empty reaches the decoder's memcpy with a
// null buffer, and damaged JPEGs shift the decoder's bit buffer too far or overflow its sums.
// The sanitizer build must take them like any other damaged image.
TEST(TextureDecode, ImagesThatTripTheDecodersHarmlessFaultsAreTakenQuietly) {
  for (const char* name : {"empty-first-idat.png", "jpeg-bit-buffer-shift.jpg", "jpeg-dc-overflow.jpg"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = Bytes(name);
    ASSERT_FALSE(bytes.empty()) << "fixture missing";
    Texture texture(2, 2);
    std::string error;
    if (!texture.LoadImage(bytes, &error)) EXPECT_FALSE(error.empty());
    EXPECT_EQ(texture.pixels().size(), size_t(texture.width()) * texture.height() * 4);
  }
}

TEST(TextureDecode, ScalesDownToTheLongSideKeepingProportionsAndColours) {
  Texture texture;
  ASSERT_TRUE(texture.LoadImage(SplitPng(400, 100)));
  EXPECT_FALSE(texture.ScaleDownToFit(400));  // already fits
  ASSERT_TRUE(texture.ScaleDownToFit(100));
  EXPECT_EQ(texture.width(), 100);
  EXPECT_EQ(texture.height(), 25);
  EXPECT_EQ(texture.byteSize(), 100u * 25 * 4);
  const engine::Color left = texture.GetPixel(10, 12), right = texture.GetPixel(90, 12);
  EXPECT_GT(left.r, 0.95f);
  EXPECT_LT(left.b, 0.05f);
  EXPECT_GT(right.b, 0.95f);
  EXPECT_NEAR(left.a, 1.0f, 0.01f);
}

}  // namespace
