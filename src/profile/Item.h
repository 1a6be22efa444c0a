#pragma once
// A customization item: a texture for one slot of the skater or the board.
#include <cstdint>
#include <string>

#include "engine/graphics/Texture.h"

// The slot an item belongs to. `Unknown` items (a file with a prefix of no slot) are kept in the
// catalogue but listed nowhere.
enum class ItemType : int32_t {
  Unknown = 0,
  Deck = 1,
  DeckWear = 2,
  Grip = 3,
  Top = 4,
  Bottom = 5,
  Shoes = 6,
  Skin = 7,
  Wheels = 8,
};

// The slot's member name ("Deck", "DeckWear", ... "Wheels"); "Unknown" for any other value.
const char* ItemTypeName(ItemType type);

class Item {
 public:
  Item() = default;
  Item(std::string name, engine::TexturePtr texture, ItemType type);

  std::string Name;            // the list entry's text and the name saved in the profile
  engine::TexturePtr Texture;  // put on the slot's material
  ItemType Type = ItemType::Unknown;
};
