/*
 * Each design is a function from pixel coordinates to a colour; `Paint` runs it over the whole
 * image, packs the results as RGBA bytes and wraps them in a texture. The noise comes from
 * `Grain`, which depends only on the coordinates and a fixed seed, so the designs share no state
 * and can be painted in any order. `ForSlot` picks the design for an item type.
 */
#include "content/CustomizationTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using engine::Color;
using engine::TexturePtr;

namespace {

// A repeatable pseudo-random value in 0..1 per pixel, so every run paints the same textures.
float Grain(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so overflow here is part of the mixing. A different
  // seed gives each texture its own pattern.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xFFFF) / 65535.0f;
}

Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

uint8_t Byte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// `pixel` is called only before this returns, so the callers' lambdas may capture their local
// colours by reference.
TexturePtr Paint(const char* name, int width, int height, const std::function<Color(int, int)>& pixel) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Color c = pixel(x, y);
      uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
      p[0] = Byte(c.r), p[1] = Byte(c.g), p[2] = Byte(c.b), p[3] = Byte(c.a);
    }
  auto texture = std::make_shared<engine::Texture>(width, height);
  texture->SetPixels(width, height, std::move(rgba));
  texture->name = name;
  return texture;
}

}  // namespace

TexturePtr CustomizationTextures::DefaultDeck() {
  // Long axis along y (nose at the top): diagonal colour bands with a wooden plank in the middle.
  const Color bands[] = {{0.93f, 0.36f, 0.18f}, {0.98f, 0.78f, 0.2f}, {0.18f, 0.55f, 0.75f}};
  const Color plank{0.72f, 0.52f, 0.3f}, outline{0.12f, 0.1f, 0.1f};
  return Paint("DefaultDeck", 64, 256, [&](int x, int y) {
    // Bands are 24 pixels wide along x + y and repeat every 72: at (10, 20) the sum 30 gives index
    // 1, the second colour.
    Color c = bands[((x + y) / 24) % 3];
    // Distances from the centre, which lies between two pixels, so they always end in .5. The
    // plank covers x 18 to 45 and y 68 to 187, with an outline two pixels thick.
    const float dx = std::abs(x - 31.5f), dy = std::abs(y - 127.5f);
    if (dx < 14 && dy < 60) {
      const bool edge = dx > 12 || dy > 58;
      // Seams fall where the whole part of `dy` is 0, 20 or 40. The middle one is two pixels
      // thick, since rows 127 and 128 both give 0.
      const bool seam = int(dy) % 20 == 0;
      c = edge || seam ? outline : Shade(plank, 0.85f + 0.3f * Grain(x / 3, y, 7));
    }
    return c;
  });
}

TexturePtr CustomizationTextures::DefaultDeckWear() {
  // Fine scratches across the width, denser near nose and tail where a board slides.
  return Paint("DefaultDeckWear", 64, 256, [](int x, int y) {
    const float ends = std::abs(y - 127.5f) / 127.5f;
    // Dividing x by 6 makes each scratch six pixels wide and one tall. The threshold drops from
    // about 0.97 mid-deck to 0.85 at the ends, so roughly 3% of the cells are scratched there and
    // 15% here.
    const bool scratch = Grain(x / 6, y, 11) > 0.97f - 0.12f * ends * ends;
    // Clear pixels keep the scratch colour, so filtering between the two does not bring in another
    // tint.
    return scratch ? Color{0.86f, 0.74f, 0.56f, 0.9f} : Color{0.86f, 0.74f, 0.56f, 0.0f};
  });
}

TexturePtr CustomizationTextures::DefaultGrip() {
  return Paint("DefaultGrip", 64, 256, [](int x, int y) {
    const float g = Grain(x, y, 3);
    return Color{0.07f + 0.1f * g, 0.07f + 0.1f * g, 0.08f + 0.1f * g};
  });
}

TexturePtr CustomizationTextures::DefaultTop() {
  const Color shirt{0.2f, 0.45f, 0.7f}, stripe{0.95f, 0.95f, 0.92f};
  return Paint("DefaultTop", 64, 64, [&](int x, int y) {
    Color c = (y >= 26 && y < 34) ? stripe : shirt;
    return Shade(c, 0.92f + 0.08f * Grain(x, y, 5));
  });
}

TexturePtr CustomizationTextures::DefaultBottom() {
  // Denim: a diagonal twill of two blues.
  const Color dark{0.14f, 0.2f, 0.36f}, light{0.26f, 0.36f, 0.55f};
  return Paint("DefaultBottom", 64, 64, [&](int x, int y) {
    // Two light pixels, then two dark, shifted by one each row. The period of 4 divides 64, so the
    // weave continues across the edges when the texture repeats.
    const bool twill = ((x + y) % 4) < 2;
    return Shade(twill ? light : dark, 0.9f + 0.1f * Grain(x, y, 9));
  });
}

TexturePtr CustomizationTextures::DefaultShoes() {
  const Color canvas{0.78f, 0.16f, 0.14f}, sole{0.95f, 0.94f, 0.9f}, lace{0.98f, 0.98f, 0.98f};
  return Paint("DefaultShoes", 64, 64, [&](int x, int y) {
    // The sole is tested first and takes the bottom 16 rows, without grain.
    if (y >= 48) return sole;
    // Four laces, each two rows thick, starting at rows 0, 6, 12 and 18.
    if (y < 24 && x >= 24 && x < 40 && y % 6 < 2) return lace;
    return Shade(canvas, 0.9f + 0.1f * Grain(x, y, 13));
  });
}

TexturePtr CustomizationTextures::DefaultSkin() {
  const Color skin{0.87f, 0.67f, 0.52f};
  return Paint("DefaultSkin", 32, 32, [&](int x, int y) { return Shade(skin, 0.97f + 0.03f * Grain(x, y, 17)); });
}

TexturePtr CustomizationTextures::DefaultWheels() {
  // Seen on the wheel's face: urethane, a darker bearing ring and the hub.
  const Color urethane{0.95f, 0.92f, 0.82f}, ring{0.3f, 0.3f, 0.32f}, hub{0.7f, 0.7f, 0.72f};
  return Paint("DefaultWheels", 64, 64, [&](int x, int y) {
    // The tests below run from the inside out, so each radius needs only its outer limit: 10 fails
    // the hub test and lands in the ring. The corners, beyond the wheel's circle, are urethane
    // too.
    const float r = std::hypot(x - 31.5f, y - 31.5f);
    if (r < 7) return hub;
    if (r < 13) return ring;
    return Shade(urethane, 0.94f + 0.06f * Grain(x, y, 19));
  });
}

TexturePtr CustomizationTextures::ForSlot(ItemType type) {
  switch (type) {
    case ItemType::Deck: return DefaultDeck();
    case ItemType::DeckWear: return DefaultDeckWear();
    case ItemType::Grip: return DefaultGrip();
    case ItemType::Top: return DefaultTop();
    case ItemType::Bottom: return DefaultBottom();
    case ItemType::Shoes: return DefaultShoes();
    case ItemType::Skin: return DefaultSkin();
    case ItemType::Wheels: return DefaultWheels();
    // Any type without a case above ends here, so callers must be ready for null.
    default: return nullptr;
  }
}
