#pragma once
// Scene builders place widgets with this: an object under `parent` carrying one widget,
// anchored and sized in reference pixels.
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <type_traits>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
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

// A listener that calls `method` on `target` with the `bound` values while the target lives,
// and does nothing once it is gone. The values the event carries (a slider's value, a toggle's
// state) go to the method after the bound ones when it takes them, and are dropped when not.
// (A class rather than a lambda: the web build's compiler instantiates both branches of the
// choice below inside a lambda that captures a pack, and the one not taken does not compile.)
template <class T, class M, class... Bound>
class MethodCall {
 public:
  MethodCall(engine::Ref<T> target, M method, Bound... bound)
      : target_(std::move(target)), method_(method), bound_(std::move(bound)...) {}
  template <class... Carried>
  void operator()(Carried&&... carried) const {
    T* t = target_.Get();
    if (!t) return;
    std::apply(
        [&](const Bound&... bound) {
          if constexpr (std::is_invocable_v<M, T*, const Bound&..., Carried&&...>)
            std::invoke(method_, t, bound..., std::forward<Carried>(carried)...);
          else
            std::invoke(method_, t, bound...);
        },
        bound_);
  }

 private:
  engine::Ref<T> target_;
  M method_;
  std::tuple<Bound...> bound_;
};

template <class T, class M, class... Bound>
MethodCall<T, M, Bound...> CallOn(engine::Ref<T> target, M method, Bound... bound) {
  return {std::move(target), method, std::move(bound)...};
}

// A button with its label; `onClick` (often a CallOn) is added as its click listener.
inline engine::Button* AddButton(engine::Scene& scene, const char* name, engine::GameObject* parent,
                                 engine::Anchor anchor, engine::Vec2 offset, engine::Vec2 size,
                                 const std::string& label, engine::Event<>::Listener onClick = nullptr) {
  engine::Button* b = AddWidget<engine::Button>(scene, name, parent, anchor, offset, size);
  b->label = label;
  if (onClick) b->onClick.AddListener(std::move(onClick));
  return b;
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

// Where a widget goes on a phone's screen in landscape, and held upright (see UprightLayout);
// returns the widget.
template <class W>
W* Phone(W* widget, engine::Anchor anchor, engine::Vec2 offset, engine::Vec2 size) {
  if (widget)
    engine::UprightLayout::Of(widget->scene())
        .Add(widget, engine::UprightLayout::kPhoneLandscape, {anchor, offset, size});
  return widget;
}
template <class W>
W* PhoneUpright(W* widget, engine::Anchor anchor, engine::Vec2 offset, engine::Vec2 size) {
  if (widget)
    engine::UprightLayout::Of(widget->scene())
        .Add(widget, engine::UprightLayout::kPhoneUpright, {anchor, offset, size});
  return widget;
}
// The same place on a phone's screen whichever way it is held.
template <class W>
W* OnPhones(W* widget, engine::Anchor anchor, engine::Vec2 offset, engine::Vec2 size) {
  return PhoneUpright(Phone(widget, anchor, offset, size), anchor, offset, size);
}
