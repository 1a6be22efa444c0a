#pragma once
// The game's scenes by index: 0 the main menu, 1..k the parks.
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/LocalAdService.h"

namespace engine {
class Engine;
}

struct SceneOptions {
  std::string parkFile;  // --park: a park file that replaces park 1
};

// The park file each park scene was built from: entry k-1 for scene k.
using ParkPaths = std::vector<std::string>;

// Registers every scene with the engine. False (with a message naming the file and the
// problem) when a park file cannot be used.
struct SessionParks;
// `session`, when given, receives the parks the scenes share (for watching a replay file).
bool RegisterGameScenes(engine::Engine& engine, const SceneOptions& options, std::string& error,
                        ParkPaths* parkPaths = nullptr, std::shared_ptr<SessionParks>* session = nullptr);

// The folder of the park files: $PLANKRUNNER_PARKS_DIR when set, else data/parks next to the
// executable (or one folder up), else the source tree's data/parks.
std::string FindParksFolder();
// The park files of a folder (*.json), in file-name order.
std::vector<std::string> ListParkFiles(const std::string& folder);
// The local advertising service, showing the game's own clips, with a scripted outcome.
void InstallAdService(engine::Engine& engine, engine::LocalAdService::Mode mode);
