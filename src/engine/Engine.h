#pragma once
// The engine: the game clock, input, random numbers, platform services, the scenes by index
// and the frame loop. One Engine per process run; tests make their own.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Time.h"

namespace engine {

class Scene;
class AudioDevice;
class Behaviour;
class AdService;

// Fills a freshly created scene with its objects.
using SceneBuilder = std::function<void(Scene&)>;

// Receives every callback the frame loop makes (tests compare them with a table).
class FrameListener {
 public:
  virtual ~FrameListener() = default;
  virtual void OnStage(const char* stage) {}
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  Platform& platform() { return *platform_; }
  AudioDevice& audio() { return *audio_; }
  AdService& ads() { return *ads_; }
  void SetPlatform(std::unique_ptr<Platform> platform);
  void SetAudioDevice(std::unique_ptr<AudioDevice> device);
  void SetAdService(std::unique_ptr<AdService> service);

  // Scenes by index: 0 is the main menu, 1..k the parks.
  void RegisterScene(int index, std::string name, SceneBuilder builder);
  bool HasScene(int index) const { return builders_.count(index) > 0; }
  int sceneCount() const { return static_cast<int>(builders_.size()); }
  const std::string& SceneName(int index) const;
  // A request carried out at the end of the current frame; code after it still runs in the
  // old scene. Unknown indices are refused with a log line.
  void LoadScene(int index);
  // Loads at once (start-up and tests); false for an unknown index.
  bool LoadSceneNow(int index);
  Scene* activeScene() { return scene_.get(); }
  // Builds scene `index` beside the active one without starting it (no Awake, no ticks): for
  // pictures of a scene taken while another plays. Null for an unknown index.
  std::unique_ptr<Scene> BuildSceneApart(int index);
  int pendingSceneLoad() const { return pendingLoad_; }

  // One frame of `realDelta` seconds, in this order:
  //   input (already set by the front-end) -> Awake/Start of new behaviours -> fixed steps for the accumulated
  //   scaled time (each: every FixedUpdate, then one physics step) -> Update -> animation
  //   (state machines, clips) -> OnAnimatorIK and the foot solver -> LateUpdate -> skinning -> audio ->
  //   the advertising service's callbacks -> the drawn poses (interpolating bodies between their
  //   last two steps, apart from their transforms) -> render -> freeing destroyed objects -> the
  //   deferred scene load.
  void RunFrame(double realDelta, const std::function<void()>& render = {});
  // Calls OnApplicationQuit on the behaviours of the active scene.
  void Quit();
  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }

  void SetFrameListener(FrameListener* listener) { listener_ = listener; }

 private:
  void Stage(const char* name) {
    if (listener_) listener_->OnStage(name);
  }
  void CarryOutLoad();

  Time time_;
  Input input_;
  Random random_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<AdService> ads_;
  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  std::map<int, SceneEntry> builders_;
  std::unique_ptr<Scene> scene_;
  int pendingLoad_ = -1;
  double accumulator_ = 0;
  double frameTime_ = 0;  // game clock of the current frame: fixedTime_ + accumulator_ with a scene
  double fixedTime_ = 0;  // game clock of the next physics step
  bool quitRequested_ = false;
  FrameListener* listener_ = nullptr;
};

}  // namespace engine
