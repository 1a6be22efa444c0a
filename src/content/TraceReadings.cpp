/*
 * Copies values out of the running scene into plain structs that stay readable after the scene has
 * moved on. Each reader looks its object up afresh on every call, so no pointer is kept between
 * calls, and gives nothing when that object is absent. Parts the object merely lacks leave the
 * struct's defaults in place. WatchSkater works the other way round: it leaves a listener behind
 * that reports tricks as they come.
 */
#include "content/TraceReadings.h"

#include "content/SkaterOutfit.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "grind/SplineFollow.h"
#include "menus/Arcade.h"
#include "profile/Haircut.h"
#include "replay/Replay.h"
#include "skater/SkController.h"

namespace {
// A tagged object without an SkController gives null; the wider search runs only when no tagged
// object was found.
SkController* FindSkater(engine::Scene& scene) {
  engine::GameObject* player = scene.FindWithTag("Player");
  if (player) return player->GetComponent<SkController>();
  // The skater is away (inactive) while the replay editor is open.
  return scene.FindComponent<SkController>();
}
}  // namespace

std::optional<SkaterSnapshot> ReadSkater(engine::Scene& scene) {
  SkController* skater = FindSkater(scene);
  if (!skater) return std::nullopt;
  SkaterSnapshot s;
  s.position = skater->transform().position();
  // While grinding the follower carries the body with its motion zeroed: report the rail speed.
  if (skater->IsGrinding && skater->SplineFollow && skater->SplineFollow->follow)
    s.speed = skater->SplineFollow->Speed;
  else if (skater->rb)
    s.speed = skater->rb->velocity().Length();
  s.yaw = skater->transform().eulerAngles().y;
  s.bails = skater->bails;
  s.grounded = skater->IsGrounded;
  s.grinding = skater->IsGrinding;
  s.fakie = skater->IsFakie();
  // Without an arcade or a replay these counts stay 0, the same as a fresh run.
  if (skater->arcade) s.points = skater->arcade->points;
  if (skater->replay) s.replayFrames = skater->replay->frameCount();
  return s;
}

std::optional<SkaterLook> ReadSkaterLook(engine::Scene& scene) {
  SkController* skater = FindSkater(scene);
  if (!skater) return std::nullopt;
  SkaterLook look;
  look.outfit = SkaterOutfit::ItemsWornBy(*skater->gameObject());
  if (const Haircut* hair = skater->gameObject()->GetComponentInChildren<Haircut>(true))
    look.haircut = hair->ShownIndex();
  return look;
}

std::optional<EditorSnapshot> ReadEditor(engine::Scene& scene) {
  Replay* replay = scene.FindComponent<Replay>();
  if (!replay) return std::nullopt;
  EditorSnapshot e;
  e.editor = replay->InReplayEditor();
  e.playing = replay->isPlaying;
  e.replayFrame = replay->currentFrame;
  e.puppet = replay->transform().position();
  e.keyframes = static_cast<int>(replay->CameraKeyFrames.size());
  // hasCamera tells a missing camera from one that stands at the origin.
  if (engine::Camera* camera = engine::RenderingCamera(scene)) {
    e.hasCamera = true;
    e.cameraPosition = camera->transform().position();
    e.cameraFov = camera->fieldOfView;
  }
  return e;
}

bool WatchSkater(engine::Scene& scene, std::function<void(const std::string&, int)> onTrick) {
  SkController* skater = FindSkater(scene);
  if (!skater) return false;
  // The listener holds its own copy of the callback. Each call adds another, so watching twice
  // reports every trick twice.
  skater->onTrick.AddListener([onTrick](const std::string& name, int points) { onTrick(name, points); });
  return true;
}
