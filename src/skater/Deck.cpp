/*
 * Multiplies the scene's own x and z scale, leaving y alone.
 */
#include "skater/Deck.h"

#include "engine/Transform.h"
#include "profile/Settings.h"

void Deck::Start() {
  const engine::Vec3 s = transform().localScale();
  transform().SetLocalScale({s.x * Settings::DeckWidth, s.y, s.z * Settings::DeckLength});
}
