/*
 * Merges the readings of several sources by name; a reading stays in force until its source
 * overwrites or clears it.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {

// Clamped only after adding: 1 from one source and 0.5 from another give 1, while 1 and -1 cancel
// to 0.
float Input::GetAxis(const std::string& name) const {
  float sum = 0;
  for (const auto& [source, values] : axes_) {
    auto it = values.find(name);
    if (it != values.end()) sum += it->second;
  }
  return std::clamp(sum, -1.0f, 1.0f);
}

bool Input::GetButton(const std::string& name) const {
  for (const auto& [source, values] : buttons_) {
    auto it = values.find(name);
    if (it != values.end() && it->second) return true;
  }
  return false;
}

void Input::SetAxis(const std::string& source, const std::string& name, float value) { axes_[source][name] = value; }

void Input::SetButton(const std::string& source, const std::string& name, bool held) { buttons_[source][name] = held; }

void Input::ClearSource(const std::string& source) {
  axes_.erase(source);
  buttons_.erase(source);
}

}  // namespace engine
