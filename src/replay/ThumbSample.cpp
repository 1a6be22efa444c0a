/*
 * Samples the skater's controller into one value, merging held buttons, named input buttons and
 * triggers into a bit mask; without a skater or controller the sample stays at its defaults.
 */
#include "replay/ThumbSample.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "skater/SkController.h"

ThumbSample ThumbSample::Read(const engine::GameObject* skater) {
  ThumbSample s;
  const SkController* c = skater ? skater->GetComponent<SkController>() : nullptr;
  if (!c) return s;
  // Summed readings can leave the range: 1.4 is stored as 1.
  auto clamp = [](float v) { return std::clamp(v, -1.0f, 1.0f); };
  s.left = {clamp(c->L_curXAxis), clamp(c->L_curYAxis)};
  s.right = {clamp(c->R_curXAxis), clamp(c->R_curYAxis)};
  const engine::Input& input = skater->scene().engine().input();
  auto held = [](const engine::Ref<engine::HoldButton>& b) { return b && b->pressed; };
  if (held(c->PushButton) || input.GetButton("Push")) s.buttons |= Push;
  // Any trigger pull above 0 counts as held; Push with TurnRight gives 1 | 4 = 5.
  if (held(c->LeftTurn) || input.GetAxis("LTrigger") > 0 || input.GetButton("TurnLeft")) s.buttons |= TurnLeft;
  if (held(c->RightTurn) || input.GetAxis("RTrigger") > 0 || input.GetButton("TurnRight")) s.buttons |= TurnRight;
  return s;
}
