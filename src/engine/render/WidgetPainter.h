#pragma once
// Draws the scene's widgets with Dear ImGui and feeds the player's clicks, slider drags,
// choices and typing back into them. On-screen controls are drawn as translucent touch
// controls; TouchControls moves them.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/WidgetLayout.h"
#include "engine/ui/Widget.h"

struct ImFont;
struct ImDrawList;

namespace engine {

class Scene;
class SceneRenderer;

class WidgetPainter : public WidgetCanvas {
 public:
  // `baseFontSize`: the pixel size the font atlas was built at; widget texts scale from it.
  WidgetPainter(SceneRenderer& renderer, ImFont* font, float baseFontSize)
      : renderer_(renderer), font_(font), baseFontSize_(baseFontSize) {}
  // Between ImGui::NewFrame and ImGui::Render.
  void Paint(Scene& scene, Vec2 screen);
  // Films show only the widgets meant for them (the input overlay), none of the controls.
  bool filmOnly = false;

  // Each kind in the rectangle PaintWidget set.
  void Paint(Text&) override;
  void Paint(Image&) override;
  void Paint(RawImage&) override;
  void Paint(Button&) override;
  void Paint(Slider&) override;
  void Paint(Toggle&) override;
  void Paint(Dropdown&) override;
  void Paint(InputField&) override;
  void Paint(VirtualJoystick&) override;
  void Paint(HoldButton&) override;
  void Paint(OnScreenStick&) override;
  void Paint(InputOverlay&) override;

 private:
  void PaintWidget(Widget& w, Vec2 screen);

  SceneRenderer& renderer_;
  ImFont* font_;
  float baseFontSize_;
  std::vector<Widget*> widgets_;
  // The widget being painted: its rectangle in window pixels, screen pixels per reference
  // pixel, the text size of widgets without their own, and where it draws.
  ScreenRect rect_;
  float scale_ = 1, fontSize_ = 0;
  ImDrawList* list_ = nullptr;
  // What the player is typing into each field until the edit ends.
  std::unordered_map<const InputField*, std::string> editing_;
};

}  // namespace engine
