#pragma once
// Shows exactly one of the menu character's hair models: the one `Settings::Haircut` picks.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

class Haircut : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::GameObject>> Haircuts;  // the hair models, set in the scene

  // The settings menu's hair slider calls this after changing the index. An index outside the
  // models (an edited settings file) leaves them all hidden and logs a warning.
  void UpdateHair();
  // The index of the model shown, or -1 when none is.
  int ShownIndex() const;

  void Start() override { UpdateHair(); }
};
