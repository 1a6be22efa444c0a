/*
 * Trades data with the page's JavaScript through the Module object once per frame. A replay path
 * left there is taken first, so the scene read afterwards is the one active once that request was
 * handled. The state of skater, editor and widgets then goes into one JSON line that replaces the
 * line of the frame before. A trick reported by the scene's callback is kept in a member until the
 * next line is written.
 */
#include "app/PageStateHook.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "app/Simulation.h"
#include "content/TraceReadings.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/WidgetLayout.h"
#include "engine/ui/Widget.h"
#include "replay/ReplayLibrary.h"

void PageStateHook::AfterFrame(engine::Engine& engine, long frame, SessionParks& parks) {
  // The size counts UTF-8 bytes plus the closing zero, so 0 means no path is waiting: "/a.rep"
  // gives 7.
  const int pickedBytes = EM_ASM_INT({
    var path = Module.plankrunnerWatch;
    return path ? lengthBytesUTF8(path) + 1 : 0;
  });
  if (pickedBytes > 0) {
    // The script writes into this buffer and then clears the page's variable, so one request is
    // handled once.
    std::string path(size_t(pickedBytes), '\0');
    EM_ASM(
        {
          stringToUTF8(Module.plankrunnerWatch, $0, $1);
          Module.plankrunnerWatch = null;
        },
        path.data(), pickedBytes);
    // Cuts off the closing zero that stringToUTF8 wrote, which would otherwise be part of the
    // path.
    path.resize(std::strlen(path.c_str()));
    std::string refusal;
    if (!ReplayLibrary::Watch(engine, parks, path, refusal))
      EM_ASM(
          {
            if (Module.plankrunnerRefused) Module.plankrunnerRefused(UTF8ToString($0));
          },
          refusal.c_str());
  }
  engine::Scene* scene = engine.activeScene();
  std::optional<SkaterSnapshot> skater;
  if (scene) {
    // Subscribes when the scene changes, not on every frame. The callback holds `this`, so the
    // hook must outlive its use by the scene.
    if (scene != watched_) {
      watched_ = scene;
      WatchSkater(*scene, [this](const std::string& name, int) {
        lastTrick_ = name;
        trickThisFrame_ = true;
      });
    }
    skater = ReadSkater(*scene);
  }
  // Counts only frames in which a skater could be read.
  if (skater) ++parkFrames_;
  nlohmann::json line = SnapshotJson(frame, engine.time().time, skater, trickThisFrame_ ? &lastTrick_ : nullptr);
  line["scene"] = scene ? scene->buildIndex() : -1;
  // The replay editor's playback, for a test that watches a run.
  if (std::optional<EditorSnapshot> editor = scene ? ReadEditor(*scene) : std::nullopt) {
    line["editor"] = editor->editor;
    line["playing"] = editor->playing;
    line["replay_frame"] = editor->replayFrame;
    line["puppet"] = {editor->puppet.x, editor->puppet.y, editor->puppet.z};
  }
  line["park_frames"] = parkFrames_;
  line["render_scale"] = engine.platform().drawnRenderScale();
  // The graphics level this frame drew at, so a measurement says what it measured.
  line["quality"] = engine.platform().qualityLevel();
  // Where each visible widget sits in the canvas, in CSS pixels, so a test touches it by name.
  nlohmann::json widgets = nlohmann::json::object(), texts = nlohmann::json::object();
  nlohmann::json pressable = nlohmann::json::array();  // the names of those a thumb presses
  double width = 0, height = 0;
  // Without a scene or a canvas size the three lists are still written, but empty.
  if (scene && emscripten_get_element_css_size("#canvas", &width, &height) == EMSCRIPTEN_RESULT_SUCCESS) {
    engine::Vec2 screen{float(width), float(height)};
    for (engine::Widget* w : scene->Registered<engine::Widget>()) {
      if (!w->IsAlive() || !w->enabled() || !w->visible() || !w->gameObject()) continue;
      engine::ScreenRect r = engine::WidgetLayout::RectOf(*w, screen);
      // Widgets are keyed by object name, so of two visible ones with the same name the later
      // one's rectangle stays.
      widgets[w->gameObject()->name] = {r.min.x, r.min.y, r.max.x, r.max.y};
      if (auto* text = dynamic_cast<engine::Text*>(w)) texts[w->gameObject()->name] = text->text;
      if (engine::ThumbPresses(*w)) pressable.push_back(w->gameObject()->name);
    }
  }
  line["widgets"] = std::move(widgets);
  line["texts"] = std::move(texts);
  line["pressable"] = std::move(pressable);
  // Cleared after the line is built, so a trick appears in one line only.
  trickThisFrame_ = false;
  std::string text = line.dump();
  EM_ASM({ Module.plankrunnerState = UTF8ToString($0); }, text.c_str());
}
