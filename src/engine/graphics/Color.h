/*
 * An RGBA colour of four floats, opaque white by default, stored without clamping.
 */
#pragma once

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  // Compares all four floats exactly, alpha included, with no tolerance.
  bool operator==(const Color&) const = default;
};

}  // namespace engine
