#include "app/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"

using nlohmann::json;

namespace {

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

bool ParseStep(const json& line, InputStep& step, std::string& error) {
  if (!line.is_object()) {
    error = "each line must be a JSON object";
    return false;
  }
  static const char* known[] = {"frames", "lx", "ly", "rx", "ry", "push", "left", "right", "axes", "buttons"};
  for (auto it = line.begin(); it != line.end(); ++it)
    if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) ==
        std::end(known)) {
      error = "unknown key \"" + it.key() + "\"";
      return false;
    }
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
      step.buttons.push_back(b.get<std::string>());
    }
  }
  return true;
}

}  // namespace

std::optional<ScriptedInput> ScriptedInput::Parse(const std::string& text, std::string& error) {
  ScriptedInput script;
  std::istringstream in(text);
  std::string raw;
  int lineNumber = 0;
  while (std::getline(in, raw)) {
    ++lineNumber;
    if (std::all_of(raw.begin(), raw.end(), [](unsigned char c) { return std::isspace(c); })) continue;
    json line = json::parse(raw, nullptr, false);
    if (line.is_discarded()) {
      error = "line " + std::to_string(lineNumber) + ": not valid JSON";
      return std::nullopt;
    }
    InputStep step;
    std::string why;
    if (!ParseStep(line, step, why)) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return std::nullopt;
    }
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

const InputStep& ScriptedInput::StepForFrame(long frame) const {
  static const InputStep released;
  if (frame < 0 || frame >= total_) return released;
  auto it = std::upper_bound(starts_.begin(), starts_.end(), frame);
  size_t index = static_cast<size_t>(it - starts_.begin()) - 1;
  // Steps of zero frames share their start with the next one; take the last step starting here.
  return steps_[index];
}

void ScriptedInput::Apply(engine::Engine& engine, long frame) const {
  const InputStep& step = StepForFrame(frame);
  engine::Input& input = engine.input();
  input.ClearSource("script");
  for (const auto& [name, value] : step.axes) input.SetAxis("script", name, value);
  for (const auto& name : step.buttons) input.SetButton("script", name, true);

  engine::Scene* scene = engine.activeScene();
  if (!scene) return;
  auto stick = [&](const char* name, float x, float y) {
    if (engine::GameObject* o = scene->Find(name))
      if (auto* j = o->GetComponent<engine::VirtualJoystick>()) j->Set({x, y});
  };
  auto hold = [&](const char* name, bool pressed) {
    if (engine::GameObject* o = scene->Find(name))
      if (auto* b = o->GetComponent<engine::HoldButton>()) b->pressed = pressed;
  };
  stick("LeftStick", step.lx, step.ly);
  stick("RightStick", step.rx, step.ry);
  hold("PushButton", step.push);
  hold("LeftButton", step.left);
  hold("RightButton", step.right);
}
