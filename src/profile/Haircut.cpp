/*
 * Hides every hair model before showing the one the settings index picks, so an earlier choice
 * never stays visible beside the new one.
 */
#include "profile/Haircut.h"

#include "engine/Log.h"
#include "profile/Settings.h"

void Haircut::UpdateHair() {
  for (auto& model : Haircuts)
    if (model) model->SetActive(false);
  const int index = Settings::Haircut;
  if (index < 0 || index >= static_cast<int>(Haircuts.size())) {
    engine::Log::Warning("Haircut " + std::to_string(index) + " is not one of the " + std::to_string(Haircuts.size()) +
                         " hair models; showing none");
    return;
  }
  // An empty reference at a valid index shows nothing, without a warning.
  if (Haircuts[index]) Haircuts[index]->SetActive(true);
}

int Haircut::ShownIndex() const {
  for (size_t i = 0; i < Haircuts.size(); ++i)
    if (Haircuts[i] && Haircuts[i]->activeSelf()) return int(i);
  return -1;
}
