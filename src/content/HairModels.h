#pragma once
// The rider's hair models, in head space: the head is a sphere of `kHeadRadius`
// centred on the origin, the face looking along +z. The haircut index picks one of them.
#include <string>

#include "engine/graphics/Mesh.h"

class HairModels {
 public:
  static constexpr float kHeadRadius = 0.11f;
  static constexpr int kCount = 5;

  // "Crop", "Mohawk", "Afro", "Ponytail", "Bun" for the indices 0 .. kCount - 1.
  static std::string Name(int index);
  static engine::MeshPtr Build(int index);

 private:
  // Hair hugging the skull: a spherical shell section that reaches lower at the back and the
  // sides than over the forehead, so the face stays clear.
  static engine::MeshPtr Cap(float thickness, float foreheadDeg, float napeDeg);
};
