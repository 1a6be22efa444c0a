#pragma once
// The retained widget model the game owns. A widget is a component on a scene object, so it
// shows and hides with its object. Layout is in reference pixels of a 1280 x 720 screen,
// anchored to a corner, an edge or the centre, so layouts fit phones in landscape and desktop
// windows alike; the front-end scales it to the real window. Upright screens are 720
// reference pixels wide and take the second placements of UprightLayout.
#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Texture.h"

namespace engine {

enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

class Text;
class Image;
class RawImage;
class Button;
class Slider;
class Toggle;
class Dropdown;
class InputField;
class VirtualJoystick;
class HoldButton;
class OnScreenStick;
class InputOverlay;

// Draws widgets (the window's painter is one): each kind hands itself to the overload for its
// kind, so the painter needs no list of kinds of its own.
class WidgetCanvas {
 public:
  virtual ~WidgetCanvas() = default;
  virtual void Paint(Text&) = 0;
  virtual void Paint(Image&) = 0;
  virtual void Paint(RawImage&) = 0;
  virtual void Paint(Button&) = 0;
  virtual void Paint(Slider&) = 0;
  virtual void Paint(Toggle&) = 0;
  virtual void Paint(Dropdown&) = 0;
  virtual void Paint(InputField&) = 0;
  virtual void Paint(VirtualJoystick&) = 0;
  virtual void Paint(HoldButton&) = 0;
  virtual void Paint(OnScreenStick&) = 0;
  virtual void Paint(InputOverlay&) = 0;
};

// What a script's "set" hands a widget: a number, true/false or a text.
using WidgetValue = std::variant<double, bool, std::string>;

// What a script can do to a widget it names, as a finger would.
enum class ScriptAction { Set, Click, Hold, Push, Drag };

// What the player did to a control (pressed a button, flipped a toggle, moved a slider, picked
// an entry), from the window or from a script.
enum class WidgetUse { Press, ToggleOn, ToggleOff, Slide, Choose };

class Widget;

// Hears every use of its scene's controls by the player, whichever control it is: the
// interface's click sounds come from one of these, not from each button. Registered with its
// scene while it is on an object.
class WidgetListener : public Component {
 public:
  virtual void OnWidgetUsed(const Widget& widget, WidgetUse use) = 0;
  void OnAttach() override;
  void OnDetach() override;
};

class Widget : public Component {
 public:
  Anchor anchor = Anchor::Center;
  Vec2 offset{};         // from the anchor point to the widget's centre, reference pixels, y down
  Vec2 size{160, 40};    // reference pixels
  bool visible() const;  // its object is active in the hierarchy
  // Centre on a screen of `screen` pixels (reference pixels scaled uniformly by ScaleFor).
  Vec2 ScreenCenter(Vec2 screen) const;
  float ScreenScale(Vec2 screen) const { return ScaleFor(screen); }
  // Screen pixels per reference pixel: the shorter side is 720 reference pixels, the height of
  // a landscape screen and the width of an upright one (see UprightLayout).
  static float ScaleFor(Vec2 screen) { return std::min(screen.x, screen.y) / kReferenceHeight; }
  // The screen's size in reference pixels.
  static Vec2 ReferenceSize(Vec2 screen) {
    const float s = ScaleFor(screen);
    return s > 0 ? Vec2{screen.x / s, screen.y / s} : Vec2{kReferenceWidth, kReferenceHeight};
  }
  // A phone's screen: its shorter side is under kPhoneShortSide window pixels (the browser's CSS
  // pixels). There whatever a thumb presses is at least kThumbPixels across in both directions
  // (ScreenSize), and the scenes take their phone placements (UprightLayout), which give such
  // widgets kThumb reference pixels at a pitch of kThumbPitch.
  static constexpr float kPhoneShortSide = 600, kThumbPixels = 44;
  static constexpr float kThumb = 80, kThumbPitch = 90;
  static bool PhoneScreen(Vec2 screen) { return std::min(screen.x, screen.y) < kPhoneShortSide; }
  // The widget's size in pixels on a screen of `screen` pixels.
  Vec2 ScreenSize(Vec2 screen) const;
  // Stable draw order: later widgets draw on top.
  int order = 0;
  // Drawn in exported films too (the input overlay); controls are not.
  bool inFilm = false;

  void OnAttach() override;
  void OnDetach() override;

  // What each kind does for the painter, the fingers and the scripts. The defaults are a
  // widget that only shows; a kind overrides what it takes part in.
  virtual void PaintOn(WidgetCanvas& canvas) = 0;
  // A finger or click that lands on it is its own (a button, a slider, a field): no on-screen
  // control under it takes that finger.
  virtual bool TakesPresses() const { return false; }
  // While it shows, the widgets drawn under it cannot be pressed (a backdrop over the level).
  virtual bool BlocksWidgetsUnder() const { return false; }
  // While it shows, the arrow keys, Enter and the pad steer the game or the camera instead of
  // moving between widgets.
  virtual bool SteersWithNavigationKeys() const { return false; }

  virtual bool Takes(ScriptAction action) const { return false; }
  // What its "set" takes ("a number", "true or false", "a text"); null when it cannot be set.
  virtual const char* ValueKind() const { return nullptr; }
  // "set": false, and nothing changes, when the value is not of its kind.
  virtual bool SetFromScript(const WidgetValue& value) { return false; }
  // "click": pressed and released (a hold button stays down until the script lets go).
  virtual void ClickFromScript() {}

 protected:
  // Tells the scene's widget listeners the player used this control.
  void NotifyUsed(WidgetUse use) const;
  // Copies of a widget (Instantiate) take every setting and listener of the original.
  template <class W>
  static std::unique_ptr<Component> CopyOf(const W& original) {
    return std::make_unique<W>(original);
  }
};

// What a thumb presses, sized for one on a phone: buttons, toggles, sliders the player moves,
// lists, text fields and the on-screen controls.
bool ThumbPresses(const Widget& w);

class Text : public Widget {
 public:
  std::unique_ptr<Component> Clone() const override { return CopyOf(*this); }
  void PaintOn(WidgetCanvas& canvas) override { canvas.Paint(*this); }
  std::string text;  // no text shows as empty
  float fontSize = 22;
  Color color = Color::White();
  enum class Align { Left, Center, Right } align = Align::Center;
};

class Image : public Widget {
 public:
  std::unique_ptr<Component> Clone() const override { return CopyOf(*this); }
  void PaintOn(WidgetCanvas& canvas) override { canvas.Paint(*this); }
  bool BlocksWidgetsUnder() const override { return blocksInput; }
  Color color = Color::White();
  TexturePtr texture;
  float fillAmount = 1;  // 0..1 from the left (bars)
  // A backdrop that takes every touch and click on it, so the widgets drawn under it cannot
  // be pressed through it (an ad over the level).
  bool blocksInput = false;
};

class RawImage : public Widget {
 public:
  std::unique_ptr<Component> Clone() const override { return CopyOf(*this); }
  void PaintOn(WidgetCanvas& canvas) override { canvas.Paint(*this); }
  TexturePtr texture;
  Color color = Color::White();
};

class Button : public Widget {
 public:
  std::unique_ptr<Component> Clone() const override { return CopyOf(*this); }
  void PaintOn(WidgetCanvas& canvas) override { canvas.Paint(*this); }
  bool TakesPresses() const override { return true; }
  bool Takes(ScriptAction action) const override { return action == ScriptAction::Click; }
  void ClickFromScript() override { Click(); }
  std::string label;
  bool interactable = true;
  Event<> onClick;
  // Fires the click when the button is interactable (front-end and scripts), and the scene's
  // widget listeners hear it.
  void Click();
};

class Slider : public Widget {
 public:
  std::unique_ptr<Component> Clone() const override { return CopyOf(*this); }
  void PaintOn(WidgetCanvas& canvas) override { canvas.Paint(*this); }
  bool TakesPresses() const override { return true; }
  bool Takes(ScriptAction action) const override { return action == ScriptAction::Set; }
  const char* ValueKind() const override { return "a number"; }
  bool SetFromScript(const WidgetValue& value) override;
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  float value() const { return value_; }
  bool wholeNumbers = false;
  bool interactable = true;  // false: a bar the player cannot drag (shown filled to its value)
  void SetMin(float v);
  void SetMax(float v);
  // Clamps to min..max (rounded when whole numbers) and fires onValueChanged when it changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // The player drags the handle (front-end and scripts): SetValue, and the scene's widget
  // listeners hear it when the value changes. Code that moves the handle calls SetValue.
  void SetValueByPlayer(float v);
  // Value as a fraction of the range.
  float normalizedValue() const;
  // The handle as the painter draws it (reference pixels): at least kHandleMinWidth wide, a
  // whole-number slider's one step wide, and its centre travels the slider's width less its
  // own and a padding at each end.
  static constexpr float kHandleMinWidth = 12, kHandlePadding = 2;
  float HandleWidth() const;
  // Where the handle sits, as a position in reference pixels from the top-left of the screen.
  Vec3 HandlePosition() const;
  // The handle's centre as an offset from this slider's anchor point (reference pixels): a
  // widget with the slider's anchor and this offset sits on the handle at any screen shape.
  Vec2 HandleOffset() const;
  // The same for the handle standing on value v.
  Vec2 HandleOffsetAt(float v) const;
  Event<float> onValueChanged;

 private:
  float Constrain(float v) const;
  float min_ = 0, max_ = 1, value_ = 0;
};

class Toggle : public Widget {
 public:
  std::unique_ptr<Component> Clone() const override { return CopyOf(*this); }
  void PaintOn(WidgetCanvas& canvas) override { canvas.Paint(*this); }
  bool TakesPresses() const override { return true; }
  bool Takes(ScriptAction action) const override {
    return action == ScriptAction::Set || action == ScriptAction::Click;
  }
  const char* ValueKind() const override { return "true or false"; }
  bool SetFromScript(const WidgetValue& value) override;
  void ClickFromScript() override { SetIsOnByPlayer(!isOn()); }
  std::string label;
  bool isOn() const { return on_; }
  void SetIsOn(bool on);  // fires onValueChanged when it changes
  void SetIsOnWithoutNotify(bool on) { on_ = on; }
  // The player flips it: SetIsOn, and the scene's widget listeners hear it when it changes.
  void SetIsOnByPlayer(bool on);
  Event<bool> onValueChanged;

 private:
  bool on_ = false;
};

class Dropdown : public Widget {
 public:
  std::unique_ptr<Component> Clone() const override { return CopyOf(*this); }
  void PaintOn(WidgetCanvas& canvas) override { canvas.Paint(*this); }
  bool TakesPresses() const override { return true; }
  bool Takes(ScriptAction action) const override { return action == ScriptAction::Set; }
  const char* ValueKind() const override { return "a number"; }  // the entry's index
  bool SetFromScript(const WidgetValue& value) override;
  const std::vector<std::string>& options() const { return options_; }
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& texts);
  int value() const { return value_; }
  // Selects an entry (clamped to the list) and fires onValueChanged when it changes.
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  // The player picks an entry: SetValue, and the scene's widget listeners hear it.
  void SetValueByPlayer(int index);
  // Text of the entry at an index, "" outside the list.
  std::string OptionText(int index) const;
  Event<int> onValueChanged;

 private:
  std::vector<std::string> options_;
  int value_ = 0;
};

class InputField : public Widget {
 public:
  std::unique_ptr<Component> Clone() const override { return CopyOf(*this); }
  void PaintOn(WidgetCanvas& canvas) override { canvas.Paint(*this); }
  bool TakesPresses() const override { return true; }
  bool Takes(ScriptAction action) const override { return action == ScriptAction::Set; }
  const char* ValueKind() const override { return "a text"; }
  bool SetFromScript(const WidgetValue& value) override;  // as if the player typed it
  std::string placeholder;
  int characterLimit = 0;  // 0: none
  const std::string& text() const { return text_; }
  void SetText(const std::string& t);     // from code: fires onValueChanged only
  void SubmitText(const std::string& t);  // the player finished typing: fires both events
  // The player pressed Enter: the edit ends as by SubmitText, then onConfirm fires.
  void ConfirmText(const std::string& t);
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  Event<const std::string&> onConfirm;

 private:
  std::string text_;
};

// On-screen controls. The front-end (touch fingers, mouse) or a script sets their readings.
// A finger holds a control from the moment it goes down on it until it lifts; a script drives
// it for the frames of its line.
class FingerControl : public Widget {
 public:
  FingerControl() = default;
  // A finger holds the original, not its copy.
  FingerControl(const FingerControl& other) : Widget(other) {}
  FingerControl& operator=(const FingerControl&) = delete;

  // The finger (or the script) is at `reading`: its offset from the centre in radii, y up,
  // no longer than 1.
  virtual void FingerAt(Vec2 reading) {}
  // The finger moved this far this frame (reference pixels, y up); 0 while it rests or none holds it.
  virtual void FingerDragged(Vec2 moved) {}
  // Lets go: readings back to rest.
  virtual void LetGo() = 0;
  // Lets go and forgets its finger.
  void Release() {
    LetGo();
    activeFinger = -1;
  }
  int activeFinger = -1;  // front-end bookkeeping
};

// A virtual joystick: horizontal and vertical readings in -1..1, with optional snapping.
class VirtualJoystick : public FingerControl {
 public:
  std::unique_ptr<Component> Clone() const override { return CopyOf(*this); }
  void PaintOn(WidgetCanvas& canvas) override { canvas.Paint(*this); }
  bool SteersWithNavigationKeys() const override { return true; }
  bool Takes(ScriptAction action) const override { return action == ScriptAction::Push; }
  void FingerAt(Vec2 reading) override { Set(reading); }
  void LetGo() override { Set({0, 0}); }
  bool snapX = false, snapY = false;  // readings snap to -1, 0 or 1
  float deadZone = 0;
  float Horizontal() const;
  float Vertical() const;
  Vec2 raw{};  // set by the front-end (finger offset within the circle) or a script
  // Each reading clamped to -1..1.
  void Set(Vec2 v);
};

// A press-and-hold button: pressed while held.
class HoldButton : public FingerControl {
 public:
  std::unique_ptr<Component> Clone() const override { return CopyOf(*this); }
  void PaintOn(WidgetCanvas& canvas) override { canvas.Paint(*this); }
  bool Takes(ScriptAction action) const override {
    return action == ScriptAction::Hold || action == ScriptAction::Click;
  }
  void ClickFromScript() override { pressed = true; }  // down for this frame
  void FingerAt(Vec2) override { pressed = true; }
  void LetGo() override { pressed = false; }
  std::string label;
  bool pressed = false;
};

// An on-screen stick giving a 2D vector.
class OnScreenStick : public FingerControl {
 public:
  std::unique_ptr<Component> Clone() const override { return CopyOf(*this); }
  void PaintOn(WidgetCanvas& canvas) override { canvas.Paint(*this); }
  bool SteersWithNavigationKeys() const override { return true; }
  bool Takes(ScriptAction action) const override { return action == ScriptAction::Push; }
  void FingerAt(Vec2 reading) override { value = reading; }
  void LetGo() override { value = {0, 0}; }
  Vec2 value{};
};

// A field that reports the drag delta of the current frame, in reference pixels. It draws
// nothing.
class DragField : public FingerControl {
 public:
  std::unique_ptr<Component> Clone() const override { return CopyOf(*this); }
  void PaintOn(WidgetCanvas&) override {}
  bool SteersWithNavigationKeys() const override { return true; }
  bool Takes(ScriptAction action) const override { return action == ScriptAction::Drag; }
  void FingerDragged(Vec2 moved) override { delta = moved; }
  void LetGo() override { delta = {0, 0}; }
  Vec2 delta{};  // the front-end sets it each frame, 0 without a drag
};

// What a player's thumbs did: two stick diagrams (the current reading and a trail of the
// readings just before it) and the buttons, lit while held. Whoever owns it fills it each frame.
class InputOverlay : public Widget {
 public:
  std::unique_ptr<Component> Clone() const override { return CopyOf(*this); }
  void PaintOn(WidgetCanvas& canvas) override { canvas.Paint(*this); }
  struct Stick {
    Vec2 value{};             // -1..1, y up
    std::vector<Vec2> trail;  // oldest first, ending at the reading before `value`
  };
  struct ButtonState {
    std::string label;
    bool held = false;
  };
  Stick left, right;
  std::vector<ButtonState> buttons;
};

}  // namespace engine
