/*
 * Switches widgets between stored placements when the screen's shape changes. Add records the
 * placements, and Apply derives the shape from the platform's screen size and writes anchor,
 * offset and size into the widgets. Because laidOut_ remembers the shape, Apply leaves the widgets
 * alone until it changes; values that other code wrote into them meanwhile are then overwritten.
 */
#include "engine/ui/UprightLayout.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

namespace {
void Put(Widget& w, const UprightLayout::Place& p) {
  w.anchor = p.anchor;
  w.offset = p.offset;
  w.size = p.size;
}
}  // namespace

UprightLayout::Shape UprightLayout::ShapeOf(Vec2 screen) {
  const bool upright = screen.y > screen.x;
  if (Widget::PhoneScreen(screen)) return upright ? kPhoneUpright : kPhoneLandscape;
  return upright ? kUpright : kLandscape;
}

UprightLayout& UprightLayout::Of(Scene& scene) {
  if (UprightLayout* layout = scene.FindComponent<UprightLayout>()) return *layout;
  return *scene.CreateObject("UprightLayout")->AddComponent<UprightLayout>();
}

const UprightLayout::Place& UprightLayout::Entry::For(Shape shape) const {
  if (given[shape]) return places[shape];
  // Only the upright phone falls back in two steps: first to kUpright, then to kLandscape.
  if (shape == kPhoneUpright) return For(kUpright);
  return places[kLandscape];
}

void UprightLayout::Add(Widget* widget, Shape shape, Place place) {
  if (!widget || shape == kLandscape) return;
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [widget](const Entry& e) { return e.widget.Get() == widget; });
  if (it == entries_.end()) {
    // The widget stands in its landscape place until now, or in the place already laid out.
    Entry e;
    e.widget = Ref<Widget>(widget);
    // Must be read before Put below changes the widget, or the landscape placement would be lost.
    e.places[kLandscape] = {widget->anchor, widget->offset, widget->size};
    entries_.push_back(e);
    it = entries_.end() - 1;
  }
  it->places[shape] = place;
  it->given[shape] = true;
  // Apply returns early while the shape stays the same, so a widget added after the first layout
  // has to be placed here.
  if (laidOut_ >= 0) Put(*widget, it->For(Shape(laidOut_)));
}

void UprightLayout::Apply() {
  const Shape shape = ShapeOf(engine().platform().screenSize());
  if (shape == laidOut_) return;
  laidOut_ = shape;
  for (Entry& e : entries_)
    if (Widget* w = e.widget.Get()) Put(*w, e.For(shape));
}

}  // namespace engine
