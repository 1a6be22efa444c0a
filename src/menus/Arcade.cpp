#include "menus/Arcade.h"

#include "engine/Engine.h"

void Arcade::Start() {
  // Every level begins a fresh run: points scored in an earlier visit of the scene do not carry over.
  points = 0;
  hasFinished = false;
  timeStarted = engine().time().Now();
}
