#include "content/CharacterRig.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/HairModels.h"
#include "content/RiderSkin.h"
#include "content/SkaterBuilder.h"
#include "content/SkaterOutfit.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/animation/Animator.h"
#include "engine/graphics/MeshRenderer.h"
#include "profile/Haircut.h"

using namespace engine;

namespace {

const char* kHips = "Hips";
const char* kSpine = "Hips/Spine";
const char* kChest = "Hips/Spine/Chest";
const char* kHead = "Hips/Spine/Chest/Head";
const char* kLeftArm = "Hips/Spine/Chest/LeftArm";
const char* kLeftForeArm = "Hips/Spine/Chest/LeftArm/LeftForeArm";
const char* kRightArm = "Hips/Spine/Chest/RightArm";
const char* kRightForeArm = "Hips/Spine/Chest/RightArm/RightForeArm";
const char* kLeftUpLeg = "Hips/LeftUpLeg";
const char* kLeftLeg = "Hips/LeftUpLeg/LeftLeg";
const char* kLeftFoot = "Hips/LeftUpLeg/LeftLeg/LeftFoot";
const char* kRightUpLeg = "Hips/RightUpLeg";
const char* kRightLeg = "Hips/RightUpLeg/RightLeg";
const char* kRightFoot = "Hips/RightUpLeg/RightLeg/RightFoot";

constexpr float kSpineLength = 0.12f, kChestLength = 0.25f, kNeck = 0.24f;
constexpr float kUpperArm = 0.28f, kForeArm = 0.26f;
constexpr float kHipWidth = 0.1f, kShoulderWidth = 0.2f;
// Ankle height of a foot standing on the deck, and of one standing on the ground.
constexpr float kDeckTopAnkle = SkaterBuilder::kDeckTop + CharacterRig::kAnkleHeight,
                kGroundAnkle = CharacterRig::kAnkleHeight;

// The rotation that points a bone hanging straight down along `dir`.
Quat Swing(Vec3 dir) { return Quat::FromToRotation({0, -1, 0}, dir.Normalized()); }

// A pose in the character's frame: limbs as world-like directions (the character's axes),
// torso as rotations. Converted to the bones' local rotations below.
struct Pose {
  float hipsHeight = CharacterRig::kHipsHeight;
  Quat hips, spine, chest, head;
  Vec3 leftArm{-0.35f, -0.9f, 0.1f}, leftForeArm{-0.3f, -0.8f, 0.35f};
  Vec3 rightArm{0.35f, -0.9f, 0.1f}, rightForeArm{0.3f, -0.8f, 0.35f};
  Vec3 leftThigh{-0.09f, -0.93f, 0.3f}, leftShin{-0.07f, -0.93f, -0.3f};
  Vec3 rightThigh{0.09f, -0.93f, 0.3f}, rightShin{0.07f, -0.93f, -0.3f};
};

struct LocalPose {
  std::vector<std::pair<const char*, Quat>> rotations;
  Vec3 hipsPosition;
};

LocalPose ToLocal(const Pose& p) {
  LocalPose l;
  l.hipsPosition = {0, p.hipsHeight, 0};
  Quat chestWorld = p.hips * p.spine * p.chest;
  auto limb = [&](Quat parentWorld, Vec3 upper, Vec3 lower, const char* upperPath, const char* lowerPath) {
    Quat u = Swing(upper), w = Swing(lower);
    l.rotations.push_back({upperPath, parentWorld.Inverse() * u});
    l.rotations.push_back({lowerPath, u.Inverse() * w});
    return w;
  };
  l.rotations.push_back({kHips, p.hips});
  l.rotations.push_back({kSpine, p.spine});
  l.rotations.push_back({kChest, p.chest});
  l.rotations.push_back({kHead, p.head});
  limb(chestWorld, p.leftArm, p.leftForeArm, kLeftArm, kLeftForeArm);
  limb(chestWorld, p.rightArm, p.rightForeArm, kRightArm, kRightForeArm);
  // Feet stay level with the toes forward, whatever the shins do.
  Quat ls = limb(p.hips, p.leftThigh, p.leftShin, kLeftUpLeg, kLeftLeg);
  l.rotations.push_back({kLeftFoot, ls.Inverse()});
  Quat rs = limb(p.hips, p.rightThigh, p.rightShin, kRightUpLeg, kRightLeg);
  l.rotations.push_back({kRightFoot, rs.Inverse()});
  return l;
}

// A clip through the given poses at the given times.
std::shared_ptr<AnimationClip> MakeClip(const std::string& name, bool loop,
                                        const std::vector<std::pair<float, Pose>>& keys) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->loop = loop;
  std::vector<AnimationTrack> tracks;
  for (size_t k = 0; k < keys.size(); ++k) {
    LocalPose l = ToLocal(keys[k].second);
    if (tracks.empty()) {
      tracks.resize(l.rotations.size());
      for (size_t i = 0; i < l.rotations.size(); ++i) tracks[i].path = l.rotations[i].first;
    }
    for (size_t i = 0; i < l.rotations.size(); ++i)
      tracks[i].rotations.push_back({keys[k].first, l.rotations[i].second});
    tracks[0].positions.push_back({keys[k].first, l.hipsPosition});
  }
  clip->tracks = std::move(tracks);
  return clip;
}

Pose Ride() {
  Pose p;
  p.spine = Quat::Euler(8, 0, 0);
  p.head = Quat::Euler(0, -70, 0);  // looking over the front shoulder, where the board goes
  return p;
}

Pose Crouch() {
  Pose p = Ride();
  p.hipsHeight = 0.82f;
  p.spine = Quat::Euler(28, 0, 0);
  p.head = Quat::Euler(-15, -65, 0);
  p.leftThigh = {-0.1f, -0.55f, 0.83f};
  p.leftShin = {-0.05f, -0.75f, -0.66f};
  p.rightThigh = {0.1f, -0.55f, 0.83f};
  p.rightShin = {0.05f, -0.75f, -0.66f};
  p.leftArm = {-0.3f, -0.75f, 0.55f};
  p.rightArm = {0.3f, -0.75f, 0.55f};
  return p;
}

Pose SwitchRide() {
  Pose p = Ride();
  p.chest = Quat::Euler(0, 20, 0);
  p.head = Quat::Euler(0, 55, 0);  // the chest turned: looking over the back shoulder
  return p;
}

// In the air the knees stay bent with the soles on the deck: the board has come up to the feet.
Pose Air() {
  Pose p = Ride();
  p.hipsHeight = 0.825f;
  p.spine = Quat::Euler(18, 0, 0);
  p.leftThigh = {-0.1f, -0.6f, 0.8f};
  p.leftShin = {-0.08f, -0.8f, -0.6f};
  p.rightThigh = {0.1f, -0.6f, 0.8f};
  p.rightShin = {0.08f, -0.8f, -0.6f};
  p.leftArm = {-0.85f, -0.45f, 0.1f};  // arms out for balance
  p.leftForeArm = {-0.9f, -0.2f, 0.3f};
  p.rightArm = {0.85f, -0.45f, 0.1f};
  p.rightForeArm = {0.9f, -0.2f, 0.3f};
  return p;
}

// The snap: the back leg straightens, the front leg drags up the board.
Pose Snap() {
  Pose p = Ride();
  p.hipsHeight = 1.12f;
  p.spine = Quat::Euler(12, 0, 0);
  p.rightThigh = {0.12f, -0.98f, 0.1f};
  p.rightShin = {0.12f, -0.98f, -0.05f};
  p.leftThigh = {-0.1f, -0.5f, 0.86f};
  p.leftShin = {-0.15f, -0.8f, -0.55f};
  p.leftArm = {-0.7f, -0.3f, 0.3f};
  p.rightArm = {0.7f, -0.5f, -0.1f};
  return p;
}

// Both knees pulled up high, so the rising, turning board passes under the feet.
Pose Tuck() {
  Pose p = Air();
  p.hipsHeight = 1.0f;
  p.spine = Quat::Euler(22, 0, 0);
  p.leftThigh = {-0.1f, -0.35f, 0.93f};
  p.leftShin = {-0.08f, -0.9f, -0.42f};
  p.rightThigh = {0.1f, -0.35f, 0.93f};
  p.rightShin = {0.08f, -0.9f, -0.42f};
  return p;
}

// The flick: the front foot kicks off the board's heel-side edge (kickflip) or toe-side edge
// (heelflip), in the character's frame towards -z or +z, while the back knee comes up off the
// popped tail.
Pose Flick(float side) {
  Pose p = Snap();
  p.leftThigh = {-0.35f, -0.6f, 0.5f};  // the knee stays up and forward, clear of the turning board
  p.leftShin = {-0.3f, -0.55f, 0.7f * side};
  p.rightThigh = {0.1f, -0.3f, 0.95f};
  p.rightShin = {0.1f, -0.9f, -0.45f};
  return p;
}

// The thigh and shin directions that put a foot's ankle at `ankle` (the character's frame) with
// the knee bent forward, the way the figure faces.
void LegTo(Pose& p, float side, Vec3 ankle) {
  const Vec3 hip{side * kHipWidth, p.hipsHeight - 0.05f, 0};
  Vec3 reach = ankle - hip;
  const float most = CharacterRig::kThighLength + CharacterRig::kShinLength - 0.001f;
  if (reach.Length() > most) reach = reach.Normalized() * most;
  const Vec3 along = reach.Normalized();
  Vec3 forward = Vec3{0, 0, 1} - along * Vec3::Dot(Vec3{0, 0, 1}, along);
  const float half = reach.Length() * 0.5f;
  const float bend = std::sqrt(std::max(0.0f, CharacterRig::kThighLength * CharacterRig::kThighLength - half * half));
  const Vec3 knee = along * half + forward.Normalized() * bend;
  (side < 0 ? p.leftThigh : p.rightThigh) = knee;
  (side < 0 ? p.leftShin : p.rightShin) = reach - knee;
}

// Pushing: the front foot stays on the board, the back foot swings down beside it on the toe
// side, plants ahead, kicks back along the ground and comes up again.
Pose Push(Vec3 backAnkle) {
  Pose p = Ride();
  p.hipsHeight = 0.93f;
  p.spine = Quat::Euler(14, 0, 0);
  p.chest = Quat::Euler(0, -15, 0);  // turned a little towards the nose
  p.head = Quat::Euler(0, -60, 0);
  LegTo(p, -1, {-0.19f, kDeckTopAnkle, -0.06f});
  LegTo(p, 1, backAnkle);
  p.leftArm = {-0.4f, -0.85f, 0.25f};
  p.rightArm = {0.3f, -0.85f, -0.25f};
  return p;
}

Pose Grind() {
  Pose p = Crouch();
  p.hipsHeight = 0.9f;
  p.spine = Quat::Euler(18, 0, 0);
  p.head = Quat::Euler(-5, -70, 0);
  p.leftArm = {-0.9f, -0.35f, 0.2f};
  p.leftForeArm = {-0.95f, -0.1f, 0.2f};
  p.rightArm = {0.9f, -0.35f, 0.2f};
  p.rightForeArm = {0.95f, -0.1f, 0.2f};
  return p;
}

// At ease beside the board: legs straight under the hips, arms hanging, looking ahead.
Pose Stand() {
  Pose p;
  p.hipsHeight = 1.0f;
  p.spine = Quat::Euler(2, 0, 0);
  p.leftArm = {-0.2f, -1, 0.02f};
  p.leftForeArm = {-0.12f, -1, 0.12f};
  p.rightArm = {0.2f, -1, 0.02f};
  p.rightForeArm = {0.12f, -1, 0.12f};
  p.leftThigh = {-0.06f, -1, 0.01f};
  p.leftShin = {-0.04f, -1, -0.01f};
  p.rightThigh = {0.06f, -1, 0.01f};
  p.rightShin = {0.04f, -1, -0.01f};
  return p;
}

// Breathing: the chest and head rise a little and the head turns towards the camera's side.
Pose Breathe() {
  Pose p = Stand();
  p.chest = Quat::Euler(-2, 0, 0);
  p.head = Quat::Euler(-3, 8, 0);
  return p;
}

Pose Bob(Pose p, float dy) {
  p.hipsHeight += dy;
  return p;
}

AnimatorTransition When(const char* from, const char* to, std::vector<TransitionCondition> conditions,
                        float duration = 0.12f) {
  AnimatorTransition t;
  t.from = from;
  t.to = to;
  t.conditions = std::move(conditions);
  t.duration = duration;
  return t;
}

std::shared_ptr<AnimatorController> MakeController() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "Character";
  c->AddBool("IsGrounded", true).AddBool("Crouch").AddBool("Switch").AddBool("IsGrinding").AddBool("Push");
  c->AddTrigger("PopOllie").AddTrigger("PopFlip").AddTrigger("PopHeel");

  c->AddState("Ride", MakeClip("Ride", true, {{0, Ride()}, {1.0f, Bob(Ride(), -0.015f)}, {2.0f, Ride()}}));
  c->AddState("Crouch", MakeClip("Crouch", true, {{0, Crouch()}, {1.0f, Bob(Crouch(), -0.01f)}, {2.0f, Crouch()}}));
  c->AddState("Switch",
              MakeClip("Switch", true, {{0, SwitchRide()}, {1.0f, Bob(SwitchRide(), -0.015f)}, {2.0f, SwitchRide()}}));
  c->AddState("Air", MakeClip("Air", true, {{0, Air()}, {1.0f, Bob(Air(), 0.008f)}, {2.0f, Air()}}));
  // The pops come down into the air pose as the board's trick (0.45 s) brings it back under the feet.
  c->AddState("PopOllie",
              MakeClip("PopOllie", false, {{0, Crouch()}, {0.1f, Snap()}, {0.22f, Tuck()}, {0.46f, Air()}}));
  c->AddState("PopFlip", MakeClip("PopFlip", false,
                                  {{0, Crouch()}, {0.1f, Snap()}, {0.2f, Flick(-1)}, {0.3f, Tuck()}, {0.46f, Air()}}));
  c->AddState("PopHeel", MakeClip("PopHeel", false,
                                  {{0, Crouch()}, {0.1f, Snap()}, {0.2f, Flick(1)}, {0.3f, Tuck()}, {0.46f, Air()}}));
  c->AddState("Push", MakeClip("Push", true,
                               {{0, Push({0.2f, 0.24f, 0.2f})},
                                {0.18f, Push({-0.12f, kGroundAnkle, 0.27f})},
                                {0.5f, Push({0.42f, kGroundAnkle, 0.25f})},
                                {0.68f, Push({0.4f, 0.26f, 0.12f})},
                                {0.85f, Push({0.2f, 0.24f, 0.2f})}}));
  c->AddState("Grind", MakeClip("Grind", true, {{0, Grind()}, {0.6f, Bob(Grind(), 0.02f)}, {1.2f, Grind()}}));
  c->defaultState = "Ride";

  // Pops and grinds interrupt whatever the rider is doing.
  for (const char* pop : {"PopOllie", "PopFlip", "PopHeel"}) c->AddTransition(When("", pop, {{pop, true}}, 0.05f));
  c->AddTransition(When("", "Grind", {{"IsGrinding", true}}, 0.1f));

  for (const char* pop : {"PopOllie", "PopFlip", "PopHeel"}) {
    AnimatorTransition done = When(pop, "Air", {}, 0.15f);
    done.exitTime = 1;
    c->AddTransition(done);
  }
  c->AddTransition(When("Grind", "Air", {{"IsGrinding", false}}, 0.1f));
  c->AddTransition(When("Air", "Switch", {{"IsGrounded", true}, {"Switch", true}}, 0.08f));
  c->AddTransition(When("Air", "Ride", {{"IsGrounded", true}}, 0.08f));

  for (const char* ground : {"Ride", "Crouch", "Switch", "Push"})
    c->AddTransition(When(ground, "Air", {{"IsGrounded", false}}, 0.15f));
  for (const char* riding : {"Ride", "Switch"})
    c->AddTransition(When(riding, "Push", {{"Push", true}, {"Crouch", false}}, 0.15f));
  c->AddTransition(When("Push", "Crouch", {{"Crouch", true}}));
  c->AddTransition(When("Push", "Switch", {{"Push", false}, {"Switch", true}}, 0.2f));
  c->AddTransition(When("Push", "Ride", {{"Push", false}}, 0.2f));
  c->AddTransition(When("Ride", "Crouch", {{"Crouch", true}}));
  c->AddTransition(When("Ride", "Switch", {{"Switch", true}}, 0.2f));
  c->AddTransition(When("Switch", "Crouch", {{"Crouch", true}}));
  c->AddTransition(When("Switch", "Ride", {{"Switch", false}}, 0.2f));
  c->AddTransition(When("Crouch", "Switch", {{"Crouch", false}, {"Switch", true}}));
  c->AddTransition(When("Crouch", "Ride", {{"Crouch", false}}));
  return c;
}

std::shared_ptr<AnimatorController> MakeStandController() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "Standing";
  c->AddState("Stand", MakeClip("Stand", true, {{0, Stand()}, {1.8f, Breathe()}, {3.6f, Stand()}}));
  c->defaultState = "Stand";
  return c;
}

GameObject* Bone(Scene& scene, const char* name, GameObject* parent, Vec3 localPosition) {
  GameObject* b = scene.CreateObject(name, parent);
  b->transform().SetLocalPosition(localPosition);
  return b;
}

// A shape hung on a bone: a child object so the bone's own origin stays at the joint.
void Shape(Scene& scene, GameObject* bone, MeshPtr mesh, MaterialPtr material, Vec3 offset) {
  GameObject* s = scene.CreateObject(bone->name + "Shape", bone);
  s->transform().SetLocalPosition(offset);
  s->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
}

void ApplyPose(GameObject* root, const Pose& pose) {
  LocalPose l = ToLocal(pose);
  for (auto& [path, q] : l.rotations)
    if (GameObject* o = root->Find(path)) o->transform().SetLocalRotation(q);
  if (GameObject* h = root->Find(kHips)) h->transform().SetLocalPosition(l.hipsPosition);
}

}  // namespace

std::shared_ptr<AnimatorController> CharacterRig::Controller() {
  static const std::shared_ptr<AnimatorController> controller = MakeController();
  return controller;
}

CharacterRig CharacterRig::BuildFigure(Scene& scene, GameObject* parent, const std::string& name,
                                       const SkaterOutfit& outfit) {
  const MaterialPtr& top = outfit.top;
  const MaterialPtr& bottom = outfit.bottom;
  const MaterialPtr& skin = outfit.skin;

  CharacterRig rig;
  rig.root = scene.CreateObject(name, parent);

  GameObject* hips = Bone(scene, "Hips", rig.root, {0, kHipsHeight, 0});
  GameObject* spine = Bone(scene, "Spine", hips, {0, kSpineLength * 0.5f, 0});
  GameObject* chest = Bone(scene, "Chest", spine, {0, kSpineLength, 0});
  GameObject* head = Bone(scene, "Head", chest, {0, kNeck, 0});
  Shape(scene, head, Mesh::Capsule(0.035f, 0.1f), skin, {0, 0.03f, 0});
  const Vec3 skull{0, 0.15f, 0.01f};
  Shape(scene, head, Mesh::Sphere(HairModels::kHeadRadius), skin, skull);

  // The hair models sit on the skull. The haircut shows the chosen one now, for a rider that
  // waits hidden (the replay puppet), and again when its scene starts.
  auto hairColour = std::make_shared<Material>("Hair", Color{0.22f, 0.14f, 0.08f});
  rig.haircut = rig.root->AddComponent<Haircut>();
  for (int i = 0; i < HairModels::kCount; ++i) {
    GameObject* hair = scene.CreateObject("Hair " + HairModels::Name(i), head);
    hair->transform().SetLocalPosition(skull);
    hair->AddComponent<MeshRenderer>(HairModels::Build(i), hairColour);
    rig.haircut->Haircuts.emplace_back(hair);
  }
  rig.haircut->UpdateHair();

  // The torso, the arms and the legs are one skin over the bones (content/RiderSkin); the
  // hands and the shoes are rigid on theirs.
  RiderBones bones;
  bones.hips = hips, bones.spine = spine, bones.chest = chest;
  bones.foreArmLength = kForeArm;
  for (int side : {-1, 1}) {
    bool left = side < 0;
    GameObject* arm =
        Bone(scene, left ? "LeftArm" : "RightArm", chest, {side * kShoulderWidth, kChestLength - 0.03f, 0});
    GameObject* fore = Bone(scene, left ? "LeftForeArm" : "RightForeArm", arm, {0, -kUpperArm, 0});
    Shape(scene, fore, Mesh::Sphere(0.045f), skin, {0, -kForeArm - 0.03f, 0});

    GameObject* thigh = Bone(scene, left ? "LeftUpLeg" : "RightUpLeg", hips, {side * kHipWidth, -0.05f, 0});
    GameObject* shin = Bone(scene, left ? "LeftLeg" : "RightLeg", thigh, {0, -kThighLength, 0});
    GameObject* foot = Bone(scene, left ? "LeftFoot" : "RightFoot", shin, {0, -kShinLength, 0});
    Shape(scene, foot, Mesh::Box({0.1f, kAnkleHeight, 0.27f}), outfit.shoes, {0, -kAnkleHeight * 0.5f, 0.06f});
    (left ? rig.leftFoot : rig.rightFoot) = foot;
    (left ? bones.leftArm : bones.rightArm) = arm;
    (left ? bones.leftForeArm : bones.rightForeArm) = fore;
    (left ? bones.leftThigh : bones.rightThigh) = thigh;
    (left ? bones.leftShin : bones.rightShin) = shin;
    (left ? bones.leftFoot : bones.rightFoot) = foot;
  }
  rider_skin::Build(scene, rig.root, bones, top, bottom, skin);
  rig.hips = hips;
  rig.head = head;
  return rig;
}

CharacterRig CharacterRig::Build(Scene& scene, GameObject* parent, const std::string& name,
                                 const SkaterOutfit& outfit) {
  CharacterRig rig = BuildFigure(scene, parent, name, outfit);
  rig.root->transform().SetLocalRotation(Quat::Euler(0, 90, 0));
  ApplyPose(rig.root, Ride());

  rig.animator = rig.root->AddComponent<Animator>(Controller());
  rig.animator->ikPass = true;
  rig.animator->legs[0] = {rig.root->Find(kLeftUpLeg), rig.root->Find(kLeftLeg), rig.leftFoot};
  rig.animator->legs[1] = {rig.root->Find(kRightUpLeg), rig.root->Find(kRightLeg), rig.rightFoot};
  return rig;
}

CharacterRig CharacterRig::BuildStanding(Scene& scene, GameObject* parent, const std::string& name,
                                         const SkaterOutfit& outfit) {
  static const std::shared_ptr<AnimatorController> standing = MakeStandController();
  CharacterRig rig = BuildFigure(scene, parent, name, outfit);
  ApplyPose(rig.root, Stand());
  rig.animator = rig.root->AddComponent<Animator>(standing);
  return rig;
}
