#include "profile/Item.h"

Item::Item(std::string name, engine::TexturePtr texture, ItemType type)
    : Name(std::move(name)), Texture(std::move(texture)), Type(type) {}
