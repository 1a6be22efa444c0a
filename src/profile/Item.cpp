/*
 * Builds items from a name and texture it takes over by move, and turns slot types into fixed
 * text; the returned strings are literals, so callers never free them.
 */
#include "profile/Item.h"

Item::Item(std::string name, engine::TexturePtr texture, ItemType type)
    : Name(std::move(name)), Texture(std::move(texture)), Type(type) {}

const char* ItemTypeName(ItemType type) {
  switch (type) {
    case ItemType::Deck: return "Deck";
    case ItemType::DeckWear: return "DeckWear";
    case ItemType::Grip: return "Grip";
    case ItemType::Top: return "Top";
    case ItemType::Bottom: return "Bottom";
    case ItemType::Shoes: return "Shoes";
    case ItemType::Skin: return "Skin";
    case ItemType::Wheels: return "Wheels";
    default: return "Unknown";
  }
}
