#pragma once
// The eight built-in customization textures, painted by code: a deck graphic, its wear, grip
// tape, a shirt, trousers, shoes, skin and wheels. Each call paints a fresh texture.
#include "engine/graphics/Texture.h"
#include "profile/Item.h"

class CustomizationTextures {
 public:
  static engine::TexturePtr DefaultDeck();      // the graphic under the deck: stripes and a plank
  static engine::TexturePtr DefaultDeckWear();  // scratches on bare maple, mostly clear
  static engine::TexturePtr DefaultGrip();      // black grip tape with grit
  static engine::TexturePtr DefaultTop();       // a shirt with a chest stripe
  static engine::TexturePtr DefaultBottom();    // denim
  static engine::TexturePtr DefaultShoes();     // canvas shoes with a white sole band
  static engine::TexturePtr DefaultSkin();
  static engine::TexturePtr DefaultWheels();  // urethane with a bearing ring
  // The built-in texture of a slot; null for `Unknown`.
  static engine::TexturePtr ForSlot(ItemType type);
};
