#pragma once
// An advertising service without any network: showing a placement covers the screen with one
// of the game's own clips, a countdown and a "SkipAd" button, and stops game time while it
// plays. Its outcome can be scripted for tests and headless runs (ready, never ready, always
// skipped, always failing).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/ads/AdService.h"
#include "engine/graphics/VideoPlayer.h"
#include "engine/ui/Widget.h"

namespace engine {

class GameObject;
class Scene;

class LocalAdService : public AdService {
 public:
  enum class Mode { Ready, Never, Skip, Fail };
  // "ready", "never", "skip" or "fail"; false for any other text.
  static bool ParseMode(const std::string& text, Mode& mode);

  explicit LocalAdService(Mode mode = Mode::Ready) : mode_(mode) {}

  float adLength = 5;               // seconds of real time an ad plays for
  std::vector<VideoClipPtr> clips;  // what the ads show, one after the other

  void Initialize(const std::string& gameId, bool testMode) override;
  void SetDebugMode(bool on) override { debugMode_ = on; }
  bool IsReady() const override;
  void Show(const std::string& placement) override;
  void AddListener(AdsListener* listener, const Lifetime& owner) override;
  void RemoveListener(AdsListener* listener) override;
  void Update(Engine& engine) override;

  // The "SkipAd" button: the playing ad ends as Skipped.
  void Skip();
  bool isShowing() const { return state_ == State::Showing; }
  float secondsLeft() const { return secondsLeft_; }
  const std::string& gameId() const { return gameId_; }
  bool debugMode() const { return debugMode_; }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

 private:
  enum class State { Idle, Requested, Showing };
  struct Listener {
    AdsListener* listener;
    std::weak_ptr<LifeToken> owner;
  };
  struct Callback {
    enum class Kind { Ready, Error, Start, Finish } kind;
    std::string text;
    ShowResult result = ShowResult::Failed;
  };

  void Begin(Engine& engine);
  void End(Engine& engine, ShowResult result);
  void OpenOverlay(Scene& scene);
  void ShowCountdown();
  void Deliver();

  Mode mode_;
  bool initialized_ = false;
  bool debugMode_ = false;
  std::string gameId_;
  State state_ = State::Idle;
  std::string placement_;
  float secondsLeft_ = 0;
  bool skipPressed_ = false;
  size_t nextClip_ = 0;
  Ref<GameObject> overlay_;
  Ref<Text> countdown_;
  std::vector<Listener> listeners_;
  std::vector<Callback> queue_;
};

}  // namespace engine
