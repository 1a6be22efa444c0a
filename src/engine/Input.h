#pragma once
// Configured axes and buttons by name ("L_Hor", "L_Ver", "R_Hor", "R_Ver", "RTrigger",
// "LTrigger", "Push", "Marker", "Respawn"). Front-ends (keyboard, gamepad, scripted input)
// write the raw readings each frame; game code reads them. Nothing driving a name reads 0.
#include <map>
#include <string>

namespace engine {

class Input {
 public:
  float GetAxis(const std::string& name) const;
  bool GetButton(const std::string& name) const;

  // Readings from one source ("keyboard", "gamepad", "script"); the axis value is the clamped
  // sum of the sources, a button is held when any source holds it.
  void SetAxis(const std::string& source, const std::string& name, float value);
  void SetButton(const std::string& source, const std::string& name, bool held);
  void ClearSource(const std::string& source);

  static constexpr const char* kAxes[] = {"L_Hor", "L_Ver", "R_Hor", "R_Ver", "RTrigger", "LTrigger"};
  static constexpr const char* kButtons[] = {"Push", "Marker", "Respawn", "FrameBack", "FrameForward", "SkateOn"};

 private:
  std::map<std::string, std::map<std::string, float>> axes_;    // source -> name -> value
  std::map<std::string, std::map<std::string, bool>> buttons_;  // source -> name -> held
};

}  // namespace engine
