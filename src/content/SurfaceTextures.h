#pragma once
// The pictures on the park's surfaces, drawn by the game itself when a park is built: brushed
// skatepark concrete with expansion joints, street concrete, asphalt, painted and bare metal,
// wooden planks, grass and gravel. Each look is a tiling colour texture (a tint near white that
// the material's own colour multiplies, so a file's colours still rule) and a detail texture
// holding the surface's bumps as a normal (red, green) and its roughness (blue). Both are laid
// on in world units, so a joint is the same size on every obstacle.
#include <array>
#include <optional>
#include <string>

#include "engine/graphics/Texture.h"

enum class SurfaceLook {
  Plain,
  BrushedConcrete,
  StreetConcrete,
  Asphalt,
  PaintedMetal,
  BareMetal,
  Wood,
  Grass,
  Gravel
};

struct SurfaceTexturePair {
  engine::TexturePtr color, detail;  // both null for Plain
  float metres = 1;                  // the side of ground one repeat of the pictures covers
};

// "plain", "brushed-concrete", "street-concrete", "asphalt", "painted-metal", "bare-metal",
// "wood", "grass" or "gravel"; nothing for any other text.
std::optional<SurfaceLook> ParseSurfaceLook(const std::string& text);
const char* SurfaceLookName(SurfaceLook look);
// Every look's name, for messages.
std::string SurfaceLookNames();

// Draws a look's two pictures; the same look always gives the same pixels.
SurfaceTexturePair MakeSurfaceTextures(SurfaceLook look);

// The side in pixels of a look's pictures (0 for Plain).
int SurfaceTextureSize(SurfaceLook look);

// Hands out each look's pictures, the same ones to every material of one park build that asks.
// With a cache folder the pictures are kept there as PNG files the first time they are drawn
// and read back in later builds (reading is several times quicker than drawing); a missing,
// damaged or wrongly sized file is drawn anew.
class SurfaceTextureSet {
 public:
  explicit SurfaceTextureSet(std::string cacheFolder = "") : cacheFolder_(std::move(cacheFolder)) {}
  const SurfaceTexturePair& Get(SurfaceLook look);

 private:
  SurfaceTexturePair Load(SurfaceLook look) const;
  void Save(SurfaceLook look, const SurfaceTexturePair& pair) const;
  std::string cacheFolder_;
  std::array<std::optional<SurfaceTexturePair>, 9> made_;
};
