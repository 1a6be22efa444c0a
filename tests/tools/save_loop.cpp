// The saving half of the kill test (scripts/kill-test.sh):
//   save_loop run DIR START   saves settings, profile and a replay file with the values START,
//                             START+1, ... announcing each value on stdout before its three
//                             saves, until killed
//   save_loop check DIR       starts as the game does (clearing leftover temporary files), opens
//                             the three files and prints
//                             "settings=<ReplayFreq> profile=<Balance> replay=<first position>" ("none"
//                             for a file not written yet);
//                             exit status 1 when a file does not open or a temporary file stays
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "content/MainMenuScene.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "profile/DataFile.h"
#include "profile/GameProfile.h"
#include "profile/Settings.h"
#include "replay/ReplayFile.h"

namespace {

const char* const kReplayName = "/run.replay";

// A replay of a few frames whose first position carries the value (x the value modulo 10000,
// z the rest), so every field stays inside what a game writes and the reader takes it.
constexpr long kSplit = 10000;
ReplayFileData ReplayOf(long value) {
  ReplayFileData d;
  d.parkFile = "01-plaza.json";
  const int frames = 1 + int(value % 50);
  for (int i = 0; i < frames; ++i) {
    d.timeStamps.push_back(0.04f * float(i));
    d.positions.push_back(i == 0 ? engine::Vec3{float(value % kSplit), 0, float(value / kSplit)}
                                 : engine::Vec3{float(i), 0, 0});
    d.rotations.push_back({});
    d.isgrounded.push_back(true), d.switchStance.push_back(false), d.crouch.push_back(false);
    d.isgrinding.push_back(false);
    d.triggers.push_back(i % 10 == 0 ? "Ollie" : "");
    d.boardrotation.push_back({}), d.ftruckrotation.push_back({}), d.btruckrotation.push_back({});
    d.footik.push_back(0);
    d.frontfootpos.push_back({}), d.backfootpos.push_back({});
    d.thumbs.push_back({});
  }
  return d;
}

int Run(const std::string& dir, long start) {
  engine::Engine engine;
  engine.platform().SetDataFolder(engine::ResolveDataFolder(dir, [] { return std::string(); }));
  engine.RegisterScene(0, "Menu", BuildMainMenuScene);
  if (!engine.LoadSceneNow(0)) return 2;
  GameProfile* profile = engine.activeScene()->FindComponent<GameProfile>();
  if (!profile) return 2;
  for (long value = start;; ++value) {
    std::printf("%ld\n", value);
    std::fflush(stdout);
    Settings::ReplayFreq = int(value);
    profile->Balance = int(value);
    std::string error;
    if (!Settings::WriteSettings(dir) || !profile->WriteSettings() ||
        !ReplayFile::Save(dir + kReplayName, ReplayOf(value), error))
      return 3;
  }
}

int Check(const std::string& dir) {
  engine::ResolveDataFolder(dir, [] { return std::string(); });
  int status = 0;
  for (const std::string& file : engine::files::ListFiles(dir))
    if (file.ends_with(".tmp")) {
      std::cerr << "leftover temporary file " << file << "\n";
      status = 1;
    }
  // A file the first run was killed before writing is still its old self: not there ("none").
  auto exists = [&dir](const char* name) { return engine::files::FileExists(dir + name); };
  std::string settings = "none", profileValue = "none", replayValue = "none";
  Settings::ReplayFreq = -1;
  if (exists("/settings.data")) {
    if (!DataFile::Read(dir + "/settings.data", Settings::FileTable())) status = 1;
    settings = std::to_string(Settings::ReplayFreq);
  }
  GameProfile profile;
  profile.Balance = -1;
  if (exists("/player.data")) {
    if (!DataFile::Read(dir + "/player.data", profile.FileTable())) status = 1;
    profileValue = std::to_string(profile.Balance);
  }
  if (exists(kReplayName)) {
    ReplayFileData replay;
    std::string error;
    if (!ReplayFile::Load(dir + kReplayName, replay, error)) {
      std::cerr << error << "\n";
      status = 1;
    }
    if (!replay.positions.empty())
      replayValue = std::to_string(long(replay.positions[0].x) + kSplit * long(replay.positions[0].z));
  }
  std::printf("settings=%s profile=%s replay=%s\n", settings.c_str(), profileValue.c_str(), replayValue.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  // Only problems reach stderr; every read line would otherwise be echoed.
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  if (mode == "run" && argc == 4) return Run(argv[2], std::atol(argv[3]));
  if (mode == "check" && argc == 3) return Check(argv[2]);
  std::cerr << "usage: save_loop run DIR START | save_loop check DIR\n";
  return 2;
}
