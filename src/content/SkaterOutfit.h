#pragma once
// What the rider wears: one material per customization slot. A run keeps one set, held by the
// player profile and handed on from profile to profile, so the menu character, the live skater
// and the replay puppet all wear the same materials and a choice in the menu shows in the next
// park. The materials are named after their slot ("Deck", "DeckWear", ... "Wheels"); no other
// material of a rider uses those names.
#include <map>
#include <string>

#include "engine/graphics/Material.h"
#include "profile/Item.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
class GameProfile;

class SkaterOutfit {
 public:
  engine::MaterialPtr deck, deckWear, grip, top, bottom, shoes, skin, wheels;

  // Fresh materials wearing freshly painted built-in textures.
  static SkaterOutfit BuiltIn();
  // The profile's materials; fresh built-in ones for any the profile lacks (or for no profile).
  static SkaterOutfit Of(const GameProfile* profile);
  // For a park: the registered profile's outfit. When no profile has been read in this run, the
  // saved settings and profile are read first, writing nothing (see GameProfile::LoadSaved), so a
  // park started on its own wears the saved choices and haircut too.
  static SkaterOutfit ForPark(engine::Engine& engine);

  // Gives a profile these materials and freshly painted built-in textures.
  void Dress(GameProfile& profile) const;

  // The item each slot of `rider` shows, keyed by the lower-case slot name ("deck", "deckwear",
  // "grip", "top", "bottom", "shoes", "skin", "wheels"); the registered profile's catalogue names
  // the textures. Slots the rider has no material for are left out.
  static std::map<std::string, std::string> ItemsWornBy(const engine::GameObject& rider);
};
