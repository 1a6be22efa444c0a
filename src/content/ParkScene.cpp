#include "content/ParkScene.h"

#include "content/AddWidget.h"
#include "content/PauseAndEditorBuilder.h"
#include "content/ParkBuilder.h"
#include "content/ParkFile.h"
#include "content/ArcadeAndFeedbackBuilder.h"
#include "content/InterfaceSounds.h"
#include "content/MusicLoop.h"
#include "content/ParkAmbience.h"
#include "content/SkaterBuilder.h"
#include "content/SkaterOutfit.h"
#include "content/SkaterSounds.h"
#include "content/TouchLayout.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/Camera.h"
#include "engine/ui/Widget.h"
#include "menus/Arcade.h"
#include "menus/LoadSettings.h"
#include "menus/PauseMenu.h"
#include "replay/Replay.h"
#include "replay/ReplayLibrary.h"
#include "skater/IKFootPlacement.h"
#include "skater/SkController.h"

using namespace engine;

namespace {

void BuildParkScene(Scene& scene, const ParkFile& park, const SkaterTuning& tuning,
                    std::shared_ptr<SessionParks> parks) {
  GameObject* spawn = BuildPark(scene, park);
  const SkaterSounds& sounds = SkaterSounds::Shared();
  // Built first: a park started on its own reads the saved settings and profile here. A park
  // built apart for its picture shows the built-in outfit, so the picture is every player's,
  // and the player's images are not decoded again for it (nor does the picture set the run's
  // profile).
  const SkaterOutfit outfit = scene.builtApart() ? SkaterOutfit::BuiltIn() : SkaterOutfit::ForPark(scene.engine());
  SkaterBuilder rig = SkaterBuilder::Build(scene, spawn, tuning, sounds, outfit);
  rig.camera->fieldOfView = park.fieldOfView;

  Arcade* arcade = BuildArcadeRun(scene);

  // The replay's object is the puppet's body: playback moves it, and the rig below it is the
  // part the editor shows and hides.
  GameObject* replayObject = scene.CreateObject("Replay");
  // Playback's own sounds: rolling and grinding loop like the live skater's, pops and landings
  // are one-shots over them.
  replayObject->AddComponent<AudioSource>()->loop = true;
  Replay* replay = replayObject->AddComponent<Replay>();
  SkaterBuilder puppet = SkaterBuilder::BuildPuppet(scene, tuning, outfit);
  puppet.AttachPuppetTo(*replay);
  replay->Skater = rig.skater;
  replay->Camera = rig.cameraObject;
  replay->land = sounds.land;
  replay->pop = sounds.pop;
  replay->rolling = sounds.rolling;
  replay->grind = sounds.grind_rail;
  replay->grind.insert(replay->grind.end(), sounds.grind_concrete.begin(), sounds.grind_concrete.end());
  replay->rollings = sounds.Rollings();
  replay->grinds = sounds.Grinds();
  replay->slides = sounds.Slides();
  replay->grindStrike = sounds.grind_rail_land;
  replay->slam = sounds.slam;
  replay->popSnap = sounds.pop_snap;

  TouchLayout* controls = TouchLayout::Build(scene);
  SkController* c = rig.controller;
  c->arcade = arcade;
  c->replay = replay;
  c->LeftJoystick = controls->LeftStick;
  c->RightJoystick = controls->RightStick;
  c->LeftTurn = controls->LeftButton;
  c->RightTurn = controls->RightButton;
  c->PushButton = controls->PushButton;
  BuildTrickFeedback(scene, rig.controller, arcade, controls->gameObject());
  BuildComboHud(scene, rig.combo, arcade);
  BuildParkGoals(scene, park, rig.controller, rig.combo, arcade, controls->gameObject(), controls->LeftStick.Get(),
                 controls->RightStick.Get());

  GameObject* levelSetup = scene.CreateObject("LevelSetup");
  LoadSettings* loader = levelSetup->AddComponent<LoadSettings>();
  loader->Cam = rig.camera;
  loader->defaultCamFov = park.fieldOfView;
  loader->PostProcessing = scene.Find("PostProcessing");
  loader->Terrain = scene.Find("Terrain");
  loader->Replay = replay;
  loader->Arcade = arcade;

  PauseMenu* pause = BuildPauseMenu(scene, *replay, *c, controls->gameObject());
  pause->results = arcade->ArcadePanel;
  BuildReplayEditor(scene, *replay, *loader, *pause, park.path, std::move(parks));
  ParkAmbience::AddTo(scene, park.ambience);
  InterfaceSounds::AddTo(scene);
  MusicPlayer::AddTo(scene);
}

}  // namespace

void BuildParkScene(Scene& scene, const ParkFile& park) { BuildParkScene(scene, park, kGameTuning, nullptr); }

void BuildParkScene(Scene& scene, const ParkFile& park, const SkaterTuning& tuning) {
  BuildParkScene(scene, park, tuning, nullptr);
}

void BuildParkScene(Scene& scene, const ParkFile& park, std::shared_ptr<SessionParks> parks) {
  BuildParkScene(scene, park, kGameTuning, std::move(parks));
}
