#pragma once
// The advertising service the game shows interstitial and rewarded videos through. Callbacks
// reach their listeners only from Update, which the frame loop calls on the main thread, and
// never reach a listener whose owner has ended.
#include <string>

#include "engine/Ref.h"

namespace engine {

class Engine;

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

class AdsListener {
 public:
  virtual ~AdsListener() = default;
  virtual void OnAdsReady(const std::string& placement) = 0;
  virtual void OnAdsError(const std::string& message) = 0;
  virtual void OnAdsStart(const std::string& placement) = 0;
  virtual void OnAdsFinish(const std::string& placement, ShowResult result) = 0;
};

class AdService {
 public:
  virtual ~AdService() = default;
  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  virtual void SetDebugMode(bool on) = 0;
  // Whether a placement can be shown now (none while another one plays).
  virtual bool IsReady() const = 0;
  // Shows a placement by name; its start and finish arrive through the listeners.
  virtual void Show(const std::string& placement) = 0;
  // `owner` is the listener's life token (a behaviour's Life()): once it ends the listener is
  // dropped without being called.
  virtual void AddListener(AdsListener* listener, const Lifetime& owner) = 0;
  virtual void RemoveListener(AdsListener* listener) = 0;
  // Once per frame, from the frame loop: advances a playing ad and delivers the callbacks.
  virtual void Update(Engine& engine) = 0;
};

}  // namespace engine
