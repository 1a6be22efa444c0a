#include "engine/render/Window.h"

#include <GL/glew.h>
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/render/DeviceInput.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/SdlPlatform.h"
#include "engine/render/TouchControls.h"
#include "engine/render/WidgetPainter.h"

namespace engine {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kAtlasFontSize = 44;  // big enough that scaled-up widget text stays sharp

// Frame timing over a run, for the log line at the end.
struct FrameTiming {
  int frames = 0;
  double logic = 0, draw = 0, present = 0, wall = 0;
  long drawCalls = 0;
  void Report() const {
    if (frames <= 0) return;
    auto ms = [&](double s) { return FormatFloat(float(s / frames * 1000.0)); };
    Log::Info("Frame timing over " + std::to_string(frames) + " frames: " + FormatFloat(float(frames / wall)) +
              " fps, game logic " + ms(logic) + " ms, rendering " + ms(draw + present) + " ms (draw " + ms(draw) +
              " ms, present " + ms(present) + " ms), " + std::to_string(drawCalls / frames) + " draw calls");
  }
};

// Everything SDL and OpenGL that must be torn down in reverse order.
struct WindowSession {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool imguiSdl = false, imguiGl = false;
  ~WindowSession() {
    if (imguiGl) ImGui_ImplOpenGL3_Shutdown();
    if (imguiSdl) ImGui_ImplSDL2_Shutdown();
    if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();  // also ends SDL's D-Bus connection
  }
};

int Fail(const std::string& message) {
  Log::Error(message);
  return 1;
}

bool EndsWith(const std::string& path, const char* ending) {
  std::string lower = path;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  size_t n = std::strlen(ending);
  return lower.size() >= n && lower.compare(lower.size() - n, n, ending) == 0;
}

bool IsJpegPath(const std::string& path) { return EndsWith(path, ".jpg") || EndsWith(path, ".jpeg"); }

bool WriteScreenshot(const std::string& path, int width, int height) {
  std::vector<uint8_t> pixels(size_t(width) * height * 4), rows(pixels.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL reads bottom row first; PNG wants the top row first. The window has no alpha.
  for (int y = 0; y < height; ++y)
    std::copy_n(&pixels[size_t(height - 1 - y) * width * 4], size_t(width) * 4, &rows[size_t(y) * width * 4]);
  for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  if (IsJpegPath(path)) return stbi_write_jpg(path.c_str(), width, height, 4, rows.data(), 92) != 0;
  if (!IsScreenshotPath(path)) return false;
  return stbi_write_png(path.c_str(), width, height, 4, rows.data(), width * 4) != 0;
}

ImFont* LoadFont(float& baseSize) {
  ImGuiIO& io = ImGui::GetIO();
  if (std::filesystem::exists(kFontPath))
    if (ImFont* font = io.Fonts->AddFontFromFileTTF(kFontPath, kAtlasFontSize)) {
      baseSize = kAtlasFontSize;
      return font;
    }
  Log::Info(std::string("Font ") + kFontPath + " not found (package fonts-dejavu-core); using ImGui's built-in font");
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

bool DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  bool ok = SDL_GetNumVideoDisplays() > 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

std::string SdlPrefPath() {
  char* path = SDL_GetPrefPath("", "Plankrunner");
  if (!path) return ".";
  std::string result = path;
  SDL_free(path);
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

std::unique_ptr<Platform> CreateSdlPlatform() { return std::make_unique<SdlPlatform>(); }

int RunWindowed(Engine& engine, const WindowOptions& options) {
  WindowSession session;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return Fail(std::string("Cannot start SDL video: ") + SDL_GetError());
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warning(std::string("Game controllers are not available: ") + SDL_GetError());

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  session.window = SDL_CreateWindow("Plankrunner", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(options.width, 320), std::max(options.height, 240), flags);
  if (!session.window) return Fail(std::string("Cannot open a window: ") + SDL_GetError());
  session.context = SDL_GL_CreateContext(session.window);
  if (!session.context)
    return Fail(std::string("Cannot create an OpenGL 3.3 core context: ") + SDL_GetError() +
                " (without a GPU, Mesa's software renderer may help: LIBGL_ALWAYS_SOFTWARE=1)");
  SDL_GL_MakeCurrent(session.window, session.context);
  glewExperimental = GL_TRUE;
  GLenum glew = glewInit();
  // GLEW built for GLX reports a missing GLX display on EGL/Wayland even though GL works.
  if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY)
    return Fail(std::string("Cannot load OpenGL functions: ") + reinterpret_cast<const char*>(glewGetErrorString(glew)));
  while (glGetError() != GL_NO_ERROR) {
  }
  Log::Info(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  bool measuring = options.frames > 0;
  if (!measuring && options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (measuring || !options.vsync) SDL_GL_SetSwapInterval(0);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  float baseFontSize = 13;
  ImFont* font = LoadFont(baseFontSize);
  StyleWidgets();
  session.imguiSdl = ImGui_ImplSDL2_InitForOpenGL(session.window, session.context);
  session.imguiGl = ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!session.imguiSdl || !session.imguiGl) return Fail("Cannot start the widget renderer (Dear ImGui)");

  SceneRenderer renderer;
  std::string error;
  if (!renderer.Init(error)) return Fail("Cannot build the renderer's shaders: " + error);
  Platform& platform = engine.platform();
  renderer.SetQuality(platform.qualityLevel());
  auto previousQualityHandler = platform.onQualityChanged;
  platform.onQualityChanged = [&renderer, previousQualityHandler](int level) {
    renderer.SetQuality(level);
    if (previousQualityHandler) previousQualityHandler(level);
  };

  DeviceInput devices;
  devices.OpenControllers();
  TouchControls touch;
  WidgetPainter painter(renderer, font, baseFontSize);
  std::map<SDL_FingerID, int> fingerIds;
  int nextFinger = 1;

  FrameTiming timing;
  const double frequency = double(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter(), previousPresent = last;
  int frame = 0, status = 0;
  bool running = true;
  while (running) {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(session.window, &w, &h);
    SDL_GL_GetDrawableSize(session.window, &dw, &dh);
    Vec2 screen{float(w), float(h)};
    // A finger on an open drop-down list belongs to the list, not to a control under it.
    bool popupOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      ImGui_ImplSDL2_ProcessEvent(&e);
      devices.HandleEvent(e);
      Scene* scene = engine.activeScene();
      switch (e.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_KEYDOWN:
          if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                                (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
            bool full = SDL_GetWindowFlags(session.window) & SDL_WINDOW_FULLSCREEN;
            SDL_SetWindowFullscreen(session.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          }
          break;
        case SDL_FINGERDOWN: {
          int id = fingerIds.try_emplace(e.tfinger.fingerId, nextFinger).first->second;
          if (id == nextFinger) ++nextFinger;
          if (!popupOpen) touch.FingerDown(scene, id, {e.tfinger.x * w, e.tfinger.y * h}, screen);
          break;
        }
        case SDL_FINGERMOTION:
          if (auto it = fingerIds.find(e.tfinger.fingerId); it != fingerIds.end())
            touch.FingerMove(scene, it->second, {e.tfinger.x * w, e.tfinger.y * h}, screen);
          break;
        case SDL_FINGERUP:
          if (auto it = fingerIds.find(e.tfinger.fingerId); it != fingerIds.end()) {
            touch.FingerUp(scene, it->second);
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
        default:
          break;
      }
    }
    if (!running) break;

    Uint64 now = SDL_GetPerformanceCounter();
    float dt = frame == 0 ? 1.0f / 60 : std::clamp(float((now - last) / frequency), 0.0f, 0.25f);
    if (options.fixedFrameTime > 0) dt = options.fixedFrameTime;
    last = now;
    devices.Update(engine.input(), io.WantTextInput);
    touch.BeginFrame(engine.activeScene(), screen);
    if (options.beforeFrame) options.beforeFrame(frame);

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    Uint64 drawStart = 0, drawEnd = 0;
    Uint64 logicStart = SDL_GetPerformanceCounter();
    engine.RunFrame(dt, [&] {
      drawStart = SDL_GetPerformanceCounter();
      Scene* scene = engine.activeScene();
      renderer.Render(scene, dw, dh);
      if (scene) painter.Paint(*scene, screen);
      ImGui::Render();
      glViewport(0, 0, dw, dh);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      drawEnd = SDL_GetPerformanceCounter();
    });
    Uint64 logicEnd = SDL_GetPerformanceCounter();
    ++frame;
    bool lastFrame = (options.frames > 0 && frame >= options.frames) || engine.quitRequested();
    if (lastFrame && !options.screenshotPath.empty()) {
      if (WriteScreenshot(options.screenshotPath, dw, dh)) {
        Log::Info("Screenshot written to " + options.screenshotPath);
      } else {
        status = Fail("Cannot write the screenshot " + options.screenshotPath);
      }
    }
    SDL_GL_SwapWindow(session.window);
    Uint64 presented = SDL_GetPerformanceCounter();
    if (frame > 5) {  // the first frames upload meshes and build shaders
      ++timing.frames;
      timing.draw += (drawEnd - drawStart) / frequency;
      timing.logic += ((logicEnd - logicStart) - (drawEnd - drawStart)) / frequency;
      timing.present += (presented - logicEnd) / frequency;
      timing.wall += (presented - previousPresent) / frequency;
      timing.drawCalls += renderer.stats().drawCalls;
    }
    previousPresent = presented;
    if (lastFrame) running = false;
  }
  timing.Report();

  platform.onQualityChanged = previousQualityHandler;
  engine.input().ClearSource("keyboard");
  engine.input().ClearSource("gamepad");
  renderer.Shutdown();
  return status;
}

}  // namespace engine
