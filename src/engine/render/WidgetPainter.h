#pragma once
// Draws the scene's widgets with Dear ImGui and feeds the player's clicks, slider drags,
// choices and typing back into them. On-screen controls are drawn as translucent touch
// controls; TouchControls moves them.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

struct ImFont;

namespace engine {

class Scene;
class Widget;
class InputField;
class InputOverlay;
class SceneRenderer;

class WidgetPainter {
 public:
  // `baseFontSize`: the pixel size the font atlas was built at; widget texts scale from it.
  WidgetPainter(SceneRenderer& renderer, ImFont* font, float baseFontSize)
      : renderer_(renderer), font_(font), baseFontSize_(baseFontSize) {}
  // Between ImGui::NewFrame and ImGui::Render.
  void Paint(Scene& scene, Vec2 screen);
  // Films show only the widgets meant for them (the input overlay), none of the controls.
  bool filmOnly = false;

 private:
  void PaintWidget(Widget& w, Vec2 screen);
  void PaintInputField(InputField& field, Vec2 min, Vec2 size, float scale);
  void PaintInputOverlay(InputOverlay& overlay, Vec2 min, Vec2 size, float scale);

  SceneRenderer& renderer_;
  ImFont* font_;
  float baseFontSize_;
  std::vector<Widget*> widgets_;
  // What the player is typing into each field until the edit ends.
  std::unordered_map<const InputField*, std::string> editing_;
};

}  // namespace engine
