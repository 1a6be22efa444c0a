#pragma once
// The board's deck, stretched to the length and width from the settings when the level starts.
#include "engine/Component.h"

class Deck : public engine::Behaviour {
 public:
  void Start() override;
};
