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
  return engine::files::ReadAllBytes(std::string(PLANKRUNNER_TESTDATA_DIR) + "/images/" + name)
      .value_or(std::vector<uint8_t>{});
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

// A JPEG of the given colours side by side, each a 16 x 16 block, at the encoder's best quality.
std::vector<uint8_t> BlocksJpeg(const std::vector<engine::Color>& colours) {
  const int w = 16 * int(colours.size()), h = 16;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const engine::Color& c = colours[x / 16];
      uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      p[0] = uint8_t(c.r * 255), p[1] = uint8_t(c.g * 255), p[2] = uint8_t(c.b * 255);
    }
  std::vector<uint8_t> jpeg;
  stbi_write_jpg_to_func(AppendBytes, &jpeg, w, h, 3, rgb.data(), 100);
  return jpeg;
}

// A JPEG whose frame header claims w x h pixels.
std::vector<uint8_t> JpegHeader(uint16_t w, uint16_t h) {
  std::vector<uint8_t> jpeg = BlocksJpeg({engine::Color::White()});
  for (size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = uint8_t(h >> 8), jpeg[i + 6] = uint8_t(h), jpeg[i + 7] = uint8_t(w >> 8), jpeg[i + 8] = uint8_t(w);
      break;
    }
  return jpeg;
}

void ExpectColour(const Texture& texture, int x, int y, engine::Color expected) {
  const engine::Color c = texture.GetPixel(x, y);
  EXPECT_NEAR(c.r, expected.r, 0.02f) << x << "," << y;
  EXPECT_NEAR(c.g, expected.g, 0.02f) << x << "," << y;
  EXPECT_NEAR(c.b, expected.b, 0.02f) << x << "," << y;
  EXPECT_EQ(c.a, 1.0f) << x << "," << y;
}

TEST(TextureDecode, RefusesDamagedAndOversizedImagesWithoutTouchingTheTexture) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* errorPart;
  };
  const Case cases[] = {
      // Found against the game's earlier JPEG decoder (stb_image), which wrote past its tables for
      // Huffman tables of more than 256 codes and was reported to read far past them for the
      // crafted codes of jpeg-huffman-index.jpg.
      {"huffman table too long", Bytes("huffman-overflow.jpg"), "damaged image data (Bogus Huffman table"},
      {"huffman table too long in the header", Bytes("huffman-overflow-header.jpg"),
       "damaged image data (Bogus Huffman table"},
      {"fill bytes before the start marker", Bytes("huffman-overflow-fill.jpg"), "not a readable PNG or JPEG"},
      {"crafted huffman codes", Bytes("jpeg-huffman-index.jpg"), "damaged image data (Quantization table 0x01"},
      // 505 valid scans: refused, so a small file of thousands of scans cannot hold up the menu.
      {"too many scans", Bytes("progressive-505-scans.jpg"),
       "damaged image data (a progressive JPEG of more than 500 scans)"},
      {"too large", PngHeader(9000, 8000), "too large (9000 x 8000 pixels"},
      {"too large JPEG", JpegHeader(9000, 8000), "too large (9000 x 8000 pixels"},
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
// null buffer, and damaged JPEGs shifted the earlier JPEG decoder's bit buffer too far or
// overflowed its sums. The sanitizer build must take them like any other damaged image.
TEST(TextureDecode, ImagesThatTripTheDecodersHarmlessFaultsAreTakenQuietly) {
  for (const char* name : {"empty-first-idat.png", "jpeg-bit-buffer-shift.jpg", "jpeg-dc-overflow.jpg"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = Bytes(name);
    ASSERT_FALSE(bytes.empty()) << "fixture missing";
    Texture texture(2, 2);
    std::string error;
    if (!texture.LoadImage(bytes, &error)) {
      EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(texture.pixels().size(), size_t(texture.width()) * texture.height() * 4);
  }
}

TEST(TextureDecode, JpegsKeepTheirColours) {
  const engine::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white = engine::Color::White();
  Texture texture;
  std::string error;
  ASSERT_TRUE(texture.LoadImage(BlocksJpeg({red, green, blue, white}), &error)) << error;
  ASSERT_EQ(texture.width(), 64);
  ASSERT_EQ(texture.height(), 16);
  ExpectColour(texture, 8, 8, red);
  ExpectColour(texture, 24, 8, green);
  ExpectColour(texture, 40, 8, blue);
  ExpectColour(texture, 56, 8, white);

  // CMYK as Photoshop writes it (inverted, with Adobe's marker): red on the left, mid grey on the right.
  ASSERT_TRUE(texture.LoadImage(Bytes("cmyk-red-grey.jpg"), &error)) << error;
  ExpectColour(texture, 2, 4, red);
  ExpectColour(texture, 13, 4, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1});
}

// A cut-off JPEG shows what it holds, the way a browser shows it, rather than nothing.
TEST(TextureDecode, ATruncatedJpegShowsItsFirstRows) {
  std::vector<uint8_t> jpeg = BlocksJpeg({engine::Color{1, 0, 0, 1}, engine::Color{0, 0, 1, 1}});
  size_t scan = 0;
  while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA)) ++scan;
  jpeg.resize(scan + (jpeg.size() - scan) / 2);  // half of the picture's data
  Texture texture;
  std::string error;
  ASSERT_TRUE(texture.LoadImage(jpeg, &error)) << error;
  EXPECT_EQ(texture.width(), 32);
  ExpectColour(texture, 4, 2, {1, 0, 0, 1});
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
