/*
 * Registers the game's scenes, points the platform at the data folder, then makes park pictures
 * through a one-frame window if there is a display, asks for a screenshot of each park scene and
 * prepares the clips, and ends by printing what the cache holds.
 */
#include "app/MediaTool.h"

#include <ostream>

#include "content/GameScenes.h"
#include "content/MenuMedia.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/render/Window.h"

int RunMediaTool(const MediaOptions& options, std::ostream& out, std::ostream& err) {
  engine::Engine engine;
  std::string error;
  if (!RegisterGameScenes(engine, SceneOptions{options.parkFile}, error)) {
    err << "plankrunner media: " << error << "\n";
    return 2;
  }
  const std::string dataFolder = engine::ResolveDataFolder(options.dataDir, engine::SdlPrefPath);
  engine.platform().SetDataFolder(dataFolder);
  engine::Log::SetStderrLevel(engine::LogLevel::Warning);
  if (engine::DisplayAvailable()) {
    // One frame of an empty window, only to photograph the parks on its GPU.
    engine::WindowOptions window;
    window.frames = 1;
    window.sound = false;
    window.onOpen = [&](const engine::Photographer& photograph) { PhotographParks(engine, photograph); };
    engine::RunWindowed(engine, window);
  }
  // Runs with or without a display; it starts at scene 1 and stops at the first index that has no
  // scene.
  for (int k = 1; engine.HasScene(k); ++k) ParkScreenshot(engine, k);
  PrepareGameClips(GameClips(engine));
  const std::string cache = dataFolder + "/cache";
  for (const std::string& file : engine::files::ListFiles(cache)) out << file << "\n";
  return 0;
}
