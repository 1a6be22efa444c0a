#include "content/BoardTricks.h"

#include <cmath>
#include <map>

using namespace engine;

namespace {

constexpr float kFlip = 360, kShove = 180, kShove360 = 360;
// Kickflips roll one way, heelflips the other; backside shove-its turn the tail behind the
// rider's heels (the tail at -z swings to -x), frontside ones the other way.
constexpr float kKick = -kFlip, kHeel = kFlip, kBS = kShove, kFS = -kShove;
constexpr float kPopPitch = -22;  // the tail snaps down, the nose rises

const std::map<std::string, BoardTricks::Motion>& RegularMotions() {
  static const std::map<std::string, BoardTricks::Motion> m = {
      {"Ollie", {0, 0, kPopPitch}},
      {"Kickflip", {kKick, 0, kPopPitch}},
      {"Heelflip", {kHeel, 0, kPopPitch}},
      {"BSShov", {0, kBS, kPopPitch}},
      {"FSShov", {0, kFS, kPopPitch}},
      {"VarialFlip", {kKick, kBS, kPopPitch}},
      {"InwardHeel", {kHeel, kBS, kPopPitch}},
      {"Hardflip", {kKick, kFS, kPopPitch}},
      {"VarialHeel", {kHeel, kFS, kPopPitch}},
      {"TreFlip", {kKick, kShove360, kPopPitch}},
      {"360BSShove", {0, kShove360, kPopPitch}},
      {"LaserFlip", {kHeel, -kShove360, kPopPitch}},
      {"360FSShove", {0, -kShove360, kPopPitch}},
  };
  return m;
}

// The nollie name of a regular trick.
std::string NollieName(const std::string& regular) {
  if (regular == "Ollie") return "Nollie";
  if (regular == "Heelflip") return "NollieHeel";
  return "Nollie" + regular;
}

}  // namespace

const std::vector<std::string>& BoardTricks::TrickNames() {
  static const std::vector<std::string> names = {
      "Ollie",           "Kickflip",         "Heelflip",      "BSShov",           "FSShov",
      "VarialFlip",      "InwardHeel",       "Hardflip",      "VarialHeel",       "TreFlip",
      "360BSShove",      "LaserFlip",        "360FSShove",    "Nollie",           "NollieKickflip",
      "NollieHeel",      "NollieBSShov",     "NollieFSShov",  "NollieVarialFlip", "NollieInwardHeel",
      "NollieHardflip",  "NollieVarialHeel", "NollieTreFlip", "Nollie360BSShove", "NollieLaserFlip",
      "Nollie360FSShove"};
  return names;
}

bool BoardTricks::MotionOf(const std::string& trickName, Motion& out) {
  for (const auto& [name, motion] : RegularMotions()) {
    if (name == trickName) {
      out = motion;
      return true;
    }
    if (NollieName(name) == trickName) {
      // Mirrored across the board's middle: the nose pops instead of the tail and the turn
      // about the up axis reverses; a roll about the long axis keeps its sense.
      out = {motion.roll, -motion.yaw, -motion.pitch};
      return true;
    }
  }
  return false;
}

std::shared_ptr<AnimationClip> BoardTricks::MakeClip(const std::string& trickName, float length) {
  Motion m;
  MotionOf(trickName, m);
  auto clip = std::make_shared<AnimationClip>();
  clip->name = trickName;
  clip->loop = false;
  AnimationTrack track;
  track.path = "";
  length = std::max(length, 0.05f);
  // Keys close enough that no step turns more than 45 degrees about either axis, so the
  // blend between keys always takes the intended way round.
  const int keys = 16;
  for (int k = 0; k <= keys; ++k) {
    float u = float(k) / keys, t = u * length;
    // The spin starts fast off the flick and settles as the feet catch the board.
    float s = u * (2 - u);
    // The pop tilt snaps in the first fifth and levels out by the middle.
    float tilt = u < 0.2f ? u / 0.2f : std::max(0.0f, 1 - (u - 0.2f) / 0.3f);
    float lift = 0.12f * std::sin(kPi * u);  // the board rises towards the feet
    // The last key is the whole turn: level again, and for a 180 shove-it the nose where the
    // tail was, which on a board with two alike ends is the rest pose the stick pose takes over.
    Quat q = Quat::AngleAxis(m.yaw * s, Vec3::Up()) * Quat::AngleAxis(m.pitch * tilt, Vec3::Right()) *
             Quat::AngleAxis(m.roll * s, Vec3::Forward());
    track.rotations.push_back({t, q});
    track.positions.push_back({t, k == keys ? Vec3::Zero() : Vec3{0, lift, 0}});
  }
  clip->tracks.push_back(std::move(track));
  return clip;
}

std::shared_ptr<AnimatorController> BoardTricks::MakeController(float trickDuration) {
  auto c = std::make_shared<AnimatorController>();
  c->name = "BoardTricks";
  c->AddState("zero");  // no clip: the board's pose is left to Skateboard
  c->defaultState = "zero";
  float length = std::max(0.05f, trickDuration * 0.9f);
  for (const std::string& name : TrickNames()) {
    c->AddTrigger(name);
    c->AddState(name, MakeClip(name, length));
    AnimatorTransition in;
    in.from = "";
    in.to = name;
    in.conditions = {{name, true}};
    in.duration = 0;
    c->AddTransition(in);
    AnimatorTransition out;
    out.from = name;
    out.to = "zero";
    out.exitTime = 1;
    out.duration = 0;
    c->AddTransition(out);
  }
  return c;
}
