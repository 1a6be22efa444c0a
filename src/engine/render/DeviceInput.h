#pragma once
// Reads the keyboard and SDL game controllers into the engine's configured axes and buttons,
// as the sources "keyboard" and "gamepad". Both sticks are read every frame, so they work at
// the same time on either device.
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class Input;

class DeviceInput {
 public:
  DeviceInput() = default;
  ~DeviceInput();
  DeviceInput(const DeviceInput&) = delete;
  DeviceInput& operator=(const DeviceInput&) = delete;

  // Opens every controller already plugged in.
  void OpenControllers();
  // Controllers coming and going.
  void HandleEvent(const SDL_Event& event);
  // Writes this frame's readings. While `typing` (a text field has the keyboard) the keyboard
  // source is cleared so letters do not steer the skater.
  void Update(Input& input, bool typing);
  int controllerCount() const { return static_cast<int>(controllers_.size()); }

  // A stick's axis from its two keys. Keys push a stick all the way; with Shift held they push
  // it part-way (`kLightKeyPress`), far enough for the gestures a half-held stick plays
  // (manuals) and short of an ollie's pull.
  static constexpr float kLightKeyPress = 0.5f;
  static float KeyStick(bool negative, bool positive, bool light) {
    const float full = (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
    return light ? full * kLightKeyPress : full;
  }

 private:
  void Close(int instanceId);
  std::vector<_SDL_GameController*> controllers_;
};

}  // namespace engine
