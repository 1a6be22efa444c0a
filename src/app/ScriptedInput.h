#pragma once
// Scripted input for headless runs: JSON Lines, each line holding its inputs for `frames`
// frames. Anything a line does not name is 0 or released; after the last line everything is
// released.
//   {"frames": 30, "ry": -1, "lx": -0.5, "push": true, "left": false, "right": false,
//    "axes": {"RTrigger": 1}, "buttons": ["Respawn"]}
// lx ly rx ry drive the two on-screen sticks, push left right the on-screen buttons, axes and
// buttons the configured inputs.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

struct InputStep {
  int frames = 1;
  float lx = 0, ly = 0, rx = 0, ry = 0;
  bool push = false, left = false, right = false;
  std::map<std::string, float> axes;
  std::vector<std::string> buttons;
};

class ScriptedInput {
 public:
  // Parses a whole script; on failure returns nothing and sets `error` to a line naming the
  // problem and its line number.
  static std::optional<ScriptedInput> Parse(const std::string& text, std::string& error);
  static std::optional<ScriptedInput> Load(const std::string& path, std::string& error);

  // The step that covers frame `frame` (0-based), or the all-released step after the script.
  const InputStep& StepForFrame(long frame) const;
  // Puts the step of this frame on the active scene's on-screen controls and configured inputs.
  void Apply(engine::Engine& engine, long frame) const;
  long totalFrames() const { return total_; }

 private:
  std::vector<InputStep> steps_;
  std::vector<long> starts_;
  long total_ = 0;
};
