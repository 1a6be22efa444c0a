#pragma once
// A skate park as data: the JSON park file (format in docs/parks.md) read and checked into
// plain values. Building the scene objects from it is ParkBuilder's job.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/ParkAmbience.h"
#include "content/Surface.h"
#include "content/SurfaceTextures.h"
#include "engine/Math.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Color.h"

struct ParkMaterial {
  std::string name;
  engine::Color color;
  float smoothness = 0.2f;
  float friction = 0.04f;                           // the wheels' grip; the rolling resistance is half of it
  Surface surface = Surface::Concrete;              // what the wheels sound like on it
  SurfaceLook look = SurfaceLook::BrushedConcrete;  // the pictures laid on it
  bool surfaceNamed = false;                        // the file (or the built-in material) says which surface
};

struct ParkElement {
  enum class Kind { Ground, Box, Ramp, QuarterPipe, Stairs, Rail, Ledge, Terrain, Pyramid, Bowl, Hubba, Fence };
  // Sides of an element in its own frame, for pyramids' banks and a bowl's open side.
  enum Side { Front = 1, Right = 2, Back = 4, Left = 8 };
  Kind kind = Kind::Box;
  std::string name;
  std::string material;
  engine::Vec3 position;  // the middle of the element's footprint at its base
  float yaw = 0;          // degrees about the up axis
  engine::Vec3 size;      // ground: x and z; box, ramp, ledge: x, y, z

  // Quarter pipe and bowl (height also for fences); `coping` lays a metal grind path (layer
  // 10) along the lip.
  float width = 0, radius = 0, height = 0, deck = 0;
  bool coping = false;
  int openSide = 0;  // bowl: the Side without a wall, 0 for none
  // Pyramid: the Sides that slope, each over `run` metres.
  int sides = 0;
  float run = 0;
  // Hubba: how much higher its +z end is than its -z end.
  float rise = 0;
  // Fence: how thick its walls are.
  float thickness = 0;
  // Stairs.
  int steps = 0;
  float stepHeight = 0, stepDepth = 0;
  // Rails and ledges: the layer of the grind path (9 ledge, 10 metal rail, 12 slow rail).
  int layer = 0;
  std::vector<engine::Vec3> points;  // rail: the grind path (the rail's top line), world
  std::vector<float> floors;         // rail: where each post stands (world height)
  bool posts = true;
  // Terrain: hills of `height` around a flat middle square of `flat` metres.
  int resolution = 0;
  float flat = 0;
  int seed = 0;
};

// An axis-aligned box in the park: `position` is the middle of its base, `size` its extent.
struct ParkVolume {
  engine::Vec3 position;
  engine::Vec3 size;
  bool Contains(engine::Vec3 p) const;
  bool Overlaps(const ParkVolume& other) const;
};

// A named gap: leaving the ground (or a rail) inside `from` and coming down inside `to` in the
// same jump clears it, for its points in the running combo.
struct ParkGap {
  std::string name;
  int points = 0;
  ParkVolume from, to;
};

// One goal of the park's goals page (kinds and keys in docs/parks.md).
struct ParkGoal {
  enum class Kind { Score, Gap, Grind, Manual, Combo, Letters };
  Kind kind = Kind::Score;
  std::string id;       // stable key of its progress
  std::string text;     // what the goals page and the toast say
  int points = 0;       // score: arcade points in one run
  int count = 0;        // combo: tricks in one combo
  std::string gap;      // gap: the gap's name
  std::string trick;    // gap: the trick popped over it ("" for any jump)
  std::string rail;     // grind: the rail's or ledge's name
  float length = 0;     // grind: metres along it in one grind
  ParkVolume from, to;  // manual: held without a break from one volume into the other
};

class ParkFile {
 public:
  std::string path;  // the file it came from, for messages
  std::string name;

  // Sky, sun and camera.
  engine::Color skyTop{0.32f, 0.55f, 0.88f, 1};
  engine::Color skyHorizon{0.78f, 0.86f, 0.95f, 1};
  engine::Color fogColor{0.75f, 0.82f, 0.9f, 1};
  float fogStart = 60, fogEnd = 260;
  engine::Environment::Skyline skyline = engine::Environment::Skyline::Hills;
  float sunPitch = 50, sunYaw = -30, sunIntensity = 1.1f, sunAmbient = 0.35f;
  engine::Color sunColor{1, 0.97f, 0.9f, 1};
  float fieldOfView = 68;
  Ambience ambience = Ambience::Birds;  // the park's air (ParkAmbience)
  // Where the menu's picture of the park is taken from; without one, from behind and above the
  // spawn point looking ahead.
  bool hasPreview = false;
  engine::Vec3 previewPosition, previewTarget;

  engine::Vec3 spawnPosition;
  float spawnYaw = 0;

  std::vector<ParkMaterial> materials;  // the built-in ones first, then the file's own
  std::vector<ParkElement> elements;

  std::vector<ParkGap> gaps;
  std::vector<engine::Vec3> letters;  // none, or the five letters' places (S, K, A, T, E)
  std::vector<ParkGoal> goals;
  // SHA-256 sums of the file's earlier versions that ride exactly as this one (only their looks
  // or sound differ): replays skated in them still play here.
  std::vector<std::array<uint8_t, 32>> earlierVersions;
  static constexpr int kLetterCount = 5;
  static constexpr int kMaxGoals = 10;

  const ParkGap* FindGap(const std::string& gapName) const;

  const ParkMaterial* FindMaterial(const std::string& materialName) const;
  const ParkElement* FindElement(const std::string& elementName) const;

  // Reads and checks a park file. On failure `error` is "<file>: <problem>" and `out` is
  // left unspecified.
  static bool Load(const std::string& filePath, ParkFile& out, std::string& error);
  // The same for a text already read; `filePath` only names it in messages.
  static bool Parse(const std::string& text, const std::string& filePath, ParkFile& out, std::string& error);
};
