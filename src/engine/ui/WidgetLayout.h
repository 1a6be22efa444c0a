#pragma once
// Where the scene's widgets sit on a real screen, and the order they are drawn in.
#include <vector>

#include "engine/Math.h"

namespace engine {

class Scene;
class Widget;

struct ScreenRect {
  Vec2 min, max;
  Vec2 centre() const { return (min + max) * 0.5f; }
  Vec2 size() const { return max - min; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class WidgetLayout {
 public:
  // The widget's rectangle in pixels of a `screen`-sized window (y down).
  static ScreenRect RectOf(const Widget& w, Vec2 screen);
  // Visible widgets by `order`, then in the order they were registered; later ones on top.
  // Fills `out` (kept by the caller so no frame allocates).
  static void DrawOrder(Scene& scene, std::vector<Widget*>& out);
};

}  // namespace engine
