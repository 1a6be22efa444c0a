#pragma once
// The park's pause overlay. It lives on an object that is always present, so Esc and a
// gamepad's Start reach it while the overlay itself is hidden; the overlay is its child object.
// While shown, game time stands still. From it the player resumes, opens the replay editor,
// respawns or goes back to the main menu. Keys and gamepad buttons work the overlay and the
// editor too (README lists them).
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

#include <vector>

class ArcadePanel;
class Replay;
class SkController;

class PauseMenu : public engine::Behaviour {
 public:
  engine::Ref<Replay> rp;
  engine::Ref<engine::GameObject> overlay;  // shown while paused
  // The park's own controls and read-outs, away while the editor is open.
  std::vector<engine::Ref<engine::GameObject>> hud;
  // The editor's "Show controls" button, present exactly while its editing controls are hidden.
  engine::Ref<engine::GameObject> showControls;
  engine::Ref<SkController> skater;  // for the respawn
  // The arcade's results panel: once it shows, the park's controls it put away stay away.
  engine::Ref<ArcadePanel> results;
  // The editor's "Skate on from here" button, which the skate-on key presses.
  engine::Ref<engine::Button> skateOn;
  engine::Event<> onEditorOpened;  // the replay editor has just opened

  void Start() override;
  // Esc / Start and the other device buttons; the editor's "Show controls" button.
  void Update() override;

  void Show();
  void Hide();
  void GoToReplay();
  void BackToMainMenu();
  // Back to the spawn point with time running again.
  void Respawn();
  // Closes the replay editor and brings the park's controls back.
  void ExitEditor();

  bool shown() const { return overlay && overlay->activeSelf(); }

 private:
  // A device button that went down in this frame.
  bool Pressed(const char* button, bool& wasHeld);
  void ShowHud(bool shown);
  // The frame keys step the editor's timeline one frame a press; held, they repeat.
  void StepTimeline(Replay& replay);
  bool pauseHeld_ = false, pushHeld_ = false, markerHeld_ = false, respawnHeld_ = false, skateOnHeld_ = false;
  int stepDirection_ = 0;
  float stepHeldFor_ = 0, sinceLastStep_ = 0;
};
