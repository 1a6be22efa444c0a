/*
 * Assembles the eight materials a rider wears and reads back which items they show. Each slot
 * takes the profile's own material if it has one, otherwise a new one with the built-in texture.
 * Materials are held by shared pointer, so an outfit and the profile it came from or dressed point
 * at the same objects, and a texture changed through one shows in the other. Reading back relies
 * on material names alone, which link a renderer to its slot.
 */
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

struct SlotKey {
  ItemType type;
  const char* key;  // the slot's name in lower case, as the sim summary writes it
};
// ItemsWornBy reports only the slots listed here, so a new slot needs a row as well as a material.
constexpr SlotKey kSlots[] = {{ItemType::Deck, "deck"}, {ItemType::DeckWear, "deckwear"}, {ItemType::Grip, "grip"},
                              {ItemType::Top, "top"},   {ItemType::Bottom, "bottom"},     {ItemType::Shoes, "shoes"},
                              {ItemType::Skin, "skin"}, {ItemType::Wheels, "wheels"}};

// A new material for the slot, wearing its built-in texture.
MaterialPtr SlotMaterial(ItemType type) {
  // ItemsWornBy finds the slot by this name; a material named otherwise would drop out of its
  // result.
  auto m = std::make_shared<Material>(ItemTypeName(type));
  // The wear lies over the deck's graphic: drawn see-through, only its scratches show.
  if (type == ItemType::DeckWear) m->color.a = 0.99f;
  m->SetMainTexture(CustomizationTextures::ForSlot(type));
  return m;
}

}  // namespace

SkaterOutfit SkaterOutfit::BuiltIn() { return Of(nullptr); }

SkaterOutfit SkaterOutfit::Of(const GameProfile* profile) {
  auto wear = [profile](MaterialPtr GameProfile::*worn, ItemType type) {
    // The profile is tested before the member is read, so a null profile gives every slot a new
    // material.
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
  // Dressing comes before loading: the profile then holds this outfit's own materials, and
  // whatever loading changes in them shows in the outfit returned below. It must also precede the
  // move, which leaves the pointer empty.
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

std::map<std::string, std::string> SkaterOutfit::ItemsWornBy(const engine::GameObject& rider) {
  const GameProfile* profile = GameProfile::GetInstance();
  std::map<std::string, std::string> worn;
  for (const engine::MeshRenderer* r : rider.GetComponentsInChildren<engine::MeshRenderer>(true)) {
    // Renderers without a material are skipped, since the name is read through it. If several
    // renderers match one slot, the last one visited sets its entry.
    if (!r->material) continue;
    for (const SlotKey& slot : kSlots) {
      if (r->material->name != ItemTypeName(slot.type)) continue;
      // With no profile this run, nothing but the built-in textures was ever put on.
      worn[slot.key] =
          profile ? profile->ItemNameOf(slot.type, r->material->mainTexture) : GameProfile::BuiltInName(slot.type);
    }
  }
  return worn;
}
