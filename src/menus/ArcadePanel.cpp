/*
 * Holds the gains of a finished run until the player leaves. Arcade calls Show at the end of the
 * run and again after a completed rewarded video; BackToMainMenu then pays whatever the last Show
 * stored.
 */
#include "menus/ArcadePanel.h"

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "menus/Ads.h"
#include "menus/Arcade.h"
#include "profile/GameProfile.h"

void ArcadePanel::Show(int points, int m, int xp, bool ad) {
  // Replaces the earlier gains and doesn't add to them: 1000 points give 100 $ first, and 200 $ in
  // total after the video.
  money = m;
  exp = xp;
  std::string line =
      "Score: " + std::to_string(points) + "\nYou earnt: " + std::to_string(money) + " $\nand " + std::to_string(exp);
  if (ad) {
    line += " EXP\nYou already watched an ad.";
    if (AdButton) AdButton->interactable = false;
  } else {
    line += " EXP\nYou can watch an ad to multiply your gains by 2.";
  }
  if (Text) Text->text = line;
  if (Controls) Controls->SetActive(false);
  gameObject()->SetActive(true);
}

void ArcadePanel::WatchAd() {
  if (Arcade* arcade = ac.Get())
    if (Ads* ads = arcade->ad.Get()) ads->ShowRewardedVideo();
}

void ArcadePanel::BackToMainMenu() {
  engine().LoadScene(0);
  if (paid_) return;
  // Set before the profile is looked up, so a missing profile is logged once.
  paid_ = true;
  GameProfile* profile = GameProfile::GetInstance();
  if (!profile) {
    engine::Log::Error("No player profile to pay the run's " + std::to_string(money) + " $ and " + std::to_string(exp) +
                       " EXP into");
    return;
  }
  profile->Balance += money;
  profile->AddXP(exp);
}
