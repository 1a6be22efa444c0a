/*
 * Holds the placement, value changes and notifications of the on-screen widgets. Attaching
 * registers a widget with its scene, which is how NotifyUsed finds the listeners. The plain value
 * setters limit the input, stop when nothing changed, store the value and then fire the widget's
 * own event. The ByPlayer variants go through them and also report the use to every enabled
 * WidgetListener, and the WithoutNotify variants store silently. Scripted input takes the ByPlayer
 * route for sliders, toggles and dropdowns, and SubmitText for input fields.
 */
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

bool Widget::visible() const { return gameObject() && gameObject()->activeInHierarchy(); }

void Widget::OnAttach() { scene().Register<Widget>(this); }
void Widget::OnDetach() { scene().Unregister<Widget>(this); }

void WidgetListener::OnAttach() { scene().Register<WidgetListener>(this); }
void WidgetListener::OnDetach() { scene().Unregister<WidgetListener>(this); }

void Widget::NotifyUsed(WidgetUse use) const {
  if (!gameObject()) return;
  // A listener may go with the page the control changes; the list is copied first.
  for (WidgetListener* listener : scene().Registered<WidgetListener>())
    if (listener->enabled()) listener->OnWidgetUsed(*this, use);
}

// The offset runs from the anchor point to the widget's centre, not to its edge, with y down. At
// scale 1 on a 1280 by 720 screen, BottomRight with offset (-100, -50) puts the centre at (1180,
// 670).
Vec2 Widget::ScreenCenter(Vec2 screen) const {
  float s = ScreenScale(screen);
  float ax = 0.5f, ay = 0.5f;
  switch (anchor) {
    case Anchor::TopLeft:
      ax = 0;
      ay = 0;
      break;
    case Anchor::Top:
      ax = 0.5f;
      ay = 0;
      break;
    case Anchor::TopRight:
      ax = 1;
      ay = 0;
      break;
    case Anchor::Left:
      ax = 0;
      ay = 0.5f;
      break;
    case Anchor::Center: break;
    case Anchor::Right:
      ax = 1;
      ay = 0.5f;
      break;
    case Anchor::BottomLeft:
      ax = 0;
      ay = 1;
      break;
    case Anchor::Bottom:
      ax = 0.5f;
      ay = 1;
      break;
    case Anchor::BottomRight:
      ax = 1;
      ay = 1;
      break;
  }
  return {screen.x * ax + offset.x * s, screen.y * ay + offset.y * s};
}

Vec2 Widget::ScreenSize(Vec2 screen) const {
  Vec2 pixels = size * ScreenScale(screen);
  // Each axis is raised to the thumb minimum on its own, so a wide, flat button only grows taller.
  // The centre stays put, so the widget grows evenly to both sides and may reach into its
  // neighbours.
  if (PhoneScreen(screen) && ThumbPresses(*this))
    pixels = {std::max(pixels.x, kThumbPixels), std::max(pixels.y, kThumbPixels)};
  return pixels;
}

bool ThumbPresses(const Widget& w) {
  // A slider counts only while it is interactable; the types below count whatever their state.
  if (auto* s = dynamic_cast<const Slider*>(&w)) return s->interactable;
  return dynamic_cast<const Button*>(&w) || dynamic_cast<const Toggle*>(&w) || dynamic_cast<const Dropdown*>(&w) ||
         dynamic_cast<const InputField*>(&w) || dynamic_cast<const HoldButton*>(&w) ||
         dynamic_cast<const VirtualJoystick*>(&w) || dynamic_cast<const OnScreenStick*>(&w);
}

void Button::Click() {
  if (!interactable || !visible()) return;
  // Heard before the listeners run: a click that loads another scene still sounds.
  NotifyUsed(WidgetUse::Press);
  onClick.Invoke();
}

float Slider::Constrain(float v) const {
  // The minimum may be set above the maximum, and std::clamp requires ordered bounds, so they are
  // sorted first.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetMin(float v) {
  min_ = v;
  // The old value is fitted to the new range at once and may fire onValueChanged. Going from 0..10
  // to 20..30 with value 3, SetMin(20) gives 10 (the range is briefly 10..20) and SetMax(30) then
  // gives 20: two events.
  SetValue(value_);
}

void Slider::SetMax(float v) {
  max_ = v;
  SetValue(value_);
}

void Slider::SetValue(float v) {
  float c = Constrain(v);
  // Compared after constraining, so pushing further past an end fires nothing.
  if (c == value_) return;
  value_ = c;
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Constrain(v); }

void Slider::SetValueByPlayer(float v) {
  const float before = value_;
  SetValue(v);
  // The check runs after the onValueChanged listeners, so a change that one of them undid is not
  // reported.
  if (value_ != before) NotifyUsed(WidgetUse::Slide);
}

// Also works for a reversed range: from 10 down to 0, value 2 gives 0.8. An empty range gives 0
// instead of dividing by zero.
float Slider::normalizedValue() const { return max_ != min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

Vec2 Slider::HandleOffset() const { return HandleOffsetAt(value_); }

float Slider::HandleWidth() const {
  const float track = std::max(0.0f, size.x - 2 * kHandlePadding);
  float width = kHandleMinWidth;
  // Whole-number sliders get one handle-wide slot per value: 0..4 on a track of 200 gives 200 / 5
  // = 40, unless the minimum width is larger.
  if (wholeNumbers) width = std::max(track / (std::abs(std::round(max_) - std::round(min_)) + 1), width);
  return std::min(width, track);
}

Vec2 Slider::HandleOffsetAt(float v) const {
  const float fraction = max_ != min_ ? (Constrain(v) - min_) / (max_ - min_) : 0.0f;
  const float handle = HandleWidth(), track = std::max(0.0f, size.x - 2 * kHandlePadding);
  // The handle's centre travels only track minus handle, so its edges stay on the track. With a
  // track of 200, a handle of 40 and value 1 of 0..4, it sits at 20 + 0.25 * 160 = 60, the middle
  // of the second slot.
  return {offset.x - size.x * 0.5f + kHandlePadding + handle * 0.5f + fraction * (track - handle), offset.y};
}

Vec3 Slider::HandlePosition() const {
  const Vec2 centre = ScreenCenter({kReferenceWidth, kReferenceHeight});
  // Both terms already contain offset.x, so it is taken out once.
  return {centre.x + HandleOffset().x - offset.x, centre.y, 0};
}

void Toggle::SetIsOn(bool on) {
  if (on_ == on) return;
  on_ = on;
  onValueChanged.Invoke(on_);
}

void Toggle::SetIsOnByPlayer(bool on) {
  if (on_ == on) return;
  // Reported before the value changes, so a WidgetListener still finds the toggle in its old state
  // here, unlike with sliders and dropdowns.
  NotifyUsed(on ? WidgetUse::ToggleOn : WidgetUse::ToggleOff);
  SetIsOn(on);
}

void Dropdown::SetValueByPlayer(int index) {
  const int before = value_;
  SetValue(index);
  if (value_ != before) NotifyUsed(WidgetUse::Choose);
}

void Dropdown::ClearOptions() {
  options_.clear();
  // Reset without firing onValueChanged, even when another entry was chosen.
  value_ = 0;
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  options_.insert(options_.end(), texts.begin(), texts.end());
}

void Dropdown::SetValue(int index) {
  // An empty list pins the index to 0, which OptionText answers with an empty string.
  int c = options_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
  if (c == value_) return;
  value_ = c;
  onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
  value_ = options_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

std::string Dropdown::OptionText(int index) const {
  return index >= 0 && index < static_cast<int>(options_.size()) ? options_[index] : "";
}

void InputField::SetText(const std::string& t) {
  // A limit of 0 or less means no limit; with a limit of 3, "hello" is stored as "hel".
  std::string v = characterLimit > 0 && static_cast<int>(t.size()) > characterLimit ? t.substr(0, characterLimit) : t;
  if (v == text_) return;
  text_ = v;
  onValueChanged.Invoke(text_);
}

void InputField::SubmitText(const std::string& t) {
  SetText(t);
  // Fires even when the text did not change. ConfirmText builds on this, so its order is
  // onValueChanged, onEndEdit, onConfirm.
  onEndEdit.Invoke(text_);
}

void InputField::ConfirmText(const std::string& t) {
  SubmitText(t);
  onConfirm.Invoke(text_);
}

bool Slider::SetFromScript(const WidgetValue& value) {
  const double* v = std::get_if<double>(&value);
  // False means the value holds another type; a number that leaves the slider where it was still
  // returns true.
  if (!v) return false;
  SetValueByPlayer(float(*v));
  return true;
}

bool Toggle::SetFromScript(const WidgetValue& value) {
  const bool* on = std::get_if<bool>(&value);
  if (!on) return false;
  SetIsOnByPlayer(*on);
  return true;
}

bool Dropdown::SetFromScript(const WidgetValue& value) {
  // The number is clamped while still a double, because converting one too large for int is
  // undefined. With 3 options, 1e12 becomes 3 and SetValue brings it down to 2.
  const double* index = std::get_if<double>(&value);
  if (!index) return false;
  // Past the list is its last entry (before it the first), however far past.
  SetValueByPlayer(int(std::clamp(*index, -1.0, double(options_.size()))));
  return true;
}

bool InputField::SetFromScript(const WidgetValue& value) {
  const std::string* text = std::get_if<std::string>(&value);
  if (!text) return false;
  // Ends the edit but does not confirm it: onConfirm stays silent for scripted text.
  SubmitText(*text);
  return true;
}

namespace {
float Snap(float v) { return v > 0.5f ? 1.0f : (v < -0.5f ? -1.0f : 0.0f); }
}  // namespace

// Each axis is limited on its own, so a full diagonal of (1, 1) is kept as it is.
void VirtualJoystick::Set(Vec2 v) { raw = {std::clamp(v.x, -1.0f, 1.0f), std::clamp(v.y, -1.0f, 1.0f)}; }

float VirtualJoystick::Horizontal() const {
  // Readings past the dead zone are not rescaled: with 0.2, a reading of 0.19 gives 0 and 0.21
  // stays 0.21. Snapping comes after and needs more than half a push, so 0.4 gives 0 and 0.6 gives
  // 1.
  float v = std::fabs(raw.x) < deadZone ? 0.0f : raw.x;
  return snapX ? Snap(v) : v;
}

float VirtualJoystick::Vertical() const {
  float v = std::fabs(raw.y) < deadZone ? 0.0f : raw.y;
  return snapY ? Snap(v) : v;
}

}  // namespace engine
