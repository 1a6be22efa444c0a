#pragma once
// Scene builders place widgets with this: an object under `parent` carrying one widget,
// anchored and sized in reference pixels.
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UprightLayout.h"
#include "engine/ui/Widget.h"

template <class W>
W* AddWidget(engine::Scene& scene, const char* name, engine::GameObject* parent, engine::Anchor anchor,
             engine::Vec2 offset, engine::Vec2 size) {
  engine::GameObject* o = scene.CreateObject(name, parent);
  W* w = o->AddComponent<W>();
  w->anchor = anchor;
  w->offset = offset;
  w->size = size;
  return w;
}

// A line of text, left-aligned unless told otherwise.
inline engine::Text* AddLabel(engine::Scene& scene, const char* name, engine::GameObject* parent, engine::Anchor anchor,
                              engine::Vec2 offset, engine::Vec2 size, const std::string& text,
                              engine::Text::Align align = engine::Text::Align::Left) {
  engine::Text* t = AddWidget<engine::Text>(scene, name, parent, anchor, offset, size);
  t->text = text;
  t->align = align;
  return t;
}

// Where a widget goes on an upright screen (see UprightLayout); returns the widget.
template <class W>
W* Upright(W* widget, engine::Anchor anchor, engine::Vec2 offset, engine::Vec2 size) {
  if (widget) engine::UprightLayout::Of(widget->scene()).Add(widget, {anchor, offset, size});
  return widget;
}
// The same at the widget's own size.
template <class W>
W* Upright(W* widget, engine::Anchor anchor, engine::Vec2 offset) {
  return widget ? Upright(widget, anchor, offset, widget->size) : widget;
}
