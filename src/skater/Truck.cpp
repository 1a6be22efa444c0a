#include "skater/Truck.h"

#include "engine/Math.h"
#include "engine/Scene.h"
#include "skater/SkController.h"
#include "skater/Skateboard.h"

using engine::Vec3;

void Truck::Start() {
  engine::GameObject* player = scene().FindWithTag("Player");
  controller.Reset(player ? player->GetComponent<SkController>() : nullptr);
}

engine::RaycastHit Truck::Probe(int anchor) const {
  if (anchor >= static_cast<int>(anchors.size())) return {};
  const engine::GameObject* origin = anchors[anchor].Get();
  if (!origin) return {};  // an anchor the scene left out finds no ground
  return scene().physics().SphereCast(origin->transform().position(), 0.03f, Vec3{0, -1, 0}, TruckMaxDist, LayerMask);
}

void Truck::Update() {
  const engine::RaycastHit hitA = Probe(0);
  const engine::RaycastHit hitB = Probe(1);
  // A miss reports distance 0.
  const float dA = hitA.hit ? hitA.distance : 0.0f;
  const float dB = hitB.hit ? hitB.distance : 0.0f;
  if (!hitA.hit && !hitB.hit) return;

  // The truck's own last write reads back as 270 + |a|, so while grinding the clamp below
  // always lands on a bound.
  float x = transform().localEulerAngles().x;
  if (hitA.hit && !(dA <= TruckMinDist)) x = x + TruckAdjust;
  if (hitB.hit && !(dB <= TruckMinDist)) x = x - TruckAdjust;
  if (dB < dA) x = -x;
  float a = engine::mathf::Clamp(x, -TruckMaxAngle, TruckMaxAngle);

  const SkController* sk = controller.Get();
  if (!sk || !sk->IsGrinding) a = 0;

  transform().SetLocalEulerAngles({-90 - a, 0, 0});
  if (::Skateboard* board = Skateboard.Get()) board->zRot = a;
}
