#include "menus/FirstRunGuide.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "menus/GoalTracker.h"
#include "skater/SkController.h"

const char* FirstRunGuide::HintText(const std::string& hint) {
  if (hint == "push") return "Hold PUSH to roll and pick up speed";
  if (hint == "ollie") return "Ollie: pull the RIGHT stick (back foot) down, let go";
  if (hint == "kickflip") return "Kickflip: ollie and flick the LEFT stick down-left";
  if (hint == "turn") return "Turn: hold the < and > buttons";
  if (hint == "grind") return "Grind: ollie onto a rail or ledge and land on it";
  return "";
}

void FirstRunGuide::Start() {
  if (SkController* s = skater.Get()) {
    engine::Ref<FirstRunGuide> self(this);
    s->onTrick.AddListener([self](const std::string& name, int) {
      if (FirstRunGuide* g = self.Get()) {
        g->poppedAny_ = true;
        if (name == "Kickflip") g->kickflipped_ = true;
      }
    });
  }
  Update();
}

std::string FirstRunGuide::CurrentHint() const {
  GoalTracker* tracker = goals.Get();
  if (!tracker) return "";
  for (const char* hint : kHints)
    if (!tracker->progress().HintDone(hint)) return hint;
  return "";
}

void FirstRunGuide::Done(const char* hint) {
  GoalTracker* tracker = goals.Get();
  if (!tracker || tracker->progress().HintDone(hint)) return;
  tracker->progress().SetHintDone(hint);
  tracker->SaveProgress();
}

void FirstRunGuide::Update() {
  SkController* s = skater.Get();
  GoalTracker* tracker = goals.Get();
  // Paused (or stopped for an ad) the hints make way for the overlay.
  const bool skating =
      s && tracker && s->gameObject()->activeInHierarchy() && !scene().builtApart() && !engine().time().stopped();
  if (skating) {
    // A hint is done whenever its move is made, even before its turn comes, so no hint asks
    // for what the player already knows.
    const bool onGround = s->IsGrounded && !s->Bailing;
    if (onGround && s->rb && s->rb->velocity().Length() > pushedSpeed) Done("push");
    if (poppedAny_) Done("ollie");
    if (kickflipped_) Done("kickflip");
    const float yaw = s->transform().eulerAngles().y;
    if (onGround && haveYaw_) {
      float step = std::fmod(yaw - lastYaw_ + 540.0f, 360.0f) - 180.0f;
      turned_ += std::abs(step);
    }
    lastYaw_ = yaw;
    haveYaw_ = true;
    if (turned_ >= turnedDegrees) Done("turn");
    if (s->IsGrinding) Done("grind");
  }
  poppedAny_ = kickflipped_ = false;

  const std::string hint = skating ? CurrentHint() : "";
  if (hintText) hintText->text = hint.empty() ? "" : HintText(hint);

  const bool label = skating && tracker->progress().TricksLanded() < kTricksToLearnSticks;
  for (auto [text, stick] :
       {std::pair{frontFootLabel.Get(), LeftStick.Get()}, std::pair{backFootLabel.Get(), RightStick.Get()}}) {
    if (!text) continue;
    text->gameObject()->SetActive(label && stick && stick->visible());
    if (label) PlaceLabel(text, stick);
  }
}

// Along the top edge of its stick's pad, wherever the layout has put the stick for this screen:
// above the pad an upright layout puts the turn buttons.
void FirstRunGuide::PlaceLabel(engine::Text* label, const engine::VirtualJoystick* stick) {
  if (!stick) return;
  label->anchor = stick->anchor;
  label->offset = {stick->offset.x, stick->offset.y - stick->size.y * 0.5f + label->size.y * 0.5f + 4};
}
