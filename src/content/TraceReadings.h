#pragma once
// What the headless runner's trace reads of the live skater.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/Math.h"

namespace engine {
class Scene;
}

struct SkaterSnapshot {
  engine::Vec3 position;
  float speed = 0;
  bool grounded = false;
  bool grinding = false;
  bool fakie = false;
  int points = 0;
  int replayFrames = 0;
  float yaw = 0;  // heading, degrees about the up axis
  int bails = 0;
};

// What the live skater wears: the item on each slot, keyed by the lower-case slot name, and the
// haircut shown (-1 for none).
struct SkaterLook {
  std::map<std::string, std::string> outfit;
  int haircut = -1;
};

// What the trace reads of the replay editor and the camera the scene is seen through.
struct EditorSnapshot {
  bool editor = false;  // the replay editor is open
  bool playing = false;
  int replayFrame = 0;  // the frame shown or being played from
  engine::Vec3 puppet;  // the puppet body's position
  int keyframes = 0;
  bool hasCamera = false;
  engine::Vec3 cameraPosition;
  float cameraFov = 0;
};

// The skater's values, or nothing when the scene has no skater.
std::optional<SkaterSnapshot> ReadSkater(engine::Scene& scene);
std::optional<SkaterLook> ReadSkaterLook(engine::Scene& scene);
// The replay's and the rendering camera's values, or nothing when the scene has no replay.
std::optional<EditorSnapshot> ReadEditor(engine::Scene& scene);
// Calls `onTrick` for every trick the scene's skater performs. False when the scene has no skater.
bool WatchSkater(engine::Scene& scene, std::function<void(const std::string&, int)> onTrick);
