#pragma once
// The level's advertising wrapper: starts the service with the store's game identifier and
// shows the rewarded or the interstitial placement of that store when the service is ready.
#include <string>

#include "engine/Component.h"

class Ads : public engine::Behaviour {
 public:
  // The advertising game identifiers of the two stores (settings of the build).
  static const std::string& AndroidGameId();
  static const std::string& IosGameId();

  std::string gameId = AndroidGameId();

  void Start() override;
  void ShowRewardedVideo();
  void ShowVideo();

 private:
  bool IsIos() const { return gameId == IosGameId(); }
};
