#pragma once
// The windowed front-end: an SDL2 window with an OpenGL 3.3 core context, the scene renderer,
// Dear ImGui widgets and touch controls, keyboard, mouse, touch and game controllers.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Engine;
class Platform;

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  int frames = -1;                 // stop after this many frames (-1: until closed)
  std::string screenshotPath;      // write the last frame here when set: PNG or JPEG by its ending
  bool sound = true;
  bool vsync = true;               // wait for the display between frames (ignored with `frames`)
  float fixedFrameTime = 0;        // seconds per frame instead of the measured time (scripted runs)
  // Called before every frame with its index, after the devices were read (scripted input).
  std::function<void(long frame)> beforeFrame;
};

// True when the path ends in .png, .jpg or .jpeg (any case): the screenshot formats.
bool IsScreenshotPath(const std::string& path);
// True when a display can be opened (DISPLAY/WAYLAND_DISPLAY set and SDL video init works).
bool DisplayAvailable();
// Runs the game in a window until closed (or `frames` frames): reads devices into
// engine.input() and the scene's on-screen controls, calls engine.RunFrame(dt, render), draws
// the active scene and its widgets. Returns the process exit code (0 ok, 1 window/GL failure
// with a clear message).
int RunWindowed(Engine& engine, const WindowOptions& options);
// The SDL preference path for the data folder (~/.local/share/Plankrunner on Linux).
std::string SdlPrefPath();
// Platform services of the windowed game: links open in the system's browser.
std::unique_ptr<Platform> CreateSdlPlatform();

}  // namespace engine
