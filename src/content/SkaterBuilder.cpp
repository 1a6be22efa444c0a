#include "content/SkaterBuilder.h"

#include "content/BoardTricks.h"
#include "content/CharacterRig.h"
#include "content/SkaterSounds.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "grind/SplineFollow.h"
#include "profile/Settings.h"
#include "skater/Deck.h"
#include "skater/IKFootPlacement.h"
#include "skater/SkController.h"
#include "skater/Skateboard.h"
#include "skater/Truck.h"
#include "skater/Wheel.h"

using namespace engine;

namespace {

constexpr int kSkaterLayer = 11;
// Ground and lean probes and the trucks see everything but the ignored layer and the
// skater's own colliders.
constexpr uint32_t kProbeMask = kDefaultRaycastLayers & ~LayerBit(kSkaterLayer);
constexpr float kAnkleAboveDeck = CharacterRig::kAnkleHeight;

GameObject* Child(Scene& scene, const char* name, GameObject* parent, Vec3 localPosition, Quat localRotation = {}) {
  GameObject* o = scene.CreateObject(name, parent);
  o->transform().SetLocalPositionAndRotation(localPosition, localRotation);
  return o;
}

void AddShape(GameObject* o, MeshPtr mesh, MaterialPtr material) {
  o->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
}

// The deck seen from the side: a flat middle and two kicktails, extruded across the width.
MeshPtr DeckMesh() {
  const float half = SkaterBuilder::kDeckLength * 0.5f, flat = 0.29f, t = SkaterBuilder::kDeckThickness, rise = 0.045f;
  std::vector<Vec2> profile = {{-half, rise},      {-flat, 0},         {flat, 0},         {half, rise},
                               {half, rise + t},   {flat, t},          {-flat, t},        {-half, rise + t}};
  auto deck = std::make_shared<Mesh>();
  deck->name = "Deck";
  // The profile's x runs along the board: turn the extrusion so it lies along z, width along x.
  deck->Append(*Mesh::Extrude(profile, SkaterBuilder::kDeckWidth), {}, Quat::Euler(0, 90, 0));
  return deck;
}

}  // namespace

SkaterBuilder::Board SkaterBuilder::BuildBoard(Scene& scene, GameObject* parent, float trickDuration, bool live) {
  auto wood = std::make_shared<Material>("Deck", Color{0.78f, 0.6f, 0.4f});
  auto grip = std::make_shared<Material>("Griptape", Color{0.12f, 0.12f, 0.13f});
  auto metal = std::make_shared<Material>("Trucks", Color{0.75f, 0.76f, 0.8f});
  metal->smoothness = 0.7f;
  auto urethane = std::make_shared<Material>("Wheels", Color{0.95f, 0.92f, 0.82f});

  Board b;
  b.object = Child(scene, "Skateboard", parent, {});
  b.tricks = b.object->AddComponent<Animator>(BoardTricks::MakeController(trickDuration));

  b.deck = Child(scene, "Deck", b.object, {0, kDeckBottom, 0});
  AddShape(b.deck, DeckMesh(), wood);
  GameObject* gripTape = Child(scene, "Griptape", b.deck, {0, kDeckThickness + 0.001f, 0});
  AddShape(gripTape, Mesh::Box({kDeckWidth * 0.96f, 0.002f, 0.58f}), grip);
  if (live) {
    b.deck->AddComponent<Deck>();
    auto* c = b.deck->AddComponent<BoxCollider>(Vec3{kDeckWidth, 0.02f, kDeckLength});
    c->center = {0, 0.01f, 0};
    c->material.friction = 0.4f;
    b.colliders.push_back(c);
  }

  const char* truckNames[2] = {"FrontTruck", "BackTruck"};
  const char* axleNames[2] = {"FrontAxle", "BackAxle"};
  const char* wheelNames[4] = {"Wheel FL", "Wheel FR", "Wheel BL", "Wheel BR"};
  for (int i = 0; i < 2; ++i) {
    float z = i == 0 ? kTruckZ : -kTruckZ;
    // A truck rests at a pitch of -90 degrees (its tilt is written as Euler (-90 - a, 0, 0)), so
    // in its own frame x is the axle, z points up and y points back along the board.
    GameObject* truck = Child(scene, truckNames[i], b.object, {0, kWheelRadius, z}, Quat::Euler(-90, 0, 0));
    AddShape(truck, Mesh::Box({0.17f, 0.03f, 0.026f}), metal);  // hanger round the axle
    GameObject* base = Child(scene, "Baseplate", truck, {0, 0, 0.045f});
    AddShape(base, Mesh::Box({0.065f, 0.09f, 0.014f}), metal);
    GameObject* king = Child(scene, "Kingpin", truck, {0, 0.01f, 0.025f});
    AddShape(king, Mesh::Box({0.03f, 0.03f, 0.035f}), metal);
    for (int side = 0; side < 2; ++side) {
      b.anchors[i][side] = Child(scene, side == 0 ? "Anchor L" : "Anchor R", truck, {side == 0 ? -0.09f : 0.09f, 0, 0});
    }
    (i == 0 ? b.frontTruck : b.backTruck) = truck;

    // Wheels spin about their own up axis (Wheel adds to their Euler y), so they hang below an
    // axle object whose up axis lies across the board.
    GameObject* axle = Child(scene, axleNames[i], b.object, {0, kWheelRadius, z}, Quat::Euler(0, 0, 90));
    for (int side = 0; side < 2; ++side) {
      float across = side == 0 ? -0.095f : 0.095f;
      // The axle's up is the board's -x or +x depending on the roll's sense; place by world side.
      Vec3 upInBoard = Quat::Euler(0, 0, 90) * Vec3::Up();
      float along = across / (upInBoard.x != 0 ? upInBoard.x : 1.0f);
      GameObject* wheel = Child(scene, wheelNames[i * 2 + side], axle, {0, along, 0});
      AddShape(wheel, Mesh::Cylinder(kWheelRadius, 0.032f, 14), urethane);
      b.wheels[i * 2 + side] = wheel;
      if (live) {
        wheel->AddComponent<Wheel>();
        auto* c = wheel->AddComponent<SphereCollider>(kWheelRadius);
        c->material.friction = 0;
        b.colliders.push_back(c);
      }
    }
  }

  // Board foot targets: ankles over the bolts, the feet across the board with the toes towards
  // the rider's front (+x), turned as the character is.
  float ankle = kDeckTop + kAnkleAboveDeck;
  b.frontFoot = Child(scene, "FrontFoot", b.object, {-0.06f, ankle, 0.19f}, Quat::Euler(0, 90, 0));
  b.backFoot = Child(scene, "BackFoot", b.object, {-0.06f, ankle, -0.26f}, Quat::Euler(0, 100, 0));
  return b;
}

// The jointed figure on the board with its foot targets: the board targets come with the board,
// the air targets start where the board targets are.
void SkaterBuilder::AddCharacter(Scene& scene, SkaterBuilder& r, const SkaterTuning& tuning) {
  GameObject* frontAir = Child(scene, "FrontFootAir", r.skater, r.board.frontFoot->transform().localPosition(),
                               r.board.frontFoot->transform().localRotation());
  GameObject* backAir = Child(scene, "BackFootAir", r.skater, r.board.backFoot->transform().localPosition(),
                              r.board.backFoot->transform().localRotation());
  CharacterRig figure = CharacterRig::Build(scene, r.skater, "Character");
  r.character = figure.root;
  r.characterAnimator = figure.animator;
  r.feet = r.character->AddComponent<IKFootPlacement>();
  r.feet->FrontFoot = r.board.frontFoot;
  r.feet->BackFoot = r.board.backFoot;
  r.feet->FrontFootAir = frontAir;
  r.feet->BackFootAir = backAir;
  r.feet->FrontFootMaxOffset = tuning.FrontFootMaxOffset;
  r.feet->BackFootMaxOffset = tuning.BackFootMaxOffset;
}

SkaterBuilder SkaterBuilder::Build(Scene& scene, GameObject* spawn, const SkaterTuning& tuning, const SkaterSounds& sounds) {
  SkaterBuilder r;
  r.skater = scene.CreateObject("Skater");
  r.skater->tag = "Player";
  if (spawn) r.skater->transform().SetPositionAndRotation(spawn->transform().position(), spawn->transform().rotation());

  // The wheel base: always on, so the skater keeps standing on the ground while the board's own
  // colliders are off for a trick. Frictionless; the ground's friction is the rolling resistance.
  auto* base = r.skater->AddComponent<BoxCollider>(Vec3{0.19f, 2 * kWheelRadius, 0.5f});
  base->center = {0, kWheelRadius, 0};
  base->material.friction = tuning.WheelFriction;

  r.body = r.skater->AddComponent<RigidBody>();
  r.body->SetMass(tuning.Mass);
  r.body->drag = tuning.Drag;
  r.body->angularDrag = tuning.AngularDrag;
  // Upright until the first landing, which releases every constraint.
  r.body->SetConstraints(kFreezeRotation);

  r.follow = r.skater->AddComponent<SplineFollow>();
  r.audio = r.skater->AddComponent<AudioSource>();
  r.audio->loop = true;  // rolling and grinding loop; pops and landings are one-shots
  r.controller = r.skater->AddComponent<SkController>();

  GameObject* groundChecker = Child(scene, "GroundChecker", r.skater, {0, 0.1f, 0});
  GameObject* nose = Child(scene, "Nose", r.skater, {0, 0.1f, 0.42f});
  GameObject* tail = Child(scene, "Tail", r.skater, {0, 0.1f, -0.42f});

  r.board = BuildBoard(scene, r.skater, tuning.TrickDuration, true);
  r.skateboard = r.board.object->AddComponent<Skateboard>();
  r.frontTruck = r.board.frontTruck->AddComponent<Truck>();
  r.backTruck = r.board.backTruck->AddComponent<Truck>();
  for (int i = 0; i < 2; ++i) {
    Truck* t = i == 0 ? r.frontTruck : r.backTruck;
    t->anchors = {r.board.anchors[i][0], r.board.anchors[i][1]};
    t->LayerMask = kProbeMask;
    t->TruckMaxAngle = tuning.TruckMaxAngle;
    t->TruckAdjust = tuning.TruckAdjust;
    t->TruckMinDist = tuning.TruckMinDist;
    t->TruckMaxDist = tuning.TruckMaxDist;
    t->Skateboard = r.skateboard;
  }

  AddCharacter(scene, r, tuning);

  Skateboard* sb = r.skateboard;
  sb->TrickDuration = tuning.TrickDuration;
  sb->BoneAngle = tuning.BoneAngle;
  sb->MaxFeetRotation = tuning.MaxFeetRotation;
  sb->FootPlacement = r.feet;
  sb->Character = r.character;
  sb->colliders.clear();
  for (Collider* c : r.board.colliders) sb->colliders.push_back(c);

  r.skater->SetLayerRecursively(kSkaterLayer);

  // The camera rig follows the skater from the scene's root (SkController places it).
  r.cameraHolder = scene.CreateObject("CameraHolder");
  r.cameraHolder->transform().SetPositionAndRotation(r.skater->transform().position() + tuning.CameraOffset,
                                                     Quat::Euler(0, r.skater->transform().eulerAngles().y, 0));
  r.cameraObject = Child(scene, "Main Camera", r.cameraHolder, tuning.CameraLocalPosition, Quat::Euler(tuning.CameraPitch, 0, 0));
  r.cameraObject->tag = "MainCamera";
  r.camera = r.cameraObject->AddComponent<Camera>();

  SkController* c = r.controller;
  c->Skateboard = r.skateboard;
  c->Nose = nose;
  c->Tail = tail;
  c->FrontTruck = r.frontTruck;
  c->BackTruck = r.backTruck;
  c->PushForce = tuning.PushForce;
  c->PopOut = tuning.PopOut;
  c->TurnSpeed = tuning.TurnSpeed;
  c->RotateSpeed = tuning.RotateSpeed;
  c->PopForce = Settings::PopForce;  // taken again from the settings when the scene starts
  c->MaxSpeed = Settings::MaxSpeed;
  c->AngleDirChangeLimit = tuning.AngleDirChangeLimit;
  c->CameraHolder = r.cameraHolder;
  c->CameraSmoothFollow = tuning.CameraSmoothFollow;
  c->CameraOffset = tuning.CameraOffset;
  c->Animator = r.characterAnimator;
  c->FootPlacement = r.feet;
  c->audioSource = r.audio;
  c->land = sounds.land;
  c->pop = sounds.pop;
  c->rolling = sounds.rolling;
  c->grind_rail = sounds.grind_rail;
  c->grind_rail_land = sounds.grind_rail_land;
  c->grind_concrete = sounds.grind_concrete;
  c->LayerMask = kProbeMask;
  c->GroundChecker = groundChecker;
  return r;
}

SkaterBuilder SkaterBuilder::BuildPuppet(Scene& scene, const SkaterTuning& tuning) {
  SkaterBuilder r;
  r.skater = scene.CreateObject("ReplayPuppet");
  r.board = BuildBoard(scene, r.skater, tuning.TrickDuration, false);
  AddCharacter(scene, r, tuning);
  // Casts ignore the puppet, and it waits hidden until the replay editor opens.
  r.skater->SetLayerRecursively(kIgnoreRaycastLayer);
  r.skater->SetActive(false);
  return r;
}
