// Customization images through the game's decoder: any bytes give a texture or a refusal, and
// a texture holds exactly its pixels, scaled down as the catalogue scales them.
#include <algorithm>

#include "FuzzSupport.h"
#include "engine/graphics/Texture.h"
#include "profile/GameProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::vector<uint8_t> bytes(data, data + size);
  // Images that declare more than 65536 pixels run the same code on more memory; skipping them
  // keeps the fuzzer fast. The size check itself is still exercised.
  if (auto declared = engine::Texture::ImageSize(bytes);
      declared && int64_t(declared->first) * declared->second > (1 << 16))
    return 0;
  engine::Texture texture(2, 2);
  std::string error;
  const bool ok = texture.LoadImage(bytes, &error);
  if (!ok && error.empty()) fuzz::Broken("a refused image says why");
  texture.ScaleDownToFit(GameProfile::kMaxCustomizationSide);
  if (std::max(texture.width(), texture.height()) > GameProfile::kMaxCustomizationSide)
    fuzz::Broken("a scaled image fits the catalogue");
  if (texture.pixels().size() != size_t(texture.width()) * texture.height() * 4)
    fuzz::Broken("the pixels match the size");
  return 0;
}
