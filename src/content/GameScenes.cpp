/*
 * Loads the park files and registers the scenes built from them, with the parks numbered from 1 in
 * load order. A park named in the options is loaded first, then the files of the folder that
 * FindParksFolder picks. The loaded parks live on in the scene builders, which also share one
 * SessionParks holding the paths in scene order.
 */
#include "content/GameScenes.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "content/MainMenuScene.h"
#include "content/MenuGoalsPages.h"
#include "content/MenuMedia.h"
#include "content/ParkFile.h"
#include "content/ParkScene.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "profile/PlayerProgress.h"
#include "replay/ReplayLibrary.h"

#ifndef PLANKRUNNER_SOURCE_DATA_DIR
#define PLANKRUNNER_SOURCE_DATA_DIR "data"
#endif

namespace {

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string FindParksFolder() {
  // A variable that is set but empty counts as unset. The value is returned without checking that
  // the folder exists.
  if (const char* env = std::getenv("PLANKRUNNER_PARKS_DIR"); env && *env) return env;
  std::string exe = engine::files::ExecutableFolder();
  if (!exe.empty())
    for (const char* rel : {"/data/parks", "/../data/parks"})
      if (engine::files::DirectoryExists(exe + rel)) return exe + rel;
  return std::string(PLANKRUNNER_SOURCE_DATA_DIR) + "/parks";
}

std::vector<std::string> ListParkFiles(const std::string& folder) {
  std::vector<std::string> parks;
  for (const std::string& f : engine::files::ListFiles(folder))
    if (EndsWith(f, ".json")) parks.push_back(f);
  return parks;
}

bool RegisterGameScenes(engine::Engine& engine, const SceneOptions& options, std::string& error, ParkPaths* parkPaths,
                        std::shared_ptr<SessionParks>* sessionOut) {
  engine.RegisterScene(0, "MainMenu", BuildMainMenuScene);  // its goals page is added once the parks are read

  std::vector<std::shared_ptr<ParkFile>> parks;
  if (!options.parkFile.empty()) {
    auto park = std::make_shared<ParkFile>();
    // A park asked for by name must load; unlike a broken one in the folder, it ends the
    // registration.
    if (!ParkFile::Load(options.parkFile, *park, error)) return false;
    parks.push_back(park);
  }
  std::string folder = FindParksFolder();
  std::vector<std::string> files = ListParkFiles(folder);
  // --park takes the first park's place; the folder's other parks keep their numbers.
  for (size_t i = options.parkFile.empty() ? 0 : 1; i < files.size(); ++i) {
    auto park = std::make_shared<ParkFile>();
    std::string problem;
    if (!ParkFile::Load(files[i], *park, problem)) {
      // A broken park in the folder leaves the others playable; the log names it.
      engine::Log::Error("park skipped: " + problem);
      // The first problem is kept, so that a folder with no usable park can report a cause.
      if (error.empty()) error = problem;
      // Later parks move up: when the second of three files is broken, the third becomes scene 2.
      continue;
    }
    parks.push_back(park);
  }
  if (parks.empty()) {
    if (error.empty()) error = folder + ": no park files (*.json) found";
    return false;
  }
  // One park is enough to succeed, so problems of skipped files stay in the log only.
  error.clear();
  if (parkPaths) parkPaths->clear();
  auto session = std::make_shared<SessionParks>();
  for (const auto& park : parks) session->paths.push_back(park->path);
  if (parkPaths) *parkPaths = session->paths;
  if (sessionOut) *sessionOut = session;
  std::vector<GoalsPage::Park> goals;
  for (const auto& park : parks) goals.push_back({PlayerProgress::ParkKey(park->path), park->name, park->goals});
  // The goals page looks up objects of the main menu, so the menu has to be built first.
  engine.RegisterScene(0, "MainMenu", [goals](engine::Scene& scene) {
    BuildMainMenuScene(scene);
    BuildGoalsAndHowToPages(scene, goals);
  });
  for (size_t i = 0; i < parks.size(); ++i) {
    // The builder's copy of the pointer keeps the park alive after this function returns.
    std::shared_ptr<ParkFile> park = parks[i];
    engine.RegisterScene(int(i) + 1, park->name,
                         [park, session](engine::Scene& scene) { BuildParkScene(scene, *park, session); });
  }
  return true;
}

void InstallAdService(engine::Engine& engine, engine::LocalAdService::Mode mode) {
  auto service = std::make_unique<engine::LocalAdService>(mode);
  // The clips keep a reference to the engine, which must outlive them.
  service->clips = GameClips(engine);
  engine.SetAdService(std::move(service));
}
