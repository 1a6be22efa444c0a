#pragma once
// The game clock. `time` is scaled seconds since the application started; `deltaTime` the
// scaled length of the current frame, as far as the clock advanced in it (a frame longer than
// the step cap allows advances the clock by the capped steps only). A time scale of 0 stops the
// clock and the physics steps.
namespace engine {

struct Time {
  double time = 0;      // game clock, seconds
  float deltaTime = 0;  // scaled frame delta, seconds
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;  // length of one physics step, seconds
  float timeScale = 1;           // the game's own pace; the pause overlay sets 0
  // Holds on the clock besides the game's pace (an ad that plays): while any is on the clock
  // stands still, and once the last is let go it runs at whatever timeScale says then, so a
  // game paused meanwhile stays paused.
  int holds = 0;
  int maxStepsPerFrame = 8;  // a slow frame cannot spiral into ever more physics steps
  // The share of a physics step built up since the frame's last step (0..1), set once the
  // frame's steps have run: the picture shows a body that interpolates this far between its
  // last two steps (RigidBody::DrawnPose).
  float stepShare = 0;
  long frameCount = 0;
  bool inFixedStep = false;

  float Now() const { return static_cast<float>(time); }
  float effectiveScale() const { return holds > 0 ? 0.0f : timeScale; }
  bool stopped() const { return effectiveScale() == 0; }
};

}  // namespace engine
