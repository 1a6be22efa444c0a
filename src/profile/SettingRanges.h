#pragma once
// The settings page's slider ranges for the board and skating settings: the game never sets a
// value outside them, so a replay file holding one is refused.
struct SettingRange {
  float min, max;
  bool Holds(float v) const { return v >= min && v <= max; }
};

namespace setting_ranges {
constexpr SettingRange kDeckWidth{0.8f, 1.2f};
constexpr SettingRange kDeckLength{0.8f, 1.2f};
constexpr SettingRange kWheelSize{0.7f, 1.5f};
constexpr SettingRange kPopForce{150, 300};
constexpr SettingRange kMaxSpeed{4, 10};
}  // namespace setting_ranges
