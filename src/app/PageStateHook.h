#pragma once
// The web page's view of the game for scripted browser tests: after every frame the page's
// `plankrunnerState` holds one trace line (the same fields as `plankrunner sim --trace`) plus
// the scene index, how many frames have drawn a park and where each visible widget sits
// and what the visible texts say.
#include <optional>
#include <string>

namespace engine {
class Engine;
class Scene;
}  // namespace engine

class PageStateHook {
 public:
  void AfterFrame(engine::Engine& engine, long frame);

 private:
  engine::Scene* watched_ = nullptr;
  std::string lastTrick_;
  bool trickThisFrame_ = false;
  long parkFrames_ = 0;
};
