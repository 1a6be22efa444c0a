#pragma once
// The results panel of an arcade run: the score and the gains, the offer of a rewarded video
// that doubles them, and the way back to the main menu that pays them into the profile.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

class Arcade;

class ArcadePanel : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> Text;        // the results text
  engine::Ref<engine::Button> AdButton;  // offers the rewarded video
  engine::Ref<Arcade> ac;                // the level's arcade
  int money = 0;                         // paid into the profile when leaving
  int exp = 0;                           // added to the profile when leaving
  // The level's on-screen sticks and buttons, put away while the panel shows so that touch,
  // keys and the pad all reach its buttons.
  engine::Ref<engine::GameObject> Controls;

  void Show(int points, int m, int xp, bool ad);
  void WatchAd();
  // Requests the main menu and pays the gains. The scene load happens at the end of the
  // frame, so a second press before it does not pay again.
  void BackToMainMenu();

 private:
  bool paid_ = false;
};
