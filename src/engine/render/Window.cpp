/*
 * Opens an SDL window with an OpenGL context and runs the engine in it frame by frame.
 * Session::Open brings up SDL, GL, ImGui and the renderers in order of dependence, and on failure
 * stores an exit status and leaves the cleanup to the destructor. Session::Frame turns events into
 * input, runs the game logic with drawing as a callback inside it, reads the picture back if
 * asked, then presents. RunWindowed loops over Frame until it returns false; in the browser the
 * page's animation frames call it instead.
 */
#include "engine/render/Window.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/graphics/RenderScale.h"
#include "engine/graphics/Texture.h"
#include "engine/render/DeviceInput.h"
#include "engine/render/Gl.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/SdlPlatform.h"
#include "engine/ui/TouchControls.h"
#include "engine/render/WidgetPainter.h"
#include "engine/render/WidgetRenderer.h"

namespace engine {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kAtlasFontSize = 44;  // big enough that scaled-up widget text stays sharp

// Frame timing over a run, for the log line at the end.
struct FrameTiming {
  int frames = 0;
  // Seconds, summed over the counted frames; Report divides them by the count.
  double logic = 0, draw = 0, present = 0, wall = 0;
  long drawCalls = 0;
  double renderScale = 0;  // summed over the frames
  void Report() const {
    if (frames <= 0) return;
    // Mean milliseconds: 0.9 seconds over 60 frames gives 15.
    auto ms = [&](double s) { return FormatFloat(float(s / frames * 1000.0)); };
    Log::Info("Frame timing over " + std::to_string(frames) + " frames: " + FormatFloat(float(frames / wall)) +
              " fps, game logic " + ms(logic) + " ms, rendering " + ms(draw + present) + " ms (draw " + ms(draw) +
              " ms, present " + ms(present) + " ms), " + std::to_string(drawCalls / frames) + " draw calls, scene at " +
              std::to_string(int(std::lround(renderScale / frames * 100))) + " % of the window");
  }
};

// The returned 1 serves as the process's exit status.
int Fail(const std::string& message) {
  Log::Error(message);
  return 1;
}

// Only the path is lowered, so `ending` must be given in lower case: "SHOT.PNG" matches ".png".
bool EndsWith(const std::string& path, const char* ending) {
  std::string lower = path;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  size_t n = std::strlen(ending);
  return lower.size() >= n && lower.compare(lower.size() - n, n, ending) == 0;
}

bool IsJpegPath(const std::string& path) { return EndsWith(path, ".jpg") || EndsWith(path, ".jpeg"); }

// The frame just drawn, bottom row first as OpenGL reads it.
void ReadFrame(int width, int height, std::vector<uint8_t>& pixels) {
  // Widened before multiplying, so the byte count is not worked out in int.
  pixels.resize(size_t(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The back buffer's contents are undefined after a swap, so callers must read before
  // SDL_GL_SwapWindow.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

// The path's ending picks the format. An ending that is neither JPEG nor PNG returns false with
// nothing written.
bool WriteScreenshot(const std::string& path, int width, int height) {
  std::vector<uint8_t> pixels, rows(size_t(width) * height * 4);
  ReadFrame(width, height, pixels);
  // OpenGL reads bottom row first; PNG wants the top row first. The window has no alpha.
  for (int y = 0; y < height; ++y)
    std::copy_n(&pixels[size_t(height - 1 - y) * width * 4], size_t(width) * 4, &rows[size_t(y) * width * 4]);
  for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  if (IsJpegPath(path)) return stbi_write_jpg(path.c_str(), width, height, 4, rows.data(), 92) != 0;
  if (!IsScreenshotPath(path)) return false;
  return stbi_write_png(path.c_str(), width, height, 4, rows.data(), width * 4) != 0;
}

// `baseSize` receives the size the returned font was built at. WidgetPainter divides by it, so the
// two must agree: 22-pixel text from the 44-pixel atlas is drawn at a font scale of 0.5.
ImFont* LoadFont(float& baseSize) {
  ImGuiIO& io = ImGui::GetIO();
  if (std::filesystem::exists(kFontPath))
    if (ImFont* font = io.Fonts->AddFontFromFileTTF(kFontPath, kAtlasFontSize)) {
      baseSize = kAtlasFontSize;
      return font;
    }
  Log::Info(std::string("Font ") + kFontPath + " not found (package fonts-dejavu-core); using ImGui's built-in font");
  // ImGui's built-in font is a bitmap made for 13 pixels, so enlarged widget text looks coarser
  // with it.
  baseSize = 13;
  return io.Fonts->AddFontDefault();
}

void StyleWidgets() {
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.FrameRounding = 6;
  style.GrabRounding = 6;
  style.PopupRounding = 6;
  style.FrameBorderSize = 1;
  style.Colors[ImGuiCol_Button] = {0.12f, 0.14f, 0.18f, 0.82f};
  style.Colors[ImGuiCol_ButtonHovered] = {0.22f, 0.36f, 0.58f, 0.9f};
  style.Colors[ImGuiCol_ButtonActive] = {0.26f, 0.46f, 0.78f, 1};
  style.Colors[ImGuiCol_FrameBg] = {0.1f, 0.12f, 0.16f, 0.8f};
}

}  // namespace

bool IsScreenshotPath(const std::string& path) { return EndsWith(path, ".png") || IsJpegPath(path); }

// The environment is looked at first, so a machine without a display server never starts SDL
// video. SDL counts subsystem starts, so the quit here undoes only this function's own start.
bool DisplayAvailable() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#else
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  bool ok = SDL_GetNumVideoDisplays() > 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
#endif
}

// SDL returns the folder with a trailing separator, which is cut off here; the size check keeps a
// bare "/" whole. If SDL finds no folder, the current directory stands in. The string belongs to
// SDL's allocator and must go back through SDL_free.
std::string SdlPrefPath() {
  char* path = SDL_GetPrefPath("", "Plankrunner");
  if (!path) return ".";
  std::string result = path;
  SDL_free(path);
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

std::unique_ptr<Platform> CreateSdlPlatform() { return std::make_unique<SdlPlatform>(); }

// Everything SDL and OpenGL, torn down in reverse order, and what lasts from frame to frame.
struct Window::Session {
  // Borrowed: the engine has to outlive the session, whose destructor still reaches its platform
  // and input.
  Engine& engine;
  WindowOptions options;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // How far Open got, for the things that have no pointer to test.
  bool sdl = false, imguiSdl = false;
  WidgetRenderer widgets;
  std::unique_ptr<SceneRenderer> renderer;
  std::unique_ptr<WidgetPainter> painter;
  std::function<void(int)> previousQualityHandler;
  DeviceInput devices;
  TouchControls touch;
  // SDL's finger ids mapped to small numbers for TouchControls; an entry lives from finger down to
  // finger up.
  std::map<SDL_FingerID, int> fingerIds;
  int nextFinger = 1;
  FrameTiming timing;
  PictureTiming pictureTiming;
  AutoRenderScale autoScale;
  float frameSeconds = 0;        // the last frame, present to present
  std::vector<uint8_t> picture;  // read-back buffer for onPicture
  double frequency = 1;
  Uint64 last = 0, previousPresent = 0;
  int frame = 0, status = 0;
  bool running = false;
  bool typing = false;  // a widget takes text input

  Session(Engine& e, WindowOptions o) : engine(e), options(std::move(o)) {}
  // Must cope with an Open that stopped at any step, so each part is tested before it is undone.
  // GL objects go while the GL context is still current, and the window goes after its context.
  ~Session() {
    timing.Report();
    // Open installs the quality handler right after setting `renderer`, with no failure between,
    // so a renderer here means previousQualityHandler holds what must be restored. Left in place,
    // the handler would call into a destroyed session.
    if (renderer) {
      engine.platform().onQualityChanged = previousQualityHandler;
      engine.input().ClearSource("keyboard");
      engine.input().ClearSource("gamepad");
      renderer->Shutdown();
    }
    // The painter holds a reference to the renderer, so it goes first.
    painter.reset();
    renderer.reset();
    // Called explicitly because the member's own destructor runs after this body, when both the
    // ImGui and the GL context are gone.
    widgets.Shutdown();
    if (imguiSdl) ImGui_ImplSDL2_Shutdown();
    if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (sdl) SDL_Quit();  // also ends SDL's D-Bus connection
  }
  bool Open();
  bool Frame();
  bool Photograph(Scene& scene, Texture& into);
  float ChooseRenderScale(float pixelRatio);
  // The screen's own pixels per layout pixel, which a browser's canvas may have fewer of.
  float devicePixelRatio = 1;
  void HandleEvent(const SDL_Event& e, Vec2 screen, bool popupOpen);
};

Window::Window(Engine& engine, WindowOptions options)
    : session_(std::make_unique<Session>(engine, std::move(options))) {}
// Defined here, where Session is complete, as unique_ptr needs the full type to delete it.
Window::~Window() = default;
bool Window::Open() { return session_->Open(); }
bool Window::Frame() { return session_->Frame(); }
int Window::status() const { return session_->status; }
PictureTiming Window::pictureTiming() const { return session_->pictureTiming; }

bool Window::Session::Open() {
  // Logs the message and records the exit status; whatever is already open stays for the
  // destructor.
  auto fail = [&](const std::string& message) {
    status = Fail(message);
    return false;
  };
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("Cannot start SDL video: ") + SDL_GetError());
  sdl = true;
  // Not fatal: the game still runs with keyboard, mouse and touch.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warning(std::string("Game controllers are not available: ") + SDL_GetError());

#ifdef __EMSCRIPTEN__
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  // The GL attributes only affect windows and contexts created later, so they all have to be set
  // before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
#ifdef __EMSCRIPTEN__
  // The page keeps the canvas at no more than two pixels per CSS pixel and names the screen's.
  devicePixelRatio = float(EM_ASM_DOUBLE({ return window.plankrunnerScreenPixelRatio || window.devicePixelRatio || 1; }));
  // On a dense screen the scene is drawn smaller than the canvas and scaled up into it, never
  // straight into it, so the canvas needs no depth buffer (which the browser would otherwise
  // clear for nothing every frame).
  const bool windowDepth = DefaultRenderScale(float(emscripten_get_device_pixel_ratio())) >= kMaxRenderScale;
#else
  const bool windowDepth = true;
#endif
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, windowDepth ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow("Plankrunner", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(options.width, 320),
                            std::max(options.height, 240), flags);
  if (!window) return fail(std::string("Cannot open a window: ") + SDL_GetError());
  context = SDL_GL_CreateContext(window);
  if (!context)
    return fail(std::string("Cannot create an OpenGL 3.3 core context: ") + SDL_GetError() +
                " (without a GPU, Mesa's software renderer may help: LIBGL_ALWAYS_SOFTWARE=1)");
  SDL_GL_MakeCurrent(window, context);
#ifndef __EMSCRIPTEN__
  // Makes GLEW load entry points it would otherwise skip, because its extension check relies on a
  // query that core profiles removed.
  glewExperimental = GL_TRUE;
  GLenum glew = glewInit();
  // GLEW built for GLX reports a missing GLX display on EGL/Wayland even though GL works.
  if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY)
    return fail(std::string("Cannot load OpenGL functions: ") +
                reinterpret_cast<const char*>(glewGetErrorString(glew)));
  // glewInit itself can leave an error queued in a core context; drained here so that a later
  // check does not blame another call.
  while (glGetError() != GL_NO_ERROR) {
  }
  // In the browser the animation frame sets the pace; a swap interval would fight it.
  bool measuring = options.frames > 0;
  // An interval of -1 is adaptive sync, which shows a late frame at once; drivers without it
  // refuse, and ordinary sync is used.
  if (!measuring && options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  // A measured run must not wait for the display, or its times would show the refresh rate.
  if (measuring || !options.vsync) SDL_GL_SetSwapInterval(0);
#endif
  Log::Info(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // A null name keeps ImGui from writing its settings file into the working directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
  float baseFontSize = 13;
  ImFont* font = LoadFont(baseFontSize);
  StyleWidgets();
  imguiSdl = ImGui_ImplSDL2_InitForOpenGL(window, context);
  if (!imguiSdl) return fail("Cannot start the widgets' input (Dear ImGui)");
  std::string widgetError;
  // Has to follow LoadFont, since Init uploads the atlas as it stands and a font added later would
  // be missing from the texture.
  if (!widgets.Init(widgetError)) return fail("Cannot start the widget renderer: " + widgetError);

  auto sceneRenderer = std::make_unique<SceneRenderer>();
  std::string error;
  if (!sceneRenderer->Init(error)) return fail("Cannot build the renderer's shaders: " + error);
  sceneRenderer->SetWindowHasDepth(windowDepth);
  renderer = std::move(sceneRenderer);
  Platform& platform = engine.platform();
  renderer->SetQuality(platform.qualityLevel());
  // Saved so that the new handler can pass each change on, and so that the destructor can put it
  // back.
  previousQualityHandler = platform.onQualityChanged;
  platform.onQualityChanged = [this](int level) {
    renderer->SetQuality(level);
    if (previousQualityHandler) previousQualityHandler(level);
  };
  devices.OpenControllers();
  painter = std::make_unique<WidgetPainter>(*renderer, font, baseFontSize);
  painter->filmOnly = options.filmWidgetsOnly;
  frequency = double(SDL_GetPerformanceFrequency());
  // Both clocks start after all loading, so the start-up time does not count as part of the first
  // frame.
  last = previousPresent = SDL_GetPerformanceCounter();
  running = true;
  // The function handed out captures this session, so it may be called only while the window
  // exists.
  if (options.onOpen) options.onOpen([this](Scene& scene, Texture& into) { return Photograph(scene, into); });
  return true;
}

// Draws the scene at the texture's own size and replaces its pixels. On failure the texture keeps
// what it had.
bool Window::Session::Photograph(Scene& scene, Texture& into) {
  const int w = into.width(), h = into.height();
  std::vector<uint8_t> rows;
  if (!renderer->Photograph(scene, w, h, rows)) return false;
  into.SetPixels(w, h, std::move(rows));
  return true;
}

// The player's scale (or the device's default for this pixel density); in the automatic mode
// at most that, lowered while frames run long. Measured runs (a number of frames) keep it fixed
// so that they measure the same thing every time.
float Window::Session::ChooseRenderScale(float pixelRatio) {
  Platform& platform = engine.platform();
  platform.SetDeviceRenderScale(DefaultRenderScale(pixelRatio));
  const float ceiling = platform.renderScale();
  if (!platform.autoRenderScale() || options.frames > 0) {
    autoScale.Reset(ceiling);
    return ceiling;
  }
  // frameSeconds is 0 on the first call, as nothing has been presented yet.
  return autoScale.Update(frameSeconds, ceiling, AutoRenderScaleFloor(pixelRatio, devicePixelRatio));
}

// ImGui and the devices get each event before the touch controls do. An open popup holds back only
// new presses; moves and releases still go through, so a finger that was already down when the
// list opened can let go of its control.
void Window::Session::HandleEvent(const SDL_Event& e, Vec2 screen, bool popupOpen) {
  ImGui_ImplSDL2_ProcessEvent(&e);
  devices.HandleEvent(e);
  Scene* scene = engine.activeScene();
  switch (e.type) {
    case SDL_QUIT: running = false; break;
    case SDL_KEYDOWN:
      if (!e.key.repeat &&
          (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
        // SDL's desktop fullscreen flag includes the plain fullscreen bit, so this test is true
        // for both modes.
        bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      break;
    case SDL_FINGERDOWN: {
      // try_emplace keeps the number of a finger already known, and only a new one takes
      // nextFinger. Numbers are not reused: with fingers 1 and 2 down, lifting the first and
      // touching again gives 3.
      int id = fingerIds.try_emplace(e.tfinger.fingerId, nextFinger).first->second;
      if (id == nextFinger) ++nextFinger;
      // SDL reports touches as fractions of the window, unlike the mouse: 0.5 across a 1280-wide
      // window is x = 640.
      if (!popupOpen) touch.FingerDown(scene, id, {e.tfinger.x * screen.x, e.tfinger.y * screen.y}, screen);
      break;
    }
    case SDL_FINGERMOTION:
      if (auto it = fingerIds.find(e.tfinger.fingerId); it != fingerIds.end())
        touch.FingerMove(scene, it->second, {e.tfinger.x * screen.x, e.tfinger.y * screen.y}, screen);
      break;
    case SDL_FINGERUP:
      if (auto it = fingerIds.find(e.tfinger.fingerId); it != fingerIds.end()) {
        touch.FingerUp(scene, it->second);
        // SDL may give the same id to a later touch, which must then count as a new finger.
        fingerIds.erase(it);
      }
      break;
    // The mouse is one more finger; SDL's mouse copies of touches are already fingers.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !popupOpen)
        touch.FingerDown(scene, TouchControls::kMouseFinger, {float(e.button.x), float(e.button.y)}, screen);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        touch.FingerMove(scene, TouchControls::kMouseFinger, {float(e.motion.x), float(e.motion.y)}, screen);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        touch.FingerUp(scene, TouchControls::kMouseFinger);
      break;
    default: break;
  }
}

// Returns true while there are more frames to run. Once it has returned false, further calls do
// nothing and return false again.
bool Window::Session::Frame() {
  if (!running) return false;
  // w and h are window units, used for widgets and input; dw and dh are framebuffer pixels, used
  // for drawing and reading back. On a dense screen a 1280-wide window may have 2560 pixels, a
  // pixelRatio of 2.
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  Vec2 screen{float(w), float(h)};
  // A finger on an open drop-down list belongs to the list, not to a control under it.
  bool popupOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e, screen, popupOpen);
  // A quit event ends the run before anything is drawn, so no callback or screenshot follows it.
  if (!running) return false;

  Uint64 now = SDL_GetPerformanceCounter();
  // The first frame has no predecessor and counts as 1/60 second. Later ones are capped: after a
  // 3-second stall the game advances by 0.25 seconds rather than leaping ahead.
  float dt = frame == 0 ? 1.0f / 60 : std::clamp(float((now - last) / frequency), 0.0f, 0.25f);
  if (options.fixedFrameTime > 0) dt = options.fixedFrameTime;
  last = now;
  // NewFrame has not run yet, so the text flag is the one from the frame before.
  devices.Update(engine.input(), ImGui::GetIO().WantTextInput);
  engine.platform().SetScreenSize(screen);
  const float pixelRatio = w > 0 ? float(dw) / float(w) : 1;
  const float scale = ChooseRenderScale(pixelRatio);
  engine.platform().SetDrawnRenderScale(scale);
  touch.BeginFrame(engine.activeScene(), screen);
  if (options.beforeFrame) options.beforeFrame(frame);

  // The SDL backend fills in display size and time before ImGui::NewFrame reads them. Both must
  // come before RunFrame, because its callback submits the widgets.
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // Taken inside the callback, so that drawing can be subtracted from RunFrame's total: 10 ms in
  // all with 6 ms of drawing leaves 4 ms of logic.
  Uint64 drawStart = 0, drawEnd = 0;
  Uint64 logicStart = SDL_GetPerformanceCounter();
  engine.RunFrame(dt, [&] {
    drawStart = SDL_GetPerformanceCounter();
    Scene* scene = engine.activeScene();
    // The scene goes first and the widgets blend over it. Paint only records widgets;
    // ImGui::Render closes the lists, and widgets.Render sends them to GL.
    renderer->Render(scene, dw, dh, scale, pixelRatio);
    if (scene) painter->Paint(*scene, screen);
    ImGui::Render();
    widgets.Render(*ImGui::GetDrawData(), dw, dh);
    drawEnd = SDL_GetPerformanceCounter();
  });
  Uint64 logicEnd = SDL_GetPerformanceCounter();
#ifdef __EMSCRIPTEN__
  // A phone shows its keyboard only for a page's text field: the page keeps a hidden one
  // focused while a widget takes text and types what the player enters into the canvas.
  bool wantsText = ImGui::GetIO().WantTextInput;
  // Only a change is passed on, so the page is not called every frame.
  if (wantsText != typing) {
    typing = wantsText;
    EM_ASM(
        {
          if (Module.plankrunnerTextInput) Module.plankrunnerTextInput($0);
        },
        typing);
  }
#endif
  if (options.afterFrame) options.afterFrame(frame);
  if (options.onPicture) {
    if (options.timePictures) {
      // GL calls return before the GPU is done. Waiting here counts the remaining work as drawing;
      // otherwise glReadPixels would wait for it and the read-back would look slow.
      glFinish();
      const Uint64 drawn = SDL_GetPerformanceCounter();
      ReadFrame(dw, dh, picture);
      const Uint64 read = SDL_GetPerformanceCounter();
      ++pictureTiming.pictures;
      pictureTiming.logic += ((logicEnd - logicStart) - (drawEnd - drawStart)) / frequency;
      pictureTiming.drawing += ((drawEnd - drawStart) + (drawn - logicEnd)) / frequency;
      pictureTiming.readBack += (read - drawn) / frequency;
    } else {
      ReadFrame(dw, dh, picture);
    }
    options.onPicture(frame, picture.data(), dw, dh);
  }
  // The callbacks above saw a number counted from 0. From here it is the number of frames done, so
  // with options.frames = 100 the run ends when it reaches 100.
  ++frame;
  bool lastFrame = (options.frames > 0 && frame >= options.frames) || engine.quitRequested();
  if (lastFrame && !options.screenshotPath.empty()) {
    // Has to happen before the swap, while the back buffer still holds this frame.
    if (WriteScreenshot(options.screenshotPath, dw, dh)) {
      Log::Info("Screenshot written to " + options.screenshotPath);
    } else {
      status = Fail("Cannot write the screenshot " + options.screenshotPath);
    }
  }
  SDL_GL_SwapWindow(window);
  Uint64 presented = SDL_GetPerformanceCounter();
  // `frame` has already been raised, so the first five frames are left out and the sixth is the
  // first counted.
  if (frame > 5) {  // the first frames upload meshes and build shaders
    ++timing.frames;
    timing.draw += (drawEnd - drawStart) / frequency;
    timing.logic += ((logicEnd - logicStart) - (drawEnd - drawStart)) / frequency;
    // Runs from the end of RunFrame, so it also holds the afterFrame callback, any picture
    // read-back and the screenshot, not just the swap.
    timing.present += (presented - logicEnd) / frequency;
    timing.wall += (presented - previousPresent) / frequency;
    timing.drawCalls += renderer->stats().drawCalls;
    timing.renderScale += scale;
  }
  frameSeconds = float((presented - previousPresent) / frequency);
  // Updated for uncounted frames too, so the first counted one measures only its own time.
  previousPresent = presented;
#ifdef __EMSCRIPTEN__
  // A page is never closed the way a window is: its timing goes to the console every 600 frames.
  if (timing.frames >= 600) {
    timing.Report();
    timing = {};
  }
#endif
  // Cleared after the swap, so the last frame still reaches the screen.
  if (lastFrame) running = false;
  return running;
}

// Returns 0 after a normal run, and 1 if the window could not open or the final screenshot could
// not be written.
int RunWindowed(Engine& engine, const WindowOptions& options) {
  Window window(engine, options);
  if (!window.Open()) return window.status();
  while (window.Frame()) {
  }
  return window.status();
}

#ifdef __EMSCRIPTEN__
namespace {
struct BrowserRun {
  std::unique_ptr<Window> window;
  std::shared_ptr<void> owner;
};
// When the run ends, the loop is cancelled before the run is freed, so the browser does not call
// back with a dangling pointer.
void BrowserFrame(void* data) {
  auto* run = static_cast<BrowserRun*>(data);
  if (run->window->Frame()) return;
  emscripten_cancel_main_loop();
  delete run;
}
}  // namespace

int RunInBrowser(Engine& engine, const WindowOptions& options, std::shared_ptr<void> owner) {
  // The browser owns the run from here on; the last frame frees it.
  auto* run = new BrowserRun{std::make_unique<Window>(engine, options), std::move(owner)};
  if (!run->window->Open()) {
    // Read before the delete, as the status lives in the window that goes with the run.
    int status = run->window->status();
    delete run;
    return status;
  }
  // A rate of 0 follows the browser's animation frames. With false the call returns at once, so
  // the 0 below means the run has started, not that it has ended.
  emscripten_set_main_loop_arg(BrowserFrame, run, 0, false);
  return 0;
}
#endif

}  // namespace engine
