/*
 * Maps text, material names and stored numbers to a Surface by exact, case-sensitive matches; only
 * the text parser reports a miss, while the other two fall back to concrete.
 */
#include "content/Surface.h"

// On false, out keeps its earlier value.
bool ParseSurface(const std::string& text, Surface& out) {
  if (text == "concrete")
    out = Surface::Concrete;
  else if (text == "wood")
    out = Surface::Wood;
  else if (text == "metal")
    out = Surface::Metal;
  else
    return false;
  return true;
}

Surface DefaultSurfaceOf(const std::string& materialName) {
  if (materialName == "wood") return Surface::Wood;
  if (materialName == "metal") return Surface::Metal;
  return Surface::Concrete;
}

Surface SurfaceFromNumber(int number) {
  switch (number) {
    case int(Surface::Wood): return Surface::Wood;
    case int(Surface::Metal): return Surface::Metal;
    default: return Surface::Concrete;
  }
}
