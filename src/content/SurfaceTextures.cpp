#include "content/SurfaceTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"

namespace {

constexpr const char* kNames[] = {
    "plain", "brushed-concrete", "street-concrete", "asphalt", "painted-metal", "bare-metal", "wood", "grass",
    "gravel"};

uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
float Random01(int x, int y, uint32_t seed) { return float(Hash(x, y, seed) >> 8) / float(1u << 24); }

// Periods are powers of two, so wrapping is a mask (the pictures are made of millions of these).
int Wrap(int i, int period) { return i & (period - 1); }

// Smooth noise on a lattice of `px` x `py` cells (powers of two) over the unit square,
// repeating at its edges so that the picture tiles without a seam.
float Noise(float u, float v, int px, int py, uint32_t seed) {
  float x = u * float(px), y = v * float(py);
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  float fx = x - float(ix), fy = y - float(iy);
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto at = [&](int dx, int dy) { return Random01(Wrap(ix + dx, px), Wrap(iy + dy, py), seed); };
  float a = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
  float b = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
  return a + (b - a) * fy;
}

// Octaves of noise, each twice as fine and half as strong; about 0..1.
float Fbm(float u, float v, int px, int py, int octaves, uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Noise(u, v, px << i, py << i, seed + uint32_t(i) * 101u) * weight;
    total += weight;
    weight *= 0.5f;
  }
  return sum / total;
}

// Distance (in the unit square) to the nearest line of a grid of `n` x `n` slabs.
float JointDistance(float u, float v, int n) {
  float su = u * float(n), sv = v * float(n);
  float du = std::fabs(su - std::round(su)), dv = std::fabs(sv - std::round(sv));
  return std::min(du, dv) / float(n);
}

// Distance to the nearest of a few seeded points per cell (gravel stones), and that point's
// own random number.
void Cells(float u, float v, int n, uint32_t seed, float& nearest, float& second, float& id) {
  float x = u * float(n), y = v * float(n);
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  nearest = second = 9;
  id = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int cx = ix + dx, cy = iy + dy;
      int wx = Wrap(cx, n), wy = Wrap(cy, n);
      float px = float(cx) + Random01(wx, wy, seed), py = float(cy) + Random01(wx, wy, seed + 7);
      float d = std::hypot(px - x, py - y);
      if (d < nearest) {
        second = nearest;
        nearest = d;
        id = Random01(wx, wy, seed + 13);
      } else if (d < second) {
        second = d;
      }
    }
}

struct Sample {
  float r = 1, g = 1, b = 1;  // tint near white
  float height = 0;           // bumps, in texels of the picture
  float rough = 0.5f;         // 0 polished .. 1 matte
};

Sample BrushedConcrete(float u, float v) {
  // Slabs of 2 m (two by two on the 4 m picture), each poured a little differently, brushed
  // across one way, with a sawn joint between them.
  Sample s;
  int slab = int(u * 2) + 2 * int(v * 2);
  float tint = 0.94f + 0.05f * Random01(slab, 0, 11);
  float blotch = Fbm(u, v, 8, 8, 3, 21);
  float broom = Noise(u, v, 16, 256, 31) * 0.6f + Noise(u, v, 32, 512, 37) * 0.4f;
  float pits = Noise(u, v, 256, 256, 41) > 0.93f ? 0.8f : 1.0f;
  float c = tint * (0.9f + 0.14f * blotch) * (0.96f + 0.06f * broom) * pits;
  s.height = broom * 1.2f + (pits < 1 ? -1.5f : 0.0f);
  s.rough = 0.45f + 0.3f * broom;
  float joint = JointDistance(u, v, 2) * 512;  // in texels
  if (joint < 2.5f) {
    c *= 0.55f + 0.2f * joint / 2.5f;
    s.height -= 4 * (1 - joint / 2.5f);
    s.rough = 0.9f;
  }
  s.r = c, s.g = c, s.b = c * 0.99f;
  return s;
}

Sample StreetConcrete(float u, float v) {
  // Sidewalk slabs of 1.5 m, coarser and more worn than the park's.
  Sample s;
  int slab = int(u * 2) + 2 * int(v * 2);
  float tint = 0.9f + 0.1f * Random01(slab, 1, 51);
  float grime = Fbm(u, v, 4, 4, 4, 61);
  float grain = Noise(u, v, 256, 256, 71);
  float speck = Noise(u, v, 512, 512, 73);
  float c = tint * (0.82f + 0.24f * grime) * (0.92f + 0.1f * grain) * (speck > 0.9f ? 0.78f : 1.0f);
  s.height = grain * 2 + speck * 1.5f;
  s.rough = 0.7f + 0.25f * grain;
  float joint = JointDistance(u, v, 2) * 512;
  if (joint < 3) {
    c *= 0.5f + 0.25f * joint / 3;
    s.height -= 5 * (1 - joint / 3);
    s.rough = 1;
  }
  s.r = c, s.g = c * 0.99f, s.b = c * 0.97f;
  return s;
}

Sample Asphalt(float u, float v) {
  // Stones in tar: bright and dark grains over a smooth, slightly patchy dark base.
  Sample s;
  float patch = Fbm(u, v, 4, 4, 3, 81);
  float stone = Noise(u, v, 128, 128, 91), fine = Noise(u, v, 256, 256, 93);
  float c = 0.86f + 0.12f * patch;
  if (stone > 0.72f) c *= 1.25f;
  if (fine < 0.18f) c *= 0.7f;
  s.height = stone * 2.5f + fine;
  s.rough = 0.85f + 0.15f * fine;
  s.r = c, s.g = c, s.b = c * 1.02f;
  return s;
}

Sample PaintedMetal(float u, float v) {
  // Paint with a faint orange peel, worn through to grey steel in chips and scratches.
  Sample s;
  float peel = Noise(u, v, 64, 64, 101);
  float wear = Fbm(u, v, 8, 8, 4, 111);
  float scratch = Noise(u, v, 4, 128, 121);
  bool chip = wear > 0.68f || scratch > 0.9f;
  float c = 0.95f + 0.05f * peel;
  s.height = peel * 0.6f + (chip ? -1.0f : 0.0f);
  s.rough = chip ? 0.5f : 0.2f + 0.1f * peel;
  if (chip) {
    s.r = 1.0f, s.g = 1.05f, s.b = 1.1f;  // the grey steel under a warm paint shows lighter
    return s;
  }
  s.r = c, s.g = c, s.b = c;
  return s;
}

Sample BareMetal(float u, float v) {
  // Steel brushed along its length, with smudges where wheels and trucks have been.
  Sample s;
  float brushed = Noise(u, v, 4, 128, 131) * 0.7f + Noise(u, v, 8, 256, 137) * 0.3f;
  float smudge = Fbm(u, v, 4, 4, 3, 141);
  float c = (0.9f + 0.1f * brushed) * (0.9f + 0.12f * smudge);
  s.height = brushed * 0.8f;
  s.rough = 0.15f + 0.35f * smudge;
  s.r = c, s.g = c, s.b = c * 1.02f;
  return s;
}

Sample Wood(float u, float v) {
  // Four planks across the picture, the grain running along them, a dark gap between.
  Sample s;
  float across = v * 4;
  int plank = int(across);
  float inPlank = across - float(plank);
  float tint = 0.88f + 0.12f * Random01(plank, 0, 151);
  float wobble = Fbm(u, v, 4, 16, 3, 161);
  float grain = 0.5f + 0.5f * std::sin((inPlank * 40 + wobble * 12 + Random01(plank, 1, 171) * 6.28f));
  float knots = Noise(u, v, 8, 32, 181);
  float c = tint * (0.86f + 0.12f * grain) * (knots > 0.85f ? 0.8f : 1.0f);
  s.height = grain * 1.2f;
  s.rough = 0.55f + 0.2f * grain;
  float gap = std::min(inPlank, 1 - inPlank) * 256 / 4;  // texels from the plank's edge
  if (gap < 1.5f) {
    c *= 0.45f;
    s.height -= 3;
    s.rough = 1;
  }
  s.r = c * 1.03f, s.g = c, s.b = c * 0.94f;
  return s;
}

Sample Grass(float u, float v) {
  // Blades at several sizes, some dry and yellow, some dark in the shade of their neighbours.
  Sample s;
  float blades = Noise(u, v, 256, 64, 191) * 0.6f + Noise(u, v, 64, 256, 193) * 0.4f;
  float dry = Fbm(u, v, 4, 4, 4, 201);
  float c = 0.8f + 0.3f * blades;
  s.height = blades * 3;
  s.rough = 0.9f;
  float yellow = std::clamp((dry - 0.55f) * 3, 0.0f, 1.0f);
  s.r = c * (1 + 0.35f * yellow), s.g = c * (1 + 0.05f * yellow), s.b = c * (1 - 0.2f * yellow);
  return s;
}

Sample Gravel(float u, float v) {
  // Small stones of a few greys and browns, dark between them.
  Sample s;
  float nearest, second, id;
  Cells(u, v, 32, 211, nearest, second, id);
  float edge = std::clamp((second - nearest) * 5, 0.0f, 1.0f);
  float c = (0.75f + 0.35f * id) * (0.55f + 0.45f * edge);
  s.height = edge * 3;
  s.rough = 0.8f;
  float warm = Random01(int(id * 1000), 3, 221) * 0.12f;
  s.r = c * (1 + warm), s.g = c, s.b = c * (1 - warm);
  return s;
}

struct LookRecipe {
  int size;      // pixels along each side
  float metres;  // ground one repeat covers
  Sample (*sample)(float, float);
  float bumps;  // how strongly the heights bend the normal
};

LookRecipe RecipeOf(SurfaceLook look) {
  switch (look) {
    case SurfaceLook::BrushedConcrete: return {512, 4, BrushedConcrete, 0.35f};
    case SurfaceLook::StreetConcrete: return {512, 3, StreetConcrete, 0.4f};
    case SurfaceLook::Asphalt: return {256, 1.5f, Asphalt, 0.5f};
    case SurfaceLook::PaintedMetal: return {256, 1, PaintedMetal, 0.3f};
    case SurfaceLook::BareMetal: return {256, 1, BareMetal, 0.25f};
    case SurfaceLook::Wood: return {256, 1, Wood, 0.35f};
    case SurfaceLook::Grass: return {256, 2, Grass, 0.5f};
    case SurfaceLook::Gravel: return {256, 1, Gravel, 0.5f};
    case SurfaceLook::Plain: break;
  }
  return {0, 1, nullptr, 0};
}

uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

std::optional<SurfaceLook> ParseSurfaceLook(const std::string& text) {
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (text == kNames[i]) return SurfaceLook(i);
  return std::nullopt;
}

const char* SurfaceLookName(SurfaceLook look) { return kNames[size_t(look)]; }

std::string SurfaceLookNames() {
  std::string names;
  for (const char* n : kNames) names += std::string(names.empty() ? "" : ", ") + "\"" + n + "\"";
  return names;
}

SurfaceTexturePair MakeSurfaceTextures(SurfaceLook look) {
  const LookRecipe recipe = RecipeOf(look);
  SurfaceTexturePair pair;
  pair.metres = recipe.metres;
  if (!recipe.sample) return pair;
  const int n = recipe.size;
  std::vector<Sample> samples(size_t(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      samples[size_t(y) * n + x] = recipe.sample((float(x) + 0.5f) / n, (float(y) + 0.5f) / n);
  std::vector<uint8_t> color(size_t(n) * n * 4), detail(size_t(n) * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const size_t k = size_t(y) * n + x;
      const Sample& s = samples[k];
      auto height = [&](int dx, int dy) {
        return samples[size_t(Wrap(y + dy, n)) * n + size_t(Wrap(x + dx, n))].height;
      };
      // The slope of the bumps across and along the picture, as a normal leaning away from it.
      float sx = (height(1, 0) - height(-1, 0)) * 0.5f * recipe.bumps;
      float sy = (height(0, 1) - height(0, -1)) * 0.5f * recipe.bumps;
      float len = std::sqrt(sx * sx + sy * sy + 1);
      uint8_t* c = &color[k * 4];
      c[0] = Byte(s.r), c[1] = Byte(s.g), c[2] = Byte(s.b), c[3] = 255;
      uint8_t* d = &detail[k * 4];
      d[0] = Byte(-sx / len * 0.5f + 0.5f), d[1] = Byte(-sy / len * 0.5f + 0.5f), d[2] = Byte(s.rough), d[3] = 255;
    }
  pair.color = std::make_shared<engine::Texture>();
  pair.color->name = std::string(kNames[size_t(look)]) + " colour";
  pair.color->SetPixels(n, n, std::move(color));
  pair.detail = std::make_shared<engine::Texture>();
  pair.detail->name = std::string(kNames[size_t(look)]) + " detail";
  pair.detail->SetPixels(n, n, std::move(detail));
  return pair;
}

int SurfaceTextureSize(SurfaceLook look) { return RecipeOf(look).sample ? RecipeOf(look).size : 0; }

namespace {
// Bumped whenever a recipe changes, so that cached pictures of an older recipe are not used.
constexpr int kRecipeVersion = 1;

std::string CachePath(const std::string& folder, SurfaceLook look, const char* part) {
  return folder + "/" + kNames[size_t(look)] + "-" + std::to_string(kRecipeVersion) + "-" + part + ".png";
}
}  // namespace

SurfaceTexturePair SurfaceTextureSet::Load(SurfaceLook look) const {
  SurfaceTexturePair pair;
  pair.metres = RecipeOf(look).metres;
  const int size = SurfaceTextureSize(look);
  for (auto [part, texture] : {std::pair{"colour", &pair.color}, std::pair{"detail", &pair.detail}}) {
    const std::string path = CachePath(cacheFolder_, look, part);
    if (!engine::files::FileExists(path)) return {};
    std::optional<std::vector<uint8_t>> bytes = engine::files::ReadAllBytes(path);
    auto t = std::make_shared<engine::Texture>();
    std::string error;
    if (!bytes || !t->LoadImage(*bytes, &error) || t->width() != size || t->height() != size) {
      engine::Log::Warning("Cached surface picture " + path + " is unusable (" +
                           (error.empty() ? "wrong size" : error) + "); drawing it anew");
      return {};
    }
    t->name = std::string(kNames[size_t(look)]) + (std::string(part) == "colour" ? " colour" : " detail");
    *texture = t;
  }
  return pair;
}

void SurfaceTextureSet::Save(SurfaceLook look, const SurfaceTexturePair& pair) const {
  if (!engine::files::DirectoryExists(cacheFolder_) && !engine::files::CreateDirectory(cacheFolder_)) return;
  for (auto [part, texture] : {std::pair{"colour", pair.color}, std::pair{"detail", pair.detail}}) {
    // Written beside its name and moved in place, so a crash never leaves half a picture.
    const std::string path = CachePath(cacheFolder_, look, part), temporary = path + ".part";
    if (!texture->SavePNG(temporary) || !engine::files::RenameFile(temporary, path)) {
      engine::files::DeleteFile(temporary);
      engine::Log::Warning("Cannot keep the surface picture " + path);
    }
  }
}

const SurfaceTexturePair& SurfaceTextureSet::Get(SurfaceLook look) {
  auto& slot = made_[size_t(look)];
  if (slot) return *slot;
  if (look != SurfaceLook::Plain && !cacheFolder_.empty()) {
    slot = Load(look);
    if (slot->color && slot->detail) return *slot;
  }
  slot = MakeSurfaceTextures(look);
  if (slot->color && !cacheFolder_.empty()) Save(look, *slot);
  return *slot;
}
