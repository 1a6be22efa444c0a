#include "app/PageStateHook.h"

#include <emscripten.h>

#include "app/Simulation.h"
#include "content/SkaterProbe.h"
#include "engine/Engine.h"
#include "engine/Scene.h"

void PageStateHook::AfterFrame(engine::Engine& engine, long frame) {
  engine::Scene* scene = engine.activeScene();
  std::optional<SkaterSnapshot> skater;
  if (scene) {
    if (scene != watched_) {
      watched_ = scene;
      WatchSkater(*scene, [this](const std::string& name, int) {
        lastTrick_ = name;
        trickThisFrame_ = true;
      });
    }
    skater = ReadSkater(*scene);
  }
  if (skater) ++parkFrames_;
  nlohmann::json line = SnapshotJson(frame, engine.time().time, skater, trickThisFrame_ ? &lastTrick_ : nullptr);
  line["scene"] = scene ? scene->buildIndex() : -1;
  line["park_frames"] = parkFrames_;
  trickThisFrame_ = false;
  std::string text = line.dump();
  EM_ASM({ Module.plankrunnerState = UTF8ToString($0); }, text.c_str());
}
