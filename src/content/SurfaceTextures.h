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

enum class SurfaceLook { Plain, BrushedConcrete, StreetConcrete, Asphalt, PaintedMetal, BareMetal, Wood, Grass, Gravel };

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

// Draws each look once for one park build and hands out the same pictures to every material
// that asks for it.
class SurfaceTextureSet {
 public:
  const SurfaceTexturePair& Get(SurfaceLook look);

 private:
  std::array<std::optional<SurfaceTexturePair>, 9> made_;
};
