#include "content/MenuMedia.h"

#include <cmath>

#include "engine/Engine.h"

using namespace engine;

namespace {

// Until the parks are photographed: sky over ground, with one bar per park number so the
// carousel's pictures differ.
TexturePtr PaintedPark(int sceneIndex) {
  const int w = 320, h = 180;
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      bool ground = y > h * 0.62f;
      bool bar = !ground && y > h * 0.45f && (x / 24) % 3 == 0 && x / 72 < sceneIndex;
      float sky = float(y) / h;
      p[0] = uint8_t(ground ? 120 : bar ? 200 : 90 + 60 * sky);
      p[1] = uint8_t(ground ? 118 : bar ? 120 : 140 + 60 * sky);
      p[2] = uint8_t(ground ? 112 : bar ? 60 : 220);
      p[3] = 255;
    }
  auto t = std::make_shared<Texture>(w, h);
  t->SetPixels(w, h, std::move(rgba));
  t->name = "Park " + std::to_string(sceneIndex);
  return t;
}

VideoClipPtr PaintedClip(const char* name, float hue) {
  auto clip = std::make_shared<VideoClip>();
  clip->name = name;
  clip->length = 3;
  clip->renderFrame = [hue](Texture& target, float t) {
    const int w = target.width(), h = target.height();
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    const float boardX = std::fmod(t / 3.0f, 1.0f) * w;
    const float boardY = h * 0.7f - std::fabs(std::sin(t * 3.1f)) * h * 0.25f;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        bool board = std::fabs(x - boardX) < w * 0.06f && std::fabs(y - boardY) < h * 0.02f;
        bool ground = y > h * 0.75f;
        p[0] = uint8_t(board ? 240 : ground ? 110 : 40 + 80 * hue);
        p[1] = uint8_t(board ? 200 : ground ? 110 : 60);
        p[2] = uint8_t(board ? 80 : ground ? 105 : 120 - 60 * hue);
        p[3] = 255;
      }
    target.SetPixels(w, h, std::move(rgba));
  };
  return clip;
}

}  // namespace

TexturePtr ParkScreenshot(Engine& engine, int sceneIndex) { return PaintedPark(sceneIndex); }

const std::vector<VideoClipPtr>& GameClips() {
  static const std::vector<VideoClipPtr> clips = {PaintedClip("Kickflip", 0.1f), PaintedClip("Grind", 0.5f),
                                                  PaintedClip("Line", 0.9f)};
  return clips;
}
