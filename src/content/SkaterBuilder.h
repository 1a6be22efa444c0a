#pragma once
// The live skater as a park scene holds it, and the replay puppet:
//
//   Skater (tag "Player", layer 11): RigidBody, the wheel-base collider, SkController,
//   SplineFollow, AudioSource, Combo
//     GroundChecker, Nose, Tail           probe origins
//     Skateboard: Skateboard, Animator (trick controller "zero" + one state per trick)
//       Deck (kicktails, collider)        Deck; Graphic, DeckWear below, Griptape on top
//       FrontTruck, BackTruck             Truck, each with Anchor L / Anchor R
//       FrontAxle, BackAxle               Wheel FL/FR, BL/BR: Wheel, sphere colliders
//       FrontFoot, BackFoot               board foot targets
//     FrontFootAir, BackFootAir           air foot targets
//     Character: Animator (character controller), IKFootPlacement, the jointed figure
//   CameraHolder -> Main Camera (tag "MainCamera")
//
// The values the scene sets (pushing, turning, pop-out, trick time, board pose, trucks, body,
// camera) are in SkaterTuning (skater/SkaterTuning.h); docs/tuning.md says why each has its value.
#include <vector>

#include "engine/Math.h"
#include "skater/SkaterTuning.h"

namespace engine {
class Animator;
class AudioSource;
class Camera;
class Collider;
class GameObject;
class RigidBody;
class Scene;
}  // namespace engine
class Combo;
class IKFootPlacement;
class SkController;
class SkaterSounds;
class Skateboard;
class SplineFollow;
class Truck;
class SkaterOutfit;
class Replay;

class SkaterBuilder {
 public:
  // The board's geometry, shared by the live board and the puppet's.
  static constexpr float kWheelRadius = 0.027f;
  static constexpr float kDeckBottom = 0.08f, kDeckThickness = 0.012f;
  static constexpr float kDeckLength = 0.8f, kDeckWidth = 0.21f;
  static constexpr float kTruckZ = 0.2f;
  static constexpr float kDeckTop = kDeckBottom + kDeckThickness;

  struct Board {
    engine::GameObject* object = nullptr;
    engine::Animator* tricks = nullptr;
    engine::GameObject* deck = nullptr;
    engine::GameObject* frontTruck = nullptr;
    engine::GameObject* backTruck = nullptr;
    engine::GameObject* anchors[2][2] = {};  // [front, back][left, right]
    engine::GameObject* wheels[4] = {};      // front left, front right, back left, back right
    engine::GameObject* frontFoot = nullptr;
    engine::GameObject* backFoot = nullptr;
    std::vector<engine::Collider*> colliders;  // deck and wheels, off during tricks
  };

  engine::GameObject* skater = nullptr;
  SkController* controller = nullptr;
  Combo* combo = nullptr;  // the combo watching the skater
  engine::RigidBody* body = nullptr;
  SplineFollow* follow = nullptr;
  engine::AudioSource* audio = nullptr;
  Board board;
  Skateboard* skateboard = nullptr;
  Truck* frontTruck = nullptr;
  Truck* backTruck = nullptr;
  engine::GameObject* character = nullptr;
  engine::Animator* characterAnimator = nullptr;
  IKFootPlacement* feet = nullptr;
  engine::GameObject* cameraHolder = nullptr;
  engine::GameObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;

  // The live skater at the spawn point with its camera rig, wearing `outfit`; every reference
  // between its own parts and every tuning value is set. The level's arcade, replay and
  // on-screen controls are wired by the park scene.
  static SkaterBuilder Build(engine::Scene& scene, engine::GameObject* spawn, const SkaterTuning& tuning,
                             const SkaterSounds& sounds, const SkaterOutfit& outfit);
  // The replay puppet: the same figure and board without physics or control behaviours, with
  // its own IKFootPlacement and the live skater's outfit; inactive until the replay editor
  // shows it.
  static SkaterBuilder BuildPuppet(engine::Scene& scene, const SkaterTuning& tuning, const SkaterOutfit& outfit);
  // Hands a built puppet to the replay whose object becomes its body: the figure goes under
  // that object and the replay gets its animators, feet, board and trucks.
  void AttachPuppetTo(Replay& replay) const;
  // The board (deck, trucks, axles, wheels, foot targets, trick animator) under `parent`,
  // wearing the outfit's deck, deck wear, grip and wheels; `live` adds the behaviours and
  // colliders of a ridden board.
  static Board BuildBoard(engine::Scene& scene, engine::GameObject* parent, float trickDuration, bool live,
                          const SkaterOutfit& outfit);
  static void AddCharacter(engine::Scene& scene, SkaterBuilder& r, const SkaterTuning& tuning,
                           const SkaterOutfit& outfit);
};
