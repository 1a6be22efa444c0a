/*
 * Starts the advertising service with the game identifier in gameId, and later uses that same
 * identifier to choose which store's placement to show.
 */
#include "menus/Ads.h"

#include "engine/Engine.h"
#include "engine/ads/AdService.h"

#if !defined(PLANKRUNNER_ADS_GAME_ID_ANDROID) || !defined(PLANKRUNNER_ADS_GAME_ID_IOS)
#error "The advertising game identifiers must be defined by the build"
#endif

const std::string& Ads::AndroidGameId() {
  static const std::string id = PLANKRUNNER_ADS_GAME_ID_ANDROID;
  return id;
}

const std::string& Ads::IosGameId() {
  static const std::string id = PLANKRUNNER_ADS_GAME_ID_IOS;
  return id;
}

void Ads::Start() {
  engine::AdService& service = engine().ads();
  service.Initialize(gameId, false);
  service.SetDebugMode(true);
}

void Ads::ShowRewardedVideo() {
  engine::AdService& service = engine().ads();
  // A request made while the service isn't ready is dropped, not queued. Arcade::OnAdsFinish
  // matches the rewarded names exactly, so they must change together.
  if (service.IsReady()) service.Show(IsIos() ? "Rewarded_iOS" : "Rewarded_Android");
}

void Ads::ShowVideo() {
  engine::AdService& service = engine().ads();
  if (service.IsReady()) service.Show(IsIos() ? "Interstitial_iOS" : "Interstitial_Android");
}
