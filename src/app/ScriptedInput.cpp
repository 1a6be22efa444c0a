/*
 * Turns a JSON Lines script into steps and plays them onto the engine frame by frame. Parsing
 * checks each line's shape, keys and the axis and button names, and notes the frame at which each
 * step starts; widget names can only be checked while playing, against the active scene. Apply
 * finds the step of a frame by binary search, lets go of what the last call held, then puts the
 * step's inputs on the engine. It is meant to be called for consecutive frames, because sets and
 * clicks happen only on a step's first frame.
 */
#include "app/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"

using nlohmann::json;

namespace {

// A missing key counts as success and leaves `out` at the default it came with, which is 0 for the
// sticks. The other readers below treat a missing key the same way.
bool ReadNumber(const json& line, const char* key, float& out, std::string& error) {
  if (!line.contains(key)) return true;
  const json& v = line[key];
  if (!v.is_number() || !std::isfinite(v.get<double>())) {
    error = std::string("\"") + key + "\" must be a number";
    return false;
  }
  out = v.get<float>();
  return true;
}

bool ReadBool(const json& line, const char* key, bool& out, std::string& error) {
  if (!line.contains(key)) return true;
  if (!line[key].is_boolean()) {
    error = std::string("\"") + key + "\" must be true or false";
    return false;
  }
  out = line[key].get<bool>();
  return true;
}

// The array is taken by reference so that its length is deduced; a name added to the list needs no
// change here.
template <size_t N>
bool IsOneOf(const std::string& name, const char* const (&names)[N]) {
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

template <size_t N>
std::string JoinNames(const char* const (&names)[N]) {
  std::string out;
  for (const char* n : names) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

// A widget name or a list of them.
bool ReadNames(const json& line, const char* key, std::vector<std::string>& out, std::string& error) {
  if (!line.contains(key)) return true;
  const json& v = line[key];
  if (v.is_string()) {
    out.push_back(v.get<std::string>());
    return true;
  }
  // The whole list is checked before anything is added, so a bad entry leaves `out` as it was. An
  // empty list passes and names nothing.
  if (v.is_array() && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); })) {
    for (const json& e : v) out.push_back(e.get<std::string>());
    return true;
  }
  error = std::string("\"") + key + "\" must be a widget name or a list of widget names";
  return false;
}

// {"Name": [x, y], ...}
bool ReadVectors(const json& line, const char* key, std::map<std::string, engine::Vec2>& out, std::string& error) {
  if (!line.contains(key)) return true;
  const json& v = line[key];
  auto isPair = [](const json& e) {
    return e.is_array() && e.size() == 2 && e[0].is_number() && e[1].is_number() && std::isfinite(e[0].get<double>()) &&
           std::isfinite(e[1].get<double>());
  };
  // Every pair is checked before the first is stored; [1], [1, 2, 3] and ["1", 2] are all refused.
  if (!v.is_object() || !std::all_of(v.begin(), v.end(), isPair)) {
    error = std::string("\"") + key + "\" must map widget names to [x, y] number pairs";
    return false;
  }
  for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = {(*it)[0].get<float>(), (*it)[1].get<float>()};
  return true;
}

// {"Name": number | true/false | "text", ...}
bool ReadSets(const json& line, InputStep& step, std::string& error) {
  if (!line.contains("set")) return true;
  const json& v = line["set"];
  if (!v.is_object()) {
    error = "\"set\" must map widget names to values";
    return false;
  }
  for (auto it = v.begin(); it != v.end(); ++it) {
    // The JSON type decides which kind of value is stored. Whole numbers become doubles too, so 1
    // and 1.0 give the same value, while "1" stays a text.
    if (it->is_boolean()) {
      step.sets[it.key()] = it->get<bool>();
    } else if (it->is_number() && std::isfinite(it->get<double>())) {
      step.sets[it.key()] = it->get<double>();
    } else if (it->is_string()) {
      step.sets[it.key()] = it->get<std::string>();
    } else {
      error = "\"set\" value of \"" + it.key() + "\" must be a number, true/false or a text";
      return false;
    }
  }
  return true;
}

// Stops at the first problem and may leave `step` half filled; Parse drops the step in that case.
bool ParseStep(const json& line, InputStep& step, std::string& error) {
  if (!line.is_object()) {
    error = "each line must be a JSON object";
    return false;
  }
  // Unknown keys are refused, so a misspelt "buton" stops the script instead of being ignored. A
  // new key must be added here as well as read below.
  static const char* known[] = {"frames", "lx",      "ly",  "rx",    "ry",   "push",  "left", "right",
                                "axes",   "buttons", "set", "click", "hold", "stick", "drag"};
  for (auto it = line.begin(); it != line.end(); ++it)
    if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) ==
        std::end(known)) {
      error = "unknown key \"" + it.key() + "\"";
      return false;
    }
  // "frames" is the one required key. 2.5 and -1 are refused, 0 is allowed, and the upper limit
  // keeps the value within an int.
  if (!line.contains("frames") || !line["frames"].is_number_integer() || line["frames"].get<long>() < 0 ||
      line["frames"].get<long>() > 100000000) {
    error = "\"frames\" must be a whole number from 0 to 100000000";
    return false;
  }
  step.frames = line["frames"].get<int>();
  if (!ReadNumber(line, "lx", step.lx, error) || !ReadNumber(line, "ly", step.ly, error) ||
      !ReadNumber(line, "rx", step.rx, error) || !ReadNumber(line, "ry", step.ry, error) ||
      !ReadBool(line, "push", step.push, error) || !ReadBool(line, "left", step.left, error) ||
      !ReadBool(line, "right", step.right, error))
    return false;
  if (line.contains("axes")) {
    if (!line["axes"].is_object()) {
      error = "\"axes\" must be an object of axis names and numbers";
      return false;
    }
    for (auto it = line["axes"].begin(); it != line["axes"].end(); ++it) {
      if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = "axis \"" + it.key() + "\" must be a number";
        return false;
      }
      // Names are checked against the engine's own list, and the message prints that list so the
      // script's writer can correct the name.
      if (!IsOneOf(it.key(), engine::Input::kAxes)) {
        error = "unknown axis \"" + it.key() + "\" (axes are " + JoinNames(engine::Input::kAxes) + ")";
        return false;
      }
      step.axes[it.key()] = it->get<float>();
    }
  }
  if (line.contains("buttons")) {
    if (!line["buttons"].is_array()) {
      error = "\"buttons\" must be a list of button names";
      return false;
    }
    for (const json& b : line["buttons"]) {
      if (!b.is_string()) {
        error = "\"buttons\" must be a list of button names";
        return false;
      }
      if (!IsOneOf(b.get<std::string>(), engine::Input::kButtons)) {
        error =
            "unknown button \"" + b.get<std::string>() + "\" (buttons are " + JoinNames(engine::Input::kButtons) + ")";
        return false;
      }
      step.buttons.push_back(b.get<std::string>());
    }
  }
  return ReadNames(line, "click", step.clicks, error) && ReadNames(line, "hold", step.holds, error) &&
         ReadVectors(line, "stick", step.sticks, error) && ReadVectors(line, "drag", step.drags, error) &&
         ReadSets(line, step, error);
}

}  // namespace

// An empty text gives a valid script of 0 frames. The first bad line ends the parsing, and no part
// of the script is returned.
std::optional<ScriptedInput> ScriptedInput::Parse(const std::string& text, std::string& error) {
  ScriptedInput script;
  std::istringstream in(text);
  std::string raw;
  int lineNumber = 0;
  while (std::getline(in, raw)) {
    ++lineNumber;
    // Blank lines are skipped but still counted, so the numbers in messages match the file. The
    // unsigned char matters because isspace is undefined for negative values.
    if (std::all_of(raw.begin(), raw.end(), [](unsigned char c) { return std::isspace(c); })) continue;
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception.
    json line = json::parse(raw, nullptr, false);
    if (line.is_discarded()) {
      error = "line " + std::to_string(lineNumber) + ": not valid JSON";
      return std::nullopt;
    }
    InputStep step;
    step.line = lineNumber;
    std::string why;
    if (!ParseStep(line, step, why)) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return std::nullopt;
    }
    // The start is noted before the step's frames are added: steps of 30, 0 and 10 frames start at
    // 0, 30 and 30, with a total of 40.
    script.starts_.push_back(script.total_);
    script.total_ += step.frames;
    script.steps_.push_back(std::move(step));
  }
  return script;
}

std::optional<ScriptedInput> ScriptedInput::Load(const std::string& path, std::string& error) {
  auto text = engine::files::ReadAllText(path);
  if (!text) {
    error = "cannot read input file '" + path + "'";
    return std::nullopt;
  }
  auto script = Parse(*text, error);
  if (!script) error = "input file '" + path + "', " + error;
  return script;
}

// Relies on the starts never decreasing, which holds because no step has negative frames.
long ScriptedInput::StepIndex(long frame) const {
  if (frame < 0 || frame >= total_) return -1;
  // Steps of zero frames share their start with the next one; upper_bound takes the last.
  auto it = std::upper_bound(starts_.begin(), starts_.end(), frame);
  // With starts 0, 30, 30, frame 29 gives step 0 and frame 30 gives step 2. The step of zero
  // frames is never chosen, so its sets and clicks do not happen.
  return static_cast<long>(it - starts_.begin()) - 1;
}

const InputStep& ScriptedInput::StepForFrame(long frame) const {
  // Static, because the function returns a reference that must stay valid after the call.
  static const InputStep released;
  long index = StepIndex(frame);
  return index < 0 ? released : steps_[size_t(index)];
}

namespace {

std::string Describe(const engine::WidgetValue& v) {
  if (std::holds_alternative<bool>(v)) return std::get<bool>(v) ? "true" : "false";
  if (std::holds_alternative<double>(v)) return engine::FormatDouble7(std::get<double>(v));
  // Written as JSON, the text is quoted and its line breaks are escaped, so the message stays on
  // one line.
  return json(std::get<std::string>(v)).dump();
}

// Finds the widget a finger would reach by this name: a shown one that takes the action.
class WidgetFinder {
 public:
  WidgetFinder(engine::Scene& scene, const InputStep& step, std::string& error)
      : scene_(scene), step_(step), error_(error) {}

  // Several objects may share a name, so all of them are searched and the first visible widget
  // that takes the action wins. A hidden match is remembered only to tell "is hidden" apart from
  // "cannot do this" in the message.
  engine::Widget* Find(const std::string& name, engine::ScriptAction action, const char* what) {
    std::vector<engine::GameObject*> objects = scene_.FindAll(name);
    if (objects.empty()) return Fail("no widget named \"" + name + "\" in scene \"" + scene_.name() + "\"");
    engine::Widget* hidden = nullptr;
    for (engine::GameObject* o : objects)
      for (engine::Widget* w : o->GetComponents<engine::Widget>())
        if (w->Takes(action)) {
          if (w->visible()) return w;
          hidden = w;
        }
    if (hidden) return Fail("\"" + name + "\" is hidden and cannot " + what);
    return Fail("\"" + name + "\" is not a widget that can " + what);
  }
  // The same for the on-screen controls a script holds, pushes or drags.
  engine::FingerControl* FindControl(const std::string& name, engine::ScriptAction action, const char* what) {
    engine::Widget* w = Find(name, action, what);
    auto* control = dynamic_cast<engine::FingerControl*>(w);
    // Fails only if Find did return a widget; otherwise Find's more exact message would be
    // overwritten.
    if (w && !control) Fail("\"" + name + "\" is not a widget that can " + what);
    return control;
  }
  // Returns a null widget so that Find can report and return in one statement.
  engine::Widget* Fail(const std::string& why) {
    error_ = "line " + std::to_string(step_.line) + ": " + why;
    return nullptr;
  }

 private:
  engine::Scene& scene_;
  const InputStep& step_;
  std::string& error_;
};

}  // namespace

// The order matters: old input is released, the fixed controls are set, then come sets, clicks,
// holds, sticks and drags. A failure returns at once and does not undo what was already applied in
// this frame.
bool ScriptedInput::Apply(engine::Engine& engine, long frame, std::string& error) {
  error.clear();
  long index = StepIndex(frame);
  const InputStep& step = StepForFrame(frame);
  // The index is tested first because it is -1 outside the script. A caller that skips a step's
  // first frame also skips its sets and clicks.
  const bool firstFrame = index >= 0 && starts_[size_t(index)] == frame;
  engine::Input& input = engine.input();
  // Each frame starts from nothing, so an axis or button the current step does not name is
  // released without extra bookkeeping.
  input.ClearSource("script");
  for (const auto& [name, value] : step.axes) input.SetAxis("script", name, value);
  for (const auto& name : step.buttons) input.SetButton("script", name, true);

  // What the script held, pushed or dragged last frame lets go first.
  for (const auto& ref : driven_)
    if (auto* control = dynamic_cast<engine::FingerControl*>(ref.Get())) control->LetGo();
  // The loops below add the controls driven in this frame again. A control held over several
  // frames is therefore let go and pressed anew in each call.
  driven_.clear();

  engine::Scene* scene = engine.activeScene();
  // With no scene only the axes and buttons take effect, and the step's widget names go unchecked.
  if (!scene) return true;
  // These two helpers skip a control the scene does not have, unlike the named widgets below,
  // since every step carries these values even where a scene has no such controls.
  auto stick = [&](const char* name, float x, float y) {
    if (engine::GameObject* o = scene->Find(name))
      if (auto* j = o->GetComponent<engine::VirtualJoystick>()) j->Set({x, y});
  };
  auto hold = [&](const char* name, bool pressed) {
    if (engine::GameObject* o = scene->Find(name))
      if (auto* b = o->GetComponent<engine::HoldButton>()) b->pressed = pressed;
  };
  // Written on every frame, zeros included, so a push from the previous step does not remain.
  stick("LeftStick", step.lx, step.ly);
  stick("RightStick", step.rx, step.ry);
  hold("PushButton", step.push);
  hold("LeftButton", step.left);
  hold("RightButton", step.right);

  using engine::ScriptAction;
  WidgetFinder finder(*scene, step, error);
  if (firstFrame) {
    // The map is sorted, so sets run in the order of their names and not as written: "NameField"
    // comes before "SpeedSlider".
    for (const auto& [name, value] : step.sets) {
      engine::Widget* w = finder.Find(name, ScriptAction::Set, "be set");
      if (!w) return false;
      // The widget itself decides whether the value fits; on refusal the message names the value
      // and the kind it takes.
      if (!w->SetFromScript(value)) {
        finder.Fail("\"" + name + "\" cannot be set to " + Describe(value) + ": it takes " + w->ValueKind());
        return false;
      }
    }
    for (const std::string& name : step.clicks) {
      // Each name is looked up only after the click before it has run, so one click may bring up
      // the widget the next one names.
      engine::Widget* w = finder.Find(name, ScriptAction::Click, "be clicked");
      if (!w) return false;
      w->ClickFromScript();
      // A control a finger holds (a hold button) is down for this frame, up in the next.
      if (dynamic_cast<engine::FingerControl*>(w)) driven_.push_back(w);
    }
  }
  // From here on the work is repeated on every frame of the step, because everything driven was
  // let go at the top.
  for (const std::string& name : step.holds) {
    engine::FingerControl* c = finder.FindControl(name, ScriptAction::Hold, "be held");
    if (!c) return false;
    c->FingerAt({0, 0});  // a finger resting on it
    driven_.push_back(c);
  }
  for (const auto& [name, v] : step.sticks) {
    engine::FingerControl* c = finder.FindControl(name, ScriptAction::Push, "be pushed");
    if (!c) return false;
    c->FingerAt(v);
    driven_.push_back(c);
  }
  for (const auto& [name, d] : step.drags) {
    engine::FingerControl* c = finder.FindControl(name, ScriptAction::Drag, "be dragged");
    if (!c) return false;
    // The delta is handed over on each frame, so [4, -2] over 10 frames adds up to 40 and -20.
    c->FingerDragged(d);
    driven_.push_back(c);
  }
  return true;
}
