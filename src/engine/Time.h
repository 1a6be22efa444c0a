#pragma once
// The game clock. `time` is scaled seconds since the application started; `deltaTime` the
// scaled length of the current frame, as far as the clock advanced in it (a frame longer than
// the step cap allows advances the clock by the capped steps only). A time scale of 0 stops the
// clock and the physics steps.
namespace engine {

struct Time {
  double time = 0;           // game clock, seconds
  float deltaTime = 0;       // scaled frame delta, seconds
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;  // length of one physics step, seconds
  float timeScale = 1;
  int maxStepsPerFrame = 8;  // a slow frame cannot spiral into ever more physics steps
  long frameCount = 0;
  bool inFixedStep = false;

  float Now() const { return static_cast<float>(time); }
};

}  // namespace engine
