#include "content/SkaterOutfit.h"

#include <memory>

#include "content/CustomizationTextures.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/graphics/MeshRenderer.h"
#include "profile/GameProfile.h"
#include "profile/Settings.h"

using engine::Material;
using engine::MaterialPtr;

namespace {

constexpr ItemType kSlots[] = {ItemType::Deck, ItemType::DeckWear, ItemType::Grip,  ItemType::Top,
                               ItemType::Bottom, ItemType::Shoes,  ItemType::Skin, ItemType::Wheels};

// A new material for the slot, wearing its built-in texture.
MaterialPtr SlotMaterial(ItemType type) {
  auto m = std::make_shared<Material>(ItemTypeName(type));
  // The wear lies over the deck's graphic: drawn see-through, only its scratches show.
  if (type == ItemType::DeckWear) m->color.a = 0.99f;
  m->SetMainTexture(CustomizationTextures::ForSlot(type));
  return m;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

SkaterOutfit SkaterOutfit::BuiltIn() { return Of(nullptr); }

SkaterOutfit SkaterOutfit::Of(const GameProfile* profile) {
  auto wear = [profile](MaterialPtr GameProfile::*worn, ItemType type) {
    return profile && profile->*worn ? profile->*worn : SlotMaterial(type);
  };
  SkaterOutfit o;
  o.deck = wear(&GameProfile::SkateMaterial, ItemType::Deck);
  o.deckWear = wear(&GameProfile::DeckWearMaterial, ItemType::DeckWear);
  o.grip = wear(&GameProfile::GripMaterial, ItemType::Grip);
  o.top = wear(&GameProfile::TopMaterial, ItemType::Top);
  o.bottom = wear(&GameProfile::BottomMaterial, ItemType::Bottom);
  o.shoes = wear(&GameProfile::ShoesMaterial, ItemType::Shoes);
  o.skin = wear(&GameProfile::SkinMaterial, ItemType::Skin);
  o.wheels = wear(&GameProfile::WheelMaterial, ItemType::Wheels);
  return o;
}

SkaterOutfit SkaterOutfit::ForPark(engine::Engine& engine) {
  Settings::ReadOnce(engine.platform(), false);
  if (GameProfile* profile = GameProfile::GetInstance()) return Of(profile);
  SkaterOutfit outfit = BuiltIn();
  auto saved = std::make_unique<GameProfile>();
  outfit.Dress(*saved);
  GameProfile::LoadSaved(std::move(saved), engine.platform().dataFolder());
  return outfit;
}

void SkaterOutfit::Dress(GameProfile& profile) const {
  profile.SkateMaterial = deck;
  profile.DeckWearMaterial = deckWear;
  profile.GripMaterial = grip;
  profile.TopMaterial = top;
  profile.BottomMaterial = bottom;
  profile.ShoesMaterial = shoes;
  profile.SkinMaterial = skin;
  profile.WheelMaterial = wheels;
  profile.DefaultDeck = CustomizationTextures::DefaultDeck();
  profile.DefaultDeckWear = CustomizationTextures::DefaultDeckWear();
  profile.DefaultGrip = CustomizationTextures::DefaultGrip();
  profile.DefaultTop = CustomizationTextures::DefaultTop();
  profile.DefaultBottom = CustomizationTextures::DefaultBottom();
  profile.DefaultShoes = CustomizationTextures::DefaultShoes();
  profile.DefaultSkin = CustomizationTextures::DefaultSkin();
  profile.DefaultWheels = CustomizationTextures::DefaultWheels();
}

MaterialPtr SkaterOutfit::ForSlot(ItemType type) const {
  switch (type) {
    case ItemType::Deck: return deck;
    case ItemType::DeckWear: return deckWear;
    case ItemType::Grip: return grip;
    case ItemType::Top: return top;
    case ItemType::Bottom: return bottom;
    case ItemType::Shoes: return shoes;
    case ItemType::Skin: return skin;
    case ItemType::Wheels: return wheels;
    default: return nullptr;
  }
}

std::map<std::string, std::string> SkaterOutfit::ItemsWornBy(const engine::GameObject& rider) {
  const GameProfile* profile = GameProfile::GetInstance();
  std::map<std::string, std::string> worn;
  for (const engine::MeshRenderer* r : rider.GetComponentsInChildren<engine::MeshRenderer>(true)) {
    if (!r->material) continue;
    for (ItemType type : kSlots) {
      if (r->material->name != ItemTypeName(type)) continue;
      // With no profile this run, nothing but the built-in textures was ever put on.
      worn[Lower(ItemTypeName(type))] =
          profile ? profile->ItemNameOf(type, r->material->mainTexture) : GameProfile::BuiltInName(type);
    }
  }
  return worn;
}
