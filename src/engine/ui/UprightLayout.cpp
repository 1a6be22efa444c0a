#include "engine/ui/UprightLayout.h"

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

UprightLayout& UprightLayout::Of(Scene& scene) {
  if (UprightLayout* layout = scene.FindComponent<UprightLayout>()) return *layout;
  return *scene.CreateObject("UprightLayout")->AddComponent<UprightLayout>();
}

void UprightLayout::Add(Widget* widget, Place upright) {
  if (!widget) return;
  entries_.push_back({Ref<Widget>(widget), {widget->anchor, widget->offset, widget->size}, upright});
  if (laidOutUpright_ == 1) Put(*widget, upright);
}

void UprightLayout::Apply() {
  const Vec2 screen = engine().platform().screenSize();
  const int upright = screen.y > screen.x ? 1 : 0;
  if (upright == laidOutUpright_) return;
  laidOutUpright_ = upright;
  for (Entry& e : entries_)
    if (Widget* w = e.widget.Get()) Put(*w, upright ? e.upright : e.landscape);
}

}  // namespace engine
