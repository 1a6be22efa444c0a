/*
 * Turns a widget's anchored layout into a rectangle in window pixels, and lists the scene's live,
 * enabled and visible widgets from bottom to top.
 */
#include "engine/ui/WidgetLayout.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"

namespace engine {

ScreenRect WidgetLayout::RectOf(const Widget& w, Vec2 screen) {
  Vec2 centre = w.ScreenCenter(screen);
  Vec2 half = w.ScreenSize(screen) * 0.5f;
  return {centre - half, centre + half};
}

void WidgetLayout::DrawOrder(Scene& scene, std::vector<Widget*>& out) {
  out.clear();
  for (Widget* w : scene.Registered<Widget>())
    if (w->IsAlive() && w->enabled() && w->visible()) out.push_back(w);
  // Stable, so widgets of equal order keep their places from the scene's list.
  std::stable_sort(out.begin(), out.end(), [](const Widget* a, const Widget* b) { return a->order < b->order; });
}

}  // namespace engine
