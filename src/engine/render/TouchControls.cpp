/*
 * Turns finger events into the state of on-screen controls: a finger going down claims the topmost
 * free control under it, its moves steer that control, and lifting it releases the control. The
 * claim is kept in the control's own activeFinger, where a negative number means free, while
 * fingers_ holds each finger's position and the movement gathered since the last BeginFrame.
 * BeginFrame hands that movement to the drag fields and then clears it, so moves arriving later
 * count towards the next call.
 */
#include "engine/render/TouchControls.h"

#include <algorithm>

#include "engine/Scene.h"
#include "engine/render/WidgetLayout.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {

// Points into the widget itself, so callers can both read and set the claim; null means a finger
// cannot hold this widget.
int* FingerSlot(Widget& w) {
  if (auto* j = dynamic_cast<VirtualJoystick*>(&w)) return &j->activeFinger;
  if (auto* b = dynamic_cast<HoldButton*>(&w)) return &b->activeFinger;
  if (auto* s = dynamic_cast<OnScreenStick*>(&w)) return &s->activeFinger;
  if (auto* d = dynamic_cast<DragField*>(&w)) return &d->activeFinger;
  return nullptr;
}

bool IsInteractive(const Widget& w) {
  return dynamic_cast<const Button*>(&w) || dynamic_cast<const Slider*>(&w) || dynamic_cast<const Toggle*>(&w) ||
         dynamic_cast<const Dropdown*>(&w) || dynamic_cast<const InputField*>(&w);
}

// Finger offset from the control's centre in radii, y up, no longer than 1.
Vec2 StickReading(const Widget& w, Vec2 position, Vec2 screen) {
  ScreenRect r = WidgetLayout::RectOf(w, screen);
  // The shorter side sets the radius, kept to at least 1 so that an empty rectangle cannot divide
  // by zero. On a 200 by 100 control the radius is 50: a finger 25 right of and 25 above the
  // centre reads (0.5, 0.5), and one 100 to the right is cut from (2, 0) to (1, 0).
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
    if (IsInteractive(w)) return;
    if (auto* image = dynamic_cast<Image*>(&w); image && image->blocksInput) return;
    int* slot = FingerSlot(w);
    // A control already held is passed over, so a second finger can claim what lies beneath it.
    if (!slot || *slot >= 0) continue;
    *slot = finger;
    Steer(w, position, screen);
    return;
  }
}

void TouchControls::FingerMove(Scene* scene, int finger, Vec2 position, Vec2 screen) {
  auto it = fingers_.find(finger);
  if (it == fingers_.end()) return;
  // Several moves may arrive between two frames, so their steps are added up.
  it->second.dragThisFrame = it->second.dragThisFrame + (position - it->second.position);
  it->second.position = position;
  if (!scene) return;
  for (Widget* w : scene->Registered<Widget>())
    if (int* slot = FingerSlot(*w); slot && *slot == finger && w->IsAlive()) Steer(*w, position, screen);
}

void TouchControls::FingerUp(Scene* scene, int finger) {
  fingers_.erase(finger);
  if (!scene) return;
  for (Widget* w : scene->Registered<Widget>())
    if (int* slot = FingerSlot(*w); slot && *slot == finger) Release(*w);
}

void TouchControls::BeginFrame(Scene* scene, Vec2 screen) {
  if (scene) {
    float scale = Widget::ScaleFor(screen);
    for (Widget* w : scene->Registered<Widget>()) {
      int* slot = FingerSlot(*w);
      if (!slot) continue;
      auto finger = *slot >= 0 ? fingers_.find(*slot) : fingers_.end();
      // A control hidden or disabled while held is let go as well; its finger must go down again
      // to claim anything.
      if (*slot >= 0 && (finger == fingers_.end() || !w->visible() || !w->enabled())) {
        Release(*w);
        finger = fingers_.end();
      }
      if (auto* d = dynamic_cast<DragField*>(w)) {
        // Reference pixels with y up, so dragging upwards gives a positive y.
        Vec2 moved = finger != fingers_.end() ? finger->second.dragThisFrame : Vec2{};
        // At scale 2, a finger that moved 10 right and 20 up, (10, -20) on screen, gives (5, 10).
        d->delta = scale > 0 ? Vec2{moved.x / scale, -moved.y / scale} : Vec2{};
      }
    }
  }
  for (auto& [id, state] : fingers_) state.dragThisFrame = {};
}

void TouchControls::Steer(Widget& control, Vec2 position, Vec2 screen) {
  if (auto* j = dynamic_cast<VirtualJoystick*>(&control)) {
    j->Set(StickReading(control, position, screen));
  } else if (auto* s = dynamic_cast<OnScreenStick*>(&control)) {
    s->value = StickReading(control, position, screen);
  } else if (auto* b = dynamic_cast<HoldButton*>(&control)) {
    b->pressed = true;
  }
}

void TouchControls::Release(Widget& control) {
  if (auto* j = dynamic_cast<VirtualJoystick*>(&control)) {
    j->Set({0, 0});
    j->activeFinger = -1;
  } else if (auto* s = dynamic_cast<OnScreenStick*>(&control)) {
    s->value = {0, 0};
    s->activeFinger = -1;
  } else if (auto* b = dynamic_cast<HoldButton*>(&control)) {
    b->pressed = false;
    b->activeFinger = -1;
  } else if (auto* d = dynamic_cast<DragField*>(&control)) {
    d->delta = {0, 0};
    d->activeFinger = -1;
  }
}

}  // namespace engine

