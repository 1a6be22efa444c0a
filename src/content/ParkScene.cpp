#include "content/ParkScene.h"

#include "content/AddWidget.h"
#include "content/ParkBuilder.h"
#include "content/ParkFile.h"
#include "content/SkaterBuilder.h"
#include "content/SkaterSounds.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/Camera.h"
#include "engine/ui/Widget.h"
#include "menus/Arcade.h"
#include "profile/Settings.h"
#include "replay/Replay.h"
#include "skater/IKFootPlacement.h"
#include "skater/SkController.h"

using namespace engine;

namespace {

struct Controls {
  VirtualJoystick* left = nullptr;
  VirtualJoystick* right = nullptr;
  HoldButton* push = nullptr;
  HoldButton* turnLeft = nullptr;
  HoldButton* turnRight = nullptr;
};

// One stick per foot in the lower corners, the turn buttons beside them, push in the middle.
Controls BuildControls(Scene& scene) {
  GameObject* hud = scene.CreateObject("Controls");
  Controls c;
  c.left = AddWidget<VirtualJoystick>(scene, "LeftStick", hud, Anchor::BottomLeft, {190, -190}, {240, 240});
  c.right = AddWidget<VirtualJoystick>(scene, "RightStick", hud, Anchor::BottomRight, {-190, -190}, {240, 240});
  c.turnLeft = AddWidget<HoldButton>(scene, "LeftButton", hud, Anchor::BottomLeft, {400, -80}, {130, 90});
  c.turnLeft->label = "<";
  c.turnRight = AddWidget<HoldButton>(scene, "RightButton", hud, Anchor::BottomRight, {-400, -80}, {130, 90});
  c.turnRight->label = ">";
  c.push = AddWidget<HoldButton>(scene, "PushButton", hud, Anchor::Bottom, {0, -75}, {220, 100});
  c.push->label = "PUSH";
  return c;
}

}  // namespace

void BuildParkScene(Scene& scene, const ParkFile& park) { BuildParkScene(scene, park, SkaterTuning{}); }

void BuildParkScene(Scene& scene, const ParkFile& park, const SkaterTuning& tuning) {
  GameObject* spawn = BuildPark(scene, park);
  const SkaterSounds& sounds = SkaterSounds::Shared();
  SkaterBuilder rig = SkaterBuilder::Build(scene, spawn, tuning, sounds);
  rig.camera->fieldOfView = park.fieldOfView;

  GameObject* arcadeObject = scene.CreateObject("Arcade");
  Arcade* arcade = arcadeObject->AddComponent<Arcade>();
  arcade->text = AddWidget<Text>(scene, "ArcadeTimer", arcadeObject, Anchor::Top, {0, 40}, {300, 50});
  arcade->active = Settings::Arcade;  // the level set-up applies the setting again at start

  SkaterBuilder puppet = SkaterBuilder::BuildPuppet(scene, tuning);
  GameObject* replayObject = scene.CreateObject("Replay");
  replayObject->AddComponent<AudioSource>();  // playback's own sounds
  Replay* replay = replayObject->AddComponent<Replay>();
  replay->anim = puppet.characterAnimator;
  replay->Character = puppet.character;
  replay->player = puppet.skater;
  replay->FootPlacement = puppet.feet;
  replay->Skateboard = puppet.board.object;
  replay->SkaterAnim = puppet.board.tricks;
  replay->FrontTruck = puppet.board.frontTruck;
  replay->BackTruck = puppet.board.backTruck;
  replay->Skater = rig.skater;
  replay->Camera = rig.cameraObject;
  replay->land = sounds.land;
  replay->pop = sounds.pop;
  replay->rolling = sounds.rolling;
  replay->grind = sounds.grind_rail;
  replay->grind.insert(replay->grind.end(), sounds.grind_concrete.begin(), sounds.grind_concrete.end());

  Controls controls = BuildControls(scene);
  SkController* c = rig.controller;
  c->arcade = arcade;
  c->replay = replay;
  c->LeftJoystick = controls.left;
  c->RightJoystick = controls.right;
  c->LeftTurn = controls.turnLeft;
  c->RightTurn = controls.turnRight;
  c->PushButton = controls.push;
}
