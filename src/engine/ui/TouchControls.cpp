/*
 * Maps touches and the mouse onto the scene's finger-driven controls. The map fingers_ holds where
 * each pressed finger is and how far it moved this frame, while the control itself stores which
 * finger holds it, in activeFinger (negative when free). FingerDown claims a control, FingerMove
 * refreshes its stick reading and sums the movement, and BeginFrame hands that sum over and clears
 * it.
 */
#include "engine/ui/TouchControls.h"

#include <algorithm>

#include "engine/Scene.h"
#include "engine/ui/WidgetLayout.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {

FingerControl* AsControl(Widget* w) { return dynamic_cast<FingerControl*>(w); }

// Finger offset from the control's centre in radii, y up, no longer than 1.
Vec2 StickReading(const Widget& w, Vec2 position, Vec2 screen) {
  // The radius is half the shorter side, at least one pixel so that an empty rectangle cannot
  // divide by zero. On a 200 by 100 control, a finger 30 right of and 40 above the centre reads
  // (0.6, 0.8).
  ScreenRect r = WidgetLayout::RectOf(w, screen);
  float radius = std::max(0.5f * std::min(r.size().x, r.size().y), 1.0f);
  Vec2 v = (position - r.centre()) / radius;
  v.y = -v.y;
  float length = v.Length();
  return length > 1 ? v / length : v;
}

}  // namespace

void TouchControls::FingerDown(Scene* scene, int finger, Vec2 position, Vec2 screen) {
  fingers_[finger] = {position, {}};
  if (!scene) return;
  WidgetLayout::DrawOrder(*scene, widgets_);
  // Topmost first. A drag field lies under everything else: it never takes a finger that went
  // down on a button, slider or other interactive widget.
  for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
    Widget& w = **it;
    if (!WidgetLayout::RectOf(w, screen).Contains(position)) continue;
    if (w.TakesPresses() || w.BlocksWidgetsUnder()) return;
    FingerControl* control = AsControl(&w);
    // A control held by another finger is passed over, and the search goes on to what lies beneath
    // it.
    if (!control || control->activeFinger >= 0) continue;
    control->activeFinger = finger;
    control->FingerAt(StickReading(w, position, screen));
    return;
  }
}

void TouchControls::FingerMove(Scene* scene, int finger, Vec2 position, Vec2 screen) {
  auto it = fingers_.find(finger);
  // Moves of a finger that is not down, such as a hovering mouse, are dropped.
  if (it == fingers_.end()) return;
  it->second.dragThisFrame = it->second.dragThisFrame + (position - it->second.position);
  it->second.position = position;
  if (!scene) return;
  for (Widget* w : scene->Registered<Widget>())
    if (FingerControl* control = AsControl(w); control && control->activeFinger == finger && w->IsAlive())
      control->FingerAt(StickReading(*w, position, screen));
}

void TouchControls::FingerUp(Scene* scene, int finger) {
  fingers_.erase(finger);
  // Without a scene the control keeps its activeFinger; BeginFrame later finds the finger missing
  // and releases it.
  if (!scene) return;
  for (Widget* w : scene->Registered<Widget>())
    if (FingerControl* control = AsControl(w); control && control->activeFinger == finger) control->Release();
}

void TouchControls::BeginFrame(Scene* scene, Vec2 screen) {
  if (scene) {
    float scale = Widget::ScaleFor(screen);
    for (Widget* w : scene->Registered<Widget>()) {
      FingerControl* control = AsControl(w);
      if (!control) continue;
      const int held = control->activeFinger;
      auto finger = held >= 0 ? fingers_.find(held) : fingers_.end();
      if (held >= 0 && (finger == fingers_.end() || !w->visible() || !w->enabled())) {
        control->Release();
        finger = fingers_.end();
      }
      // Reference pixels with y up, so dragging upwards gives a positive y.
      Vec2 moved = finger != fingers_.end() ? finger->second.dragThisFrame : Vec2{};
      // At scale 2, a finger moved 10 pixels down gives y -5. Controls without a finger get a zero
      // drag.
      control->FingerDragged(scale > 0 ? Vec2{moved.x / scale, -moved.y / scale} : Vec2{});
    }
  }
  // Cleared without a scene too, so movement made meanwhile does not reach the next scene as one
  // jump.
  for (auto& [id, state] : fingers_) state.dragThisFrame = {};
}

}  // namespace engine
