#pragma once
// Draws a scene on the CPU into a texture: the pictures of the game that must exist without a
// GPU or a window (park previews in headless runs, the menu's recorded clips). Sky gradient,
// sun and ambient light per triangle, distance fog and 2 x 2 supersampling; no shadows, no
// textures beyond their average colour, no post-processing.
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Texture.h"

namespace engine {

class Scene;

class SoftwareRenderer {
 public:
  // Draws what the scene's camera sees (the active, enabled camera of the highest depth, as in
  // the window) into `target` at the target's size.
  void Render(Scene& scene, Texture& target);

 private:
  struct ScreenVertex {
    float x, y, depth;  // pixels, and the distance along the view axis
  };
  void FillTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, Vec3 colour, Vec3 fog,
                    float fogStart, float fogEnd);
  Vec3 AverageColour(const Texture& texture);

  int width_ = 0, height_ = 0;  // the supersampled buffers
  std::vector<float> depth_;
  std::vector<Vec3> colour_;
  std::unordered_map<const Texture*, std::pair<uint64_t, Vec3>> averages_;
};

}  // namespace engine
