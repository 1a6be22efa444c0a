/*
 * Turns SDL's controller and keyboard state into named axis and button values on an Input.
 * OpenControllers and SDL's device events both lead to HandleEvent, which keeps the list of open
 * handles that Update polls. Update sums the controllers under one source and reads the keyboard
 * as another, so events here serve plugging and unplugging and not the readings. Axes end up
 * within -1..1, with up and right positive.
 */
#include "engine/render/DeviceInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Sticks rest a little off centre; readings inside this radius are zero and the rest is
// stretched back to 0..1.
constexpr float kStickDeadZone = 0.12f;

// SDL reports -32768..32767, so full left divides to just past -1 and the clamp brings it back;
// 32767 gives exactly 1.
float AxisValue(SDL_GameController* c, SDL_GameControllerAxis axis) {
  return std::clamp(SDL_GameControllerGetAxis(c, axis) / 32767.0f, -1.0f, 1.0f);
}

// Works on the stick's length rather than on x and y apart, so its direction is kept. With the
// 0.12 dead zone a length of 0.56 becomes (0.56 - 0.12) / 0.88 = 0.5, and corners beyond 1 are cut
// to 1. The early return also covers a length of zero, which the scale divides by. Results are
// added, so several controllers can share x and y.
void Stick(SDL_GameController* c, SDL_GameControllerAxis ax, SDL_GameControllerAxis ay, float& x, float& y) {
  float sx = AxisValue(c, ax), sy = -AxisValue(c, ay);  // SDL's y grows downwards
  float length = std::sqrt(sx * sx + sy * sy);
  if (length <= kStickDeadZone) return;
  float scale = std::min(1.0f, (length - kStickDeadZone) / (1 - kStickDeadZone)) / length;
  x += sx * scale;
  y += sy * scale;
}

float KeyAxis(const Uint8* keys, SDL_Scancode negative, SDL_Scancode positive, bool light) {
  return DeviceInput::KeyStick(keys[negative] != 0, keys[positive] != 0, light);
}

}  // namespace

DeviceInput::~DeviceInput() {
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

void DeviceInput::OpenControllers() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) {
      // A made-up event sends controllers present at the start through the same path as later
      // ones. For the added event `which` is a device index, while the removed event carries an
      // instance id, which is what Close compares.
      SDL_Event e{};
      e.cdevice.type = SDL_CONTROLLERDEVICEADDED;
      e.cdevice.which = i;
      HandleEvent(e);
    }
}

void DeviceInput::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which);
    if (!c) {
      Log::Warning(std::string("Cannot open game controller: ") + SDL_GetError());
      return;
    }
    // SDL hands back the same pointer for a controller that is already open, as when it is found
    // at the start and also announced by a queued event. Listing it twice would double its
    // readings in Update.
    if (std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end()) {
      controllers_.push_back(c);
      const char* name = SDL_GameControllerName(c);
      Log::Info(std::string("Game controller connected: ") + (name ? name : "unnamed"));
    }
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    Close(event.cdevice.which);
  }
}

void DeviceInput::Close(int instanceId) {
  for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == instanceId) {
      SDL_GameControllerClose(*it);
      controllers_.erase(it);
      Log::Info("Game controller disconnected");
      // The erase has invalidated the iterator, so the loop must end here.
      return;
    }
}

void DeviceInput::Update(Input& input, bool typing) {
  // Gamepad: every connected controller adds to the same readings.
  float lx = 0, ly = 0, rx = 0, ry = 0, lt = 0, rt = 0;
  bool push = false, marker = false, respawn = false, pause = false, frameBack = false, frameForward = false,
       skateOn = false;
  for (SDL_GameController* c : controllers_) {
    Stick(c, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, lx, ly);
    Stick(c, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, rx, ry);
    lt += std::max(0.0f, AxisValue(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    rt += std::max(0.0f, AxisValue(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    push |= SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A) != 0;
    marker |= SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_X) != 0;
    respawn |= SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_Y) ||
               SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_BACK);
    pause |= SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_START) != 0;
    skateOn |= SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B) != 0;
    frameBack |= SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT) ||
                 SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    frameForward |= SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ||
                    SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  }
  const char* pad = "gamepad";
  input.SetAxis(pad, "L_Hor", std::clamp(lx, -1.0f, 1.0f));
  input.SetAxis(pad, "L_Ver", std::clamp(ly, -1.0f, 1.0f));
  input.SetAxis(pad, "R_Hor", std::clamp(rx, -1.0f, 1.0f));
  input.SetAxis(pad, "R_Ver", std::clamp(ry, -1.0f, 1.0f));
  input.SetAxis(pad, "LTrigger", std::min(lt, 1.0f));
  input.SetAxis(pad, "RTrigger", std::min(rt, 1.0f));
  input.SetButton(pad, "Push", push);
  input.SetButton(pad, "Marker", marker);
  input.SetButton(pad, "Respawn", respawn);
  input.SetButton(pad, "Pause", pause);
  input.SetButton(pad, "FrameBack", frameBack);
  input.SetButton(pad, "FrameForward", frameForward);
  input.SetButton(pad, "SkateOn", skateOn);

  const char* kb = "keyboard";
  // The gamepad was written above, so it goes on working while a text field has the keyboard.
  if (typing) {
    input.ClearSource(kb);
    return;
  }
  // SDL owns this array. It is indexed by scancode, the key's physical place, so W, A, S and D
  // keep their positions on other layouts.
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  const bool light = keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT];
  input.SetAxis(kb, "L_Hor", KeyAxis(keys, SDL_SCANCODE_A, SDL_SCANCODE_D, light));
  input.SetAxis(kb, "L_Ver", KeyAxis(keys, SDL_SCANCODE_S, SDL_SCANCODE_W, light));
  input.SetAxis(kb, "R_Hor", KeyAxis(keys, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, light));
  input.SetAxis(kb, "R_Ver", KeyAxis(keys, SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, light));
  input.SetButton(kb, "TurnLeft", keys[SDL_SCANCODE_Q] != 0);
  input.SetButton(kb, "TurnRight", keys[SDL_SCANCODE_E] != 0);
  input.SetButton(kb, "Push", keys[SDL_SCANCODE_SPACE] != 0);
  input.SetButton(kb, "Marker", keys[SDL_SCANCODE_M] != 0);
  input.SetButton(kb, "Respawn", keys[SDL_SCANCODE_R] != 0);
  input.SetButton(kb, "Pause", keys[SDL_SCANCODE_ESCAPE] != 0);
  input.SetButton(kb, "FrameBack", keys[SDL_SCANCODE_COMMA] || keys[SDL_SCANCODE_LEFTBRACKET]);
  input.SetButton(kb, "FrameForward", keys[SDL_SCANCODE_PERIOD] || keys[SDL_SCANCODE_RIGHTBRACKET]);
  input.SetButton(kb, "SkateOn", keys[SDL_SCANCODE_RETURN] || keys[SDL_SCANCODE_KP_ENTER]);
}

}  // namespace engine
