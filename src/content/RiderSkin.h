#pragma once
// The rider's body as skin over his bones: the torso and sleeves in the top's material, the
// pelvis and legs in the bottom's, the forearms in the skin's. Each piece is a tube of rings
// around its bones, and the rings about a joint follow both bones it joins, so the body bends
// at the hips, knees, shoulders and elbows instead of breaking into pieces. The head, hands and
// shoes stay rigid on their bones.
#include "engine/graphics/Material.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

struct RiderBones {
  engine::GameObject *hips = nullptr, *spine = nullptr, *chest = nullptr;
  engine::GameObject *leftArm = nullptr, *leftForeArm = nullptr, *rightArm = nullptr, *rightForeArm = nullptr;
  engine::GameObject *leftThigh = nullptr, *leftShin = nullptr, *leftFoot = nullptr;
  engine::GameObject *rightThigh = nullptr, *rightShin = nullptr, *rightFoot = nullptr;
  float foreArmLength = 0;  // elbow to wrist
};

namespace rider_skin {

// Rings per tube's round; more is smoother and costs vertices every frame.
constexpr int kRound = 14;

// Adds the three skinned pieces under `root` (the character object), with the bones where they
// are now taken as the rest pose: call it before the first pose is applied.
void Build(engine::Scene& scene, engine::GameObject* root, const RiderBones& bones, const engine::MaterialPtr& top,
           const engine::MaterialPtr& bottom, const engine::MaterialPtr& skin);

}  // namespace rider_skin
