#pragma once
// A surface: a colour and a main texture that can be replaced at run time. Renderers share
// materials, so replacing the texture shows on every object using it.
#include <memory>
#include <string>

#include "engine/graphics/Color.h"
#include "engine/graphics/Texture.h"

namespace engine {

class Material {
 public:
  explicit Material(std::string name = "", Color color = Color::White()) : name(std::move(name)), color(color) {}
  std::string name;
  Color color;
  TexturePtr mainTexture;  // null: plain colour
  // Bumps (red, green: the normal's lean across and along the picture) and roughness (blue),
  // laid on like the main texture; drawn from the medium quality level up. Null: none.
  TexturePtr detailTexture;
  // True: the textures are laid on by the world position (park surfaces, so a joint is the
  // same size on every obstacle), repeating `textureScale` times per metre; false: by the
  // mesh's own uvs, `textureScale` times across them.
  bool worldMapped = false;
  float textureScale = 1;
  // The light baked into a flat surface (open ground), laid over the mesh's own uvs and
  // multiplying its colour, so the surface needs no vertex wherever its light changes. Null: the
  // vertex colours carry the baked light.
  TexturePtr lightMap;
  float smoothness = 0.2f;
  bool unlit = false;  // sky, markers
  void SetMainTexture(TexturePtr t) { mainTexture = std::move(t); }
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
