#include "content/SkaterBuilder.h"

#include <utility>

#include "content/BoardTricks.h"
#include "content/CharacterRig.h"
#include "content/SkaterOutfit.h"
#include "content/SkaterSounds.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "replay/Replay.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "grind/SplineFollow.h"
#include "profile/Settings.h"
#include "skater/CameraClearance.h"
#include "skater/Deck.h"
#include "skater/IKFootPlacement.h"
#include "skater/PushAnimation.h"
#include "skater/Combo.h"
#include "skater/SkController.h"
#include "skater/TrickPose.h"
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
constexpr float kBaseHeight = SkaterBuilder::kDeckBottom + 0.02f;
// The sphere swept round the body's centre of mass between steps; smaller than the centre's
// height above the wheels, so rolling on the ground never stops it.
constexpr float kContinuousRadius = 0.04f;
constexpr float kBoardInView = 0.15f;  // over the wheels' bottom: the camera keeps the board in view

GameObject* Child(Scene& scene, const char* name, GameObject* parent, Vec3 localPosition, Quat localRotation = {}) {
  GameObject* o = scene.CreateObject(name, parent);
  o->transform().SetLocalPositionAndRotation(localPosition, localRotation);
  return o;
}

void AddShape(GameObject* o, MeshPtr mesh, MaterialPtr material) {
  o->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
}

// The deck seen from the side, nose at +z: a flat middle and two kicktails.
std::vector<Vec2> DeckLine() {
  const float half = SkaterBuilder::kDeckLength * 0.5f, flat = 0.29f, rise = 0.045f;
  return {{-half, rise}, {-flat, 0}, {flat, 0}, {half, rise}};
}

// The deck's wood, extruded across the width.
MeshPtr DeckMesh() {
  const float t = SkaterBuilder::kDeckThickness;
  const std::vector<Vec2> bottom = DeckLine();
  std::vector<Vec2> profile = bottom;
  for (auto it = bottom.rbegin(); it != bottom.rend(); ++it) profile.push_back({it->x, it->y + t});
  auto deck = std::make_shared<Mesh>();
  deck->name = "Deck";
  // The profile's x runs along the board: turn the extrusion so it lies along z, width along x.
  deck->Append(*Mesh::Extrude(profile, SkaterBuilder::kDeckWidth), {}, Quat::Euler(0, 90, 0));
  return deck;
}

// One face of the deck following its kicktails, `lift` above (or below) the deck's bottom, for a
// texture: the image's top at the nose, unmirrored seen from the side it faces.
MeshPtr DeckFace(const char* name, float lift, bool facingUp, float width) {
  auto face = std::make_shared<Mesh>();
  face->name = name;
  const std::vector<Vec2> line = DeckLine();
  const float half = SkaterBuilder::kDeckLength * 0.5f;
  for (const Vec2& p : line)
    for (float side : {-0.5f, 0.5f}) {
      face->vertices.push_back({side * width, p.y + lift, p.x});
      face->uvs.push_back({facingUp ? 0.5f + side : 0.5f - side, (p.x + half) / (2 * half)});
    }
  const Vec3 outward{0, facingUp ? 1.0f : -1.0f, 0};
  for (uint32_t i = 0; i + 1 < line.size(); ++i) {
    uint32_t a = 2 * i, b = a + 1, c = a + 3, d = a + 2;
    // Clockwise seen from the side it faces.
    const Vec3 n = Vec3::Cross(face->vertices[b] - face->vertices[a], face->vertices[c] - face->vertices[a]);
    if (Vec3::Dot(n, outward) < 0) std::swap(b, d);
    face->indices.insert(face->indices.end(), {a, b, c, a, c, d});
  }
  face->RecalculateNormals();
  return face;
}

}  // namespace

SkaterBuilder::Board SkaterBuilder::BuildBoard(Scene& scene, GameObject* parent, float trickDuration, bool live,
                                               const SkaterOutfit& outfit) {
  auto wood = std::make_shared<Material>("Maple", Color{0.78f, 0.6f, 0.4f});
  auto metal = std::make_shared<Material>("Trucks", Color{0.75f, 0.76f, 0.8f});
  metal->smoothness = 0.7f;

  Board b;
  b.object = Child(scene, "Skateboard", parent, {});
  b.tricks = b.object->AddComponent<Animator>(BoardTricks::MakeController(trickDuration));

  b.deck = Child(scene, "Deck", b.object, {0, kDeckBottom, 0});
  AddShape(b.deck, DeckMesh(), wood);
  // The graphic under the deck, the wear over it and the grip tape on top, each a hair off the
  // wood so they never fight it for the pixel.
  AddShape(Child(scene, "Graphic", b.deck, {}), DeckFace("Graphic", -0.0006f, false, kDeckWidth), outfit.deck);
  AddShape(Child(scene, "DeckWear", b.deck, {}), DeckFace("DeckWear", -0.0012f, false, kDeckWidth), outfit.deckWear);
  AddShape(Child(scene, "Griptape", b.deck, {}),
           DeckFace("Griptape", kDeckThickness + 0.0006f, true, kDeckWidth * 0.97f), outfit.grip);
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
      AddShape(wheel, Mesh::Cylinder(kWheelRadius, 0.032f, 14), outfit.wheels);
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
void SkaterBuilder::AddCharacter(Scene& scene, SkaterBuilder& r, const SkaterTuning& tuning,
                                 const SkaterOutfit& outfit) {
  GameObject* frontAir = Child(scene, "FrontFootAir", r.skater, r.board.frontFoot->transform().localPosition(),
                               r.board.frontFoot->transform().localRotation());
  GameObject* backAir = Child(scene, "BackFootAir", r.skater, r.board.backFoot->transform().localPosition(),
                              r.board.backFoot->transform().localRotation());
  CharacterRig figure = CharacterRig::Build(scene, r.skater, "Character", outfit);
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

SkaterBuilder SkaterBuilder::Build(Scene& scene, GameObject* spawn, const SkaterTuning& tuning,
                                   const SkaterSounds& sounds, const SkaterOutfit& outfit) {
  SkaterBuilder r;
  r.skater = scene.CreateObject("Skater");
  r.skater->tag = "Player";
  if (spawn) r.skater->transform().SetPositionAndRotation(spawn->transform().position(), spawn->transform().rotation());

  // The wheel base: always on, so the skater keeps standing on the ground while the board's own
  // colliders are off for a trick. Frictionless; the ground's friction is the rolling resistance.
  // It reaches up to the deck: a block only as high as the wheels could pass through a ramp's
  // thin surface within one physics step when the board comes down fast with its own colliders off.
  auto* base = r.skater->AddComponent<BoxCollider>(Vec3{0.19f, kBaseHeight, 0.5f});
  base->center = {0, kBaseHeight * 0.5f, 0};
  base->material.friction = tuning.WheelFriction;

  r.body = r.skater->AddComponent<RigidBody>();
  r.body->SetMass(tuning.Mass);
  r.body->drag = tuning.Drag;
  r.body->angularDrag = tuning.AngularDrag;
  // Continuous collision: at top speed the body moves 0.2 m a step, as far as a fence is thick.
  r.body->SetContinuousCollision(kContinuousRadius);
  // Upright until the first landing, which releases every constraint.
  r.body->SetConstraints(kFreezeRotation);
  // The window draws more often than the physics steps: drawn between steps, the rider moves
  // in every frame instead of standing still in one frame of six.
  r.body->interpolation = RigidBodyInterpolation::Interpolate;

  r.follow = r.skater->AddComponent<SplineFollow>();
  r.audio = r.skater->AddComponent<AudioSource>();
  r.audio->loop = true;  // rolling and grinding loop; pops and landings are one-shots
  r.controller = r.skater->AddComponent<SkController>();
  r.combo = r.skater->AddComponent<Combo>();
  r.combo->skater = r.controller;

  GameObject* groundChecker = Child(scene, "GroundChecker", r.skater, {0, 0.1f, 0});
  GameObject* nose = Child(scene, "Nose", r.skater, {0, 0.1f, 0.42f});
  GameObject* tail = Child(scene, "Tail", r.skater, {0, 0.1f, -0.42f});

  r.board = BuildBoard(scene, r.skater, tuning.TrickDuration, true, outfit);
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

  AddCharacter(scene, r, tuning, outfit);
  // After the foot placement, so its foot-goal pass can let the back foot go for a push.
  PushAnimation* push = r.character->AddComponent<PushAnimation>();
  push->Controller = r.controller;
  push->Animator = r.characterAnimator;

  TrickPose* trickPose = r.skater->AddComponent<TrickPose>();
  trickPose->combo = r.combo;
  trickPose->board = r.skateboard;
  trickPose->character = r.character;
  trickPose->AxleZ = kTruckZ;
  trickPose->DeckTop = kDeckTop;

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
  // Placed from the skater every frame, it is drawn where he is drawn, so the camera glides too.
  r.body->drawnAlong.push_back(r.cameraHolder);
  r.cameraObject =
      Child(scene, "Main Camera", r.cameraHolder, tuning.CameraLocalPosition, Quat::Euler(tuning.CameraPitch, 0, 0));
  r.cameraObject->tag = "MainCamera";
  r.camera = r.cameraObject->AddComponent<Camera>();
  // Ramps, walls and ledges keep the camera out; the rider's own colliders do not.
  auto* clearance = r.cameraObject->AddComponent<CameraClearance>();
  clearance->blockingLayers = kDefaultRaycastLayers & ~LayerBit(kSkaterLayer);
  clearance->lowestSeenBelowPivot = tuning.CameraOffset.y - kBoardInView;  // the board, not just his chest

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
  c->rolling_wood = sounds.rolling_wood;
  c->rolling_metal = sounds.rolling_metal;
  c->slam = sounds.slam;
  c->grind_rail = sounds.grind_rail;
  c->grind_rail_land = sounds.grind_rail_land;
  c->grind_concrete = sounds.grind_concrete;
  c->grind_wood = sounds.grind_wood;
  c->slides = sounds.Slides();
  c->pop_snap = sounds.pop_snap;
  c->LayerMask = kProbeMask;
  c->GroundChecker = groundChecker;
  c->BailEnabled = true;
  return r;
}

SkaterBuilder SkaterBuilder::BuildPuppet(Scene& scene, const SkaterTuning& tuning, const SkaterOutfit& outfit) {
  SkaterBuilder r;
  r.skater = scene.CreateObject("ReplayPuppet");
  r.board = BuildBoard(scene, r.skater, tuning.TrickDuration, false, outfit);
  AddCharacter(scene, r, tuning, outfit);
  // Casts ignore the puppet, and it waits hidden until the replay editor opens.
  r.skater->SetLayerRecursively(kIgnoreRaycastLayer);
  r.skater->SetActive(false);
  return r;
}

void SkaterBuilder::AttachPuppetTo(Replay& replay) const {
  skater->SetParent(replay.gameObject(), false);
  replay.anim = characterAnimator;
  replay.Character = character;
  replay.player = skater;
  replay.FootPlacement = feet;
  replay.Skateboard = board.object;
  replay.SkaterAnim = board.tricks;
  replay.FrontTruck = board.frontTruck;
  replay.BackTruck = board.backTruck;
}
