#pragma once
// The first-run guide in a park: short hints that teach, one at a time and in order, to push,
// ollie, kickflip, turn and grind. Each leaves once it is done and never comes back (the
// progress file remembers it), and the two sticks carry "front foot" / "back foot" labels until
// the player has landed five tricks.
#include <array>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"
#include "content/TickOrder.h"

class GoalTracker;
class SkController;

class FirstRunGuide : public engine::Behaviour {
 public:
  // The hints in teaching order, by the name the progress file keeps them under.
  static constexpr std::array<const char*, 5> kHints = {"push", "ollie", "kickflip", "turn", "grind"};
  static constexpr int kTricksToLearnSticks = 5;
  static const char* HintText(const std::string& hint);

  engine::Ref<SkController> skater;
  engine::Ref<GoalTracker> goals;  // owns the progress file
  engine::Ref<engine::Text> hintText;
  engine::Ref<engine::Text> frontFootLabel, backFootLabel;
  engine::Ref<engine::VirtualJoystick> LeftStick, RightStick;
  float pushedSpeed = 1.5f;  // m/s on the ground that shows the push was learnt
  float turnedDegrees = 45;  // turned on the ground

  void Start() override;
  void Update() override;
  // After the goal tracker has counted this frame's landings.
  int ExecutionOrder() const override { return tick_order::kFirstRunGuide; }

  // The hint on screen, "" when none.
  std::string CurrentHint() const;

 private:
  void Done(const char* hint);
  void PlaceLabel(engine::Text* label, const engine::VirtualJoystick* stick);

  bool poppedAny_ = false, kickflipped_ = false;
  float turned_ = 0, lastYaw_ = 0;
  bool haveYaw_ = false;
};
