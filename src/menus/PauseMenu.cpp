#include "menus/PauseMenu.h"

#include "engine/Engine.h"
#include "menus/ArcadePanel.h"
#include "replay/Replay.h"
#include "skater/SkController.h"

void PauseMenu::Start() {
  // A button already held when the park starts is not a press.
  const engine::Input& input = engine().input();
  pauseHeld_ = input.GetButton("Pause");
  pushHeld_ = input.GetButton("Push");
  markerHeld_ = input.GetButton("Marker");
  respawnHeld_ = input.GetButton("Respawn");
  skateOnHeld_ = input.GetButton("SkateOn");
}

bool PauseMenu::Pressed(const char* button, bool& wasHeld) {
  const bool held = engine().input().GetButton(button);
  const bool pressed = held && !wasHeld;
  wasHeld = held;
  return pressed;
}

void PauseMenu::Update() {
  const bool pause = Pressed("Pause", pauseHeld_);
  const bool push = Pressed("Push", pushHeld_);
  const bool marker = Pressed("Marker", markerHeld_);
  const bool respawn = Pressed("Respawn", respawnHeld_);
  const bool skateOnKey = Pressed("SkateOn", skateOnHeld_);
  Replay* replay = rp.Get();
  if (showControls && replay)
    showControls->SetActive(replay->InReplayEditor() && replay->guiControls && !replay->guiControls->activeSelf());
  if (replay && replay->InReplayEditor()) {
    if (pause)
      ExitEditor();
    else if (push)
      replay->Play();
    else if (marker)
      replay->AddCameraKeyFrame();
    else if (skateOnKey && skateOn)
      skateOn->Click();
    else
      StepTimeline(*replay);  // not on a frame that leaves the editor
    return;
  }
  if (!shown()) {
    if (pause) Show();
    return;
  }
  if (pause || push)
    Hide();
  else if (marker)
    GoToReplay();
  else if (respawn)
    Respawn();
}

void PauseMenu::StepTimeline(Replay& replay) {
  // Held this long, a frame key repeats at this pace (real time: playback speed does not matter).
  constexpr float kRepeatAfter = 0.35f, kRepeatEvery = 1 / 20.0f;
  const engine::Input& input = engine().input();
  const int direction = int(input.GetButton("FrameForward")) - int(input.GetButton("FrameBack"));
  const float dt = engine().time().unscaledDeltaTime;
  const bool firstFrame = direction != stepDirection_;
  stepDirection_ = direction;
  if (direction == 0 || !replay.slider) return;
  if (firstFrame) {
    stepHeldFor_ = sinceLastStep_ = 0;
  } else {
    stepHeldFor_ += dt;
    sinceLastStep_ += dt;
    if (stepHeldFor_ < kRepeatAfter || sinceLastStep_ < kRepeatEvery) return;
    sinceLastStep_ = 0;
  }
  replay.slider->SetValue(replay.slider->value() + float(direction));
}

void PauseMenu::Show() {
  if (overlay) overlay->SetActive(true);
  engine().time().timeScale = 0;
}

void PauseMenu::Hide() {
  engine().time().timeScale = 1;
  if (overlay) overlay->SetActive(false);
}

void PauseMenu::GoToReplay() {
  if (Replay* replay = rp.Get()) {
    replay->EnterReplay();
    // An empty recording keeps the editor closed; the park's controls stay then.
    if (replay->InReplayEditor()) {
      ShowHud(false);
      onEditorOpened.Invoke();
    }
  }
  engine().time().timeScale = 1;
  if (overlay) overlay->SetActive(false);
}

void PauseMenu::BackToMainMenu() {
  engine().time().timeScale = 1;
  engine().LoadScene(0);
}

void PauseMenu::Respawn() {
  Hide();
  if (SkController* s = skater.Get()) s->MoveToSpawnPoint();
}

void PauseMenu::ExitEditor() {
  if (Replay* replay = rp.Get()) replay->ExitReplay();
  ShowHud(true);
}

void PauseMenu::ShowHud(bool shown) {
  // A run that ended while the editor was open shows its results: the sticks and the pause
  // button would sit over the panel's buttons.
  const ArcadePanel* panel = results.Get();
  const bool resultsShown = panel && panel->gameObject()->activeSelf();
  for (auto& part : hud)
    if (part) part->SetActive(shown && !(resultsShown && part == panel->Controls));
}
