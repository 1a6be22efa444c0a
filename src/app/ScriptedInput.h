#pragma once
// Scripted input for headless runs and demos: JSON Lines, each line holding its inputs for
// `frames` frames. Anything a line does not name is 0 or released; after the last line
// everything is released.
//   {"frames": 30, "ry": -1, "lx": -0.5, "push": true, "left": false, "right": false,
//    "axes": {"RTrigger": 1}, "buttons": ["Respawn"]}
// lx ly rx ry drive the two on-screen sticks, push left right the on-screen buttons, axes and
// buttons the configured inputs.
//
// Widgets are reached by their object's name, as a player's finger reaches them:
//   "set":   {"SpeedSlider": 0.5, "NameField": "Kim", "PostProcessing": true}   first frame
//   "click": "Pause" or ["Pause", "ReplayEditor"]   pressed and released, first frame, in order
//   "hold":  "FreeCamUp" or a list                   hold buttons held on every frame of the line
//   "stick": {"FreeCamStick": [0, 1]}                on-screen sticks, every frame of the line
//   "drag":  {"FreeCamDrag": [4, -2]}                drag delta in reference pixels, every frame
// In a frame the sets come first, then the clicks. A name that is not in the scene, a widget
// of the wrong kind, a value it does not take or a hidden one stops the run with an error
// naming it.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

namespace engine {
class Engine;
}  // namespace engine

struct InputStep {
  int frames = 1;
  int line = 0;  // line number in the script, for messages
  float lx = 0, ly = 0, rx = 0, ry = 0;
  bool push = false, left = false, right = false;
  std::map<std::string, float> axes;
  std::vector<std::string> buttons;
  std::map<std::string, engine::WidgetValue> sets;
  std::vector<std::string> clicks;
  std::vector<std::string> holds;
  std::map<std::string, engine::Vec2> sticks;
  std::map<std::string, engine::Vec2> drags;
};

class ScriptedInput {
 public:
  // Parses a whole script; on failure returns nothing and sets `error` to a line naming the
  // problem and its line number.
  static std::optional<ScriptedInput> Parse(const std::string& text, std::string& error);
  static std::optional<ScriptedInput> Load(const std::string& path, std::string& error);

  // The step that covers frame `frame` (0-based), or the all-released step after the script.
  const InputStep& StepForFrame(long frame) const;
  // Puts the step of this frame on the active scene's on-screen controls, widgets and
  // configured inputs. False, with `error` naming the line and the widget, when a named widget
  // cannot be reached.
  bool Apply(engine::Engine& engine, long frame, std::string& error);
  long totalFrames() const { return total_; }

 private:
  long StepIndex(long frame) const;  // -1 outside the script
  std::vector<InputStep> steps_;
  std::vector<long> starts_;
  long total_ = 0;
  // Controls this script drove in the last frame; released before the next one.
  std::vector<engine::Ref<engine::Widget>> driven_;
};
