#pragma once
// The web page's view of the game for scripted browser tests: after every frame the page's
// `plankrunnerState` holds one trace line (the same fields as `plankrunner sim --trace`) plus
// the scene index, how many frames have drawn a park, the graphics level and the share of the
// canvas the scene is drawn at, the replay editor's playback (editor,
// playing, replay_frame, puppet) and where each visible widget sits and what the visible
// texts say.
#include <optional>
#include <string>

struct SessionParks;
namespace engine {
class Engine;
class Scene;
}  // namespace engine

class PageStateHook {
 public:
  // Also watches the replay file the page hands over (Module.plankrunnerWatch, a path in the
  // game's file system); a refusal goes back to the page (Module.plankrunnerRefused).
  void AfterFrame(engine::Engine& engine, long frame, SessionParks& parks);

 private:
  engine::Scene* watched_ = nullptr;
  std::string lastTrick_;
  bool trickThisFrame_ = false;
  long parkFrames_ = 0;
};
