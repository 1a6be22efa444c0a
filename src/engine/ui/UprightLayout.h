#pragma once
// Other placements for the widgets of a scene, by the screen's shape. Widgets scale with the
// screen's shorter side, so an upright screen (taller than wide) is 720 reference pixels wide
// where a landscape one is 1280 or more: what sits side by side on a landscape screen is
// stacked on an upright one. On a phone's screen (Widget::PhoneScreen) whatever a thumb presses
// is larger, so the screens re-flow once more: fewer rows, wider columns. Each widget keeps the
// placement it was built with for landscape screens; the others fall back in turn (a phone held
// upright without a place of its own takes the upright one, a phone in landscape the landscape
// one).
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

namespace engine {

class UprightLayout : public Behaviour {
 public:
  struct Place {
    Anchor anchor;
    Vec2 offset, size;
  };
  enum Shape { kLandscape, kUpright, kPhoneLandscape, kPhoneUpright, kShapes };
  static Shape ShapeOf(Vec2 screen);
  // The scene's layout, made on an object of its own ("UprightLayout") the first time.
  static UprightLayout& Of(Scene& scene);
  // The widget's placement on an upright screen; its current one is its landscape placement.
  void Add(Widget* widget, Place upright) { Add(widget, kUpright, upright); }
  // Its placement on screens of one shape (kUpright, kPhoneLandscape or kPhoneUpright).
  void Add(Widget* widget, Shape shape, Place place);

  void Start() override { Apply(); }
  void Update() override { Apply(); }
  // Places every widget for the screen's current shape (when it changed).
  void Apply();

 private:
  struct Entry {
    Ref<Widget> widget;
    Place places[kShapes];
    bool given[kShapes] = {true, false, false, false};
    const Place& For(Shape shape) const;
  };
  std::vector<Entry> entries_;
  int laidOut_ = -1;  // the Shape laid out, -1: not yet
};

}  // namespace engine
