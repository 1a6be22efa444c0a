#pragma once
// Second placements for the widgets of a scene on an upright screen (taller than wide). Widgets
// scale with the screen's shorter side, so an upright screen is 720 reference pixels wide
// where a landscape one is 1280 or more: what sits side by side on a landscape screen is
// stacked on an upright one. Each widget keeps the placement it was built with for landscape
// screens; while the screen stands upright it takes the one given here.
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
  // The scene's layout, made on an object of its own ("UprightLayout") the first time.
  static UprightLayout& Of(Scene& scene);
  // The widget's placement on an upright screen; its current one is its landscape placement.
  void Add(Widget* widget, Place upright);

  void Start() override { Apply(); }
  void Update() override { Apply(); }
  // Places every widget for the screen's current shape (when it changed).
  void Apply();

 private:
  struct Entry {
    Ref<Widget> widget;
    Place landscape, upright;
  };
  std::vector<Entry> entries_;
  int laidOutUpright_ = -1;  // -1: not yet, 0: landscape, 1: upright
};

}  // namespace engine
