/*
 * Builds a playable level in memory and lets a test work the skater by hand. SetUp switches replay
 * on, registers Build as the scene's builder and loads the scene; Build creates the objects, keeps
 * pointers to them and wires the references between them. After that a test sets the clock with
 * At, feeds stick readings through Sticks or ticks the controller itself, then reads the flags,
 * points and replay samples. The replay setting is global, so TearDown puts back the value found
 * when the fixture was constructed.
 */
#pragma once
// A small level for the skater controller's tests: a frictionless floor, a spawn point, the
// skater (rigid body, box collider on layer 11, grind follower, controller, probes, character
// animator, audio source), the two sticks, three hold buttons, the arcade, the replay and the
// camera rig.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Widget.h"
#include "grind/SplineFollow.h"
#include "menus/Arcade.h"
#include "profile/Settings.h"
#include "replay/Replay.h"
#include "skater/IKFootPlacement.h"
#include "skater/SkController.h"
#include "skater/Skateboard.h"

// The pointers are borrowed from the loaded scene and stay null until SetUp has run. A derived
// fixture with its own SetUp must call this one first, as SoundRig does, before it touches sk or
// scene.
struct SkaterRig : testing::Test {
  engine::Engine engine;
  engine::Scene* scene = nullptr;
  engine::GameObject* skater = nullptr;
  engine::GameObject* spawn = nullptr;
  engine::GameObject* groundChecker = nullptr;
  engine::GameObject* cameraHolder = nullptr;
  SkController* sk = nullptr;
  engine::RigidBody* body = nullptr;
  SplineFollow* follower = nullptr;
  engine::Animator* anim = nullptr;
  Skateboard* board = nullptr;
  engine::Animator* boardAnim = nullptr;
  IKFootPlacement* feet = nullptr;
  engine::AudioSource* audio = nullptr;
  Arcade* arcade = nullptr;
  Replay* replay = nullptr;
  engine::VirtualJoystick* left = nullptr;
  engine::VirtualJoystick* right = nullptr;
  engine::HoldButton* leftTurn = nullptr;
  engine::HoldButton* rightTurn = nullptr;
  engine::HoldButton* pushButton = nullptr;
  // Read while the fixture is constructed, which is before SetUp overwrites the setting; reading
  // it any later would save the forced value.
  bool savedReplay = Settings::Replay;

  // Where the skater stands at the start: on the floor (its box's bottom at y = 0).
  engine::Vec3 spawnPosition{0, 0, 0};

  // The samples are all silence, since tests tell clips apart by name alone. Give variants one
  // trailing digit: "rolling_wood1" minus its last character is the prefix that the sound tests
  // compare.
  static engine::AudioClipPtr Clip(const std::string& name) {
    return std::make_shared<engine::AudioClip>(name, 8000, std::vector<int16_t>(800, 0));
  }

  // There is one state and no transition, so a fired pop trigger leads to no other state; tests
  // look at the trigger itself through PopTrigger.
  static std::shared_ptr<engine::AnimatorController> CharacterController() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddBool("IsGrounded").AddBool("Crouch").AddBool("Switch").AddBool("IsGrinding");
    c->AddTrigger("PopOllie").AddTrigger("PopFlip").AddTrigger("PopHeel");
    c->AddState("Ride");
    return c;
  }

  // The board's trick controller: one trigger per trick name, resting in "zero".
  static std::shared_ptr<engine::AnimatorController> BoardController() {
    auto c = std::make_shared<engine::AnimatorController>();
    // The 13 regular and 13 nollie names must match the trick tables letter for letter, including
    // "BSShov" without an e but "360BSShove" with one. InwardHeel and Hardflip each serve two
    // table rows yet need one trigger.
    for (const char* t : {"Ollie",           "Kickflip",         "Heelflip",
                          "VarialFlip",      "InwardHeel",       "BSShov",
                          "Hardflip",        "VarialHeel",       "FSShov",
                          "TreFlip",         "360BSShove",       "LaserFlip",
                          "360FSShove",      "Nollie",           "NollieKickflip",
                          "NollieHeel",      "NollieVarialFlip", "NollieInwardHeel",
                          "NollieBSShov",    "NollieHardflip",   "NollieVarialHeel",
                          "NollieFSShov",    "NollieTreFlip",    "Nollie360BSShove",
                          "NollieLaserFlip", "Nollie360FSShove"})
      c->AddTrigger(t);
    c->AddState("zero");
    return c;
  }

  void SetUp() override {
    Settings::Replay = true;
    engine.RegisterScene(1, "SkaterTest", [this](engine::Scene& s) { Build(s); });
    // Build runs during this load, so the lines below may use what it created. On failure the
    // assertion leaves SetUp at once, before replay, still null, is dereferenced.
    ASSERT_TRUE(engine.LoadSceneNow(1));
    scene = engine.activeScene();
    replay->Frequency = 0;
  }
  void TearDown() override { Settings::Replay = savedReplay; }

  void Build(engine::Scene& s) {
    using namespace engine;
    GameObject* floor = s.CreateObject("Floor");
    // A box 1 high centred at -0.5 has its top at y = 0, the height the other positions here are
    // measured from.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>(Vec3{200, 1, 200})->material.friction = 0;

    spawn = s.CreateObject("Spawn");
    spawn->tag = "SpawnPoint";
    // Read once, while the scene is being built. A fixture that wants another spawn point must
    // change spawnPosition before SkaterRig::SetUp runs.
    spawn->transform().SetPosition(spawnPosition);

    replay = s.CreateObject("Replay")->AddComponent<Replay>();
    arcade = s.CreateObject("Arcade")->AddComponent<Arcade>();
    left = s.CreateObject("LeftStick")->AddComponent<VirtualJoystick>();
    right = s.CreateObject("RightStick")->AddComponent<VirtualJoystick>();
    leftTurn = s.CreateObject("LeftButton")->AddComponent<HoldButton>();
    rightTurn = s.CreateObject("RightButton")->AddComponent<HoldButton>();
    pushButton = s.CreateObject("PushButton")->AddComponent<HoldButton>();
    cameraHolder = s.CreateObject("CameraHolder");

    skater = s.CreateObject("Skater");
    skater->tag = "Player";
    skater->SetLayer(11);
    skater->transform().SetPosition({5, 3, 5});  // the scene start moves it to the spawn point
    body = skater->AddComponent<RigidBody>();
    body->SetMass(60);
    auto* box = skater->AddComponent<BoxCollider>(Vec3{0.3f, 0.2f, 0.8f});
    // Half the 0.2 height lifts the box so that its bottom lies at the skater's origin; a skater
    // at y = 0 therefore just touches the floor.
    box->center = {0, 0.1f, 0};
    box->material.friction = 0;
    follower = skater->AddComponent<SplineFollow>();
    audio = skater->AddComponent<AudioSource>();
    sk = skater->AddComponent<SkController>();

    groundChecker = s.CreateObject("GroundChecker", skater);
    // Probe height is skater height plus 0.1. SoundRig::Place subtracts the same 0.1, so changing
    // it here means changing it there: Place(0.05f, ...) puts the skater at y = -0.05.
    groundChecker->transform().SetLocalPosition({0, 0.1f, 0});
    GameObject* nose = s.CreateObject("Nose", skater);
    // Nose and tail sit at the two ends of the 0.8 long box, 0.1 above its top.
    nose->transform().SetLocalPosition({0, 0.3f, 0.4f});
    GameObject* tail = s.CreateObject("Tail", skater);
    tail->transform().SetLocalPosition({0, 0.3f, -0.4f});
    GameObject* character = s.CreateObject("Character", skater);
    anim = character->AddComponent<Animator>(CharacterController());
    feet = character->AddComponent<IKFootPlacement>();
    GameObject* boardObject = s.CreateObject("Board", skater);
    boardAnim = boardObject->AddComponent<Animator>(BoardController());
    board = boardObject->AddComponent<Skateboard>();
    board->FootPlacement.Reset(feet);
    board->Character.Reset(character);
    // These targets are children of the board and so turn with it. The first letter of the name
    // picks both the side, z = 0.2 for the front and -0.2 for the back, and the reference to fill.
    for (const char* name : {"FrontFoot", "BackFoot"}) {
      GameObject* target = s.CreateObject(name, boardObject);
      target->transform().SetLocalPosition({0, 0.1f, name[0] == 'F' ? 0.2f : -0.2f});
      (name[0] == 'F' ? feet->FrontFoot : feet->BackFoot).Reset(target);
    }
    // The air targets hang from the skater instead, so a flipping board does not carry them along.
    // Replay samples taken during a trick are expected to hold these positions.
    for (const char* name : {"FrontFootAir", "BackFootAir"}) {
      GameObject* target = s.CreateObject(name, skater);
      target->transform().SetLocalPosition({0, 0.4f, name[0] == 'F' ? 0.2f : -0.2f});
      (name[0] == 'F' ? feet->FrontFootAir : feet->BackFootAir).Reset(target);
    }

    // Everything referenced from here on has to exist already, which is why the wiring comes last.
    // The truck references are left unset; the test that samples truck rotations creates its own
    // trucks.
    sk->arcade.Reset(arcade);
    sk->Skateboard.Reset(board);
    sk->FootPlacement.Reset(feet);
    sk->Nose.Reset(nose);
    sk->Tail.Reset(tail);
    sk->GroundChecker.Reset(groundChecker);
    sk->CameraHolder.Reset(cameraHolder);
    sk->Animator.Reset(anim);
    sk->audioSource.Reset(audio);
    sk->land = {Clip("land0"), Clip("land1")};
    sk->pop = {Clip("pop0")};
    sk->rolling = {Clip("rolling0"), Clip("rolling1")};
    sk->replay.Reset(replay);
    sk->LeftJoystick.Reset(left);
    sk->RightJoystick.Reset(right);
    sk->LeftTurn.Reset(leftTurn);
    sk->RightTurn.Reset(rightTurn);
    sk->PushButton.Reset(pushButton);
  }

  // Sets the game clock for operations called directly (outside RunFrame).
  void At(double t) { engine.time().time = t; }

  // One frame of trick recognition with the sticks at these readings.
  void Sticks(float lx, float ly, float rx, float ry) {
    // Both sticks are set before the single call to Trick, so one call is one consistent frame. A
    // pop needs at least two: Sticks(0, 0, 0, -0.8f) starts the gesture and Sticks(0, 0, 0, 0)
    // releases it as an ollie.
    left->Set({lx, ly});
    right->Set({rx, ry});
    sk->Trick();
  }

  bool AllExtremesZero() const {
    // Compared with exact zero, so even a tiny leftover sweep from an earlier gesture counts as
    // not cleared.
    return sk->L_minYAxis == 0 && sk->L_minXAxis == 0 && sk->L_maxYAxis == 0 && sk->L_maxXAxis == 0 &&
           sk->R_minYAxis == 0 && sk->R_minXAxis == 0 && sk->R_maxYAxis == 0 && sk->R_maxXAxis == 0;
  }

  // The character's pop trigger that is set, or "" for none.
  std::string PopTrigger() const {
    // The first match wins, so an older PopFlip would hide a newer PopHeel. A test that pops twice
    // has to reset the first trigger in between.
    for (const char* t : {"PopOllie", "PopFlip", "PopHeel"})
      if (anim->IsTriggerSet(t)) return t;
    return "";
  }
};
