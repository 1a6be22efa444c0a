#pragma once
// The windowed front-end: an SDL2 window with an OpenGL 3.3 core context (WebGL 2 in the
// browser), the scene renderer, Dear ImGui widgets and touch controls, keyboard, mouse, touch
// and game controllers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Engine;
class Platform;
class Scene;
class Texture;

// Draws a scene as its active camera sees it into the texture, at the texture's size, on the
// GPU; false when the window cannot (a drawable smaller than the picture).
using Photographer = std::function<bool(Scene& scene, Texture& into)>;

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  int frames = -1;             // stop after this many frames (-1: until closed)
  std::string screenshotPath;  // write the last frame here when set: PNG or JPEG by its ending
  bool sound = true;
  bool vsync = true;         // wait for the display between frames (ignored with `frames`)
  float fixedFrameTime = 0;  // seconds per frame instead of the measured time (scripted runs)
  // Called before every frame with its index, after the devices were read (scripted input).
  std::function<void(long frame)> beforeFrame;
  // Called after every frame with its index, once it was drawn.
  std::function<void(long frame)> afterFrame;
  // When set, every drawn frame is read back and handed over as RGBA pixels, bottom row first
  // (film export).
  std::function<void(long frame, const uint8_t* rgba, int width, int height)> onPicture;
  // Called once when the window is open, before the first frame (park previews).
  std::function<void(const Photographer& photograph)> onOpen;
  // Draw only the widgets marked for films (film export).
  bool filmWidgetsOnly = false;
  // Time every picture's steps for Window::pictureTiming(). The drawing is waited for
  // (glFinish) before the read-back, so the read-back's time is the copy alone.
  bool timePictures = false;
};

// Seconds spent over the pictures of a run with WindowOptions::timePictures.
struct PictureTiming {
  long pictures = 0;
  double logic = 0;     // the engine's frame without drawing
  double drawing = 0;   // the scene and widgets, until the GPU is done
  double readBack = 0;  // copying the picture out of the GPU
};

// True when the path ends in .png, .jpg or .jpeg (any case): the screenshot formats.
bool IsScreenshotPath(const std::string& path);
// One window and everything drawn in it, advanced a frame at a time so that either a loop
// (desktop) or the browser's animation frames (web) can drive it.
class Window {
 public:
  Window(Engine& engine, WindowOptions options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window, the GL context, the widget renderer and the scene renderer; false (with
  // the reason logged and status() 1) when any of them fails.
  bool Open();
  // Reads the devices, runs one engine frame, draws and presents it. False once the run is
  // over (closed, `frames` reached or the game quit); then status() is the exit code.
  bool Frame();
  int status() const;
  PictureTiming pictureTiming() const;

 private:
  struct Session;
  std::unique_ptr<Session> session_;
};

// True when a display can be opened (DISPLAY/WAYLAND_DISPLAY set and SDL video init works;
// always in the browser).
bool DisplayAvailable();
// Runs the game in a window until closed (or `frames` frames): reads devices into
// engine.input() and the scene's on-screen controls, calls engine.RunFrame(dt, render), draws
// the active scene and its widgets. Returns the process exit code (0 ok, 1 window/GL failure
// with a clear message).
int RunWindowed(Engine& engine, const WindowOptions& options);
#ifdef __EMSCRIPTEN__
// Starts the game in the page's canvas and returns at once: the browser runs a frame on every
// animation frame, never blocking. `owner` keeps the engine and whatever the callbacks use
// alive for as long as the frames run. Returns 1 when the window cannot open.
int RunInBrowser(Engine& engine, const WindowOptions& options, std::shared_ptr<void> owner);
#endif
// The SDL preference path for the data folder (~/.local/share/Plankrunner on Linux).
std::string SdlPrefPath();
// Platform services of the windowed game: links open in the system's browser.
std::unique_ptr<Platform> CreateSdlPlatform();

}  // namespace engine
