#pragma once
// What a park element's top is made of, as the wheels hear it. A park material names one
// ("surface" in the park file); the builder stores it on each collider's physic material, so the
// skater's ground probe reads it from the collider it hits.
#include <string>

enum class Surface { Concrete = 0, Wood = 1, Metal = 2 };

// "concrete", "wood" or "metal"; false for any other text.
bool ParseSurface(const std::string& text, Surface& out);
// The surface a material of this name has when the park file does not say: wood and metal by
// their names, concrete for everything else (asphalt, tiles, paint, grass).
Surface DefaultSurfaceOf(const std::string& materialName);
// A collider's stored number back to a surface; an unknown number is concrete.
Surface SurfaceFromNumber(int number);
