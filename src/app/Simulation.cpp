/*
 * Runs a scene without a window for a set number of frames and reports what happened as JSON.
 * RunSimulation checks the options, builds the engine and loads the scene. Each frame then goes
 * through the same steps: hook the active scene, apply scripted input, run the engine, read the
 * skater back. When a trace is wanted, the helper functions each add their group of keys to that
 * frame's line. Trick names arrive through a listener that writes into locals of RunSimulation,
 * while the other readings are polled after the frame has run.
 */
#include "app/Simulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/ScriptedInput.h"
#include "content/GameScenes.h"
#include "content/TraceReadings.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/ads/LocalAdService.h"
#include "engine/render/Window.h"
#include "menus/Arcade.h"
#include "menus/ArcadePanel.h"
#include "menus/GoalTracker.h"
#include "profile/GameProfile.h"
#include "profile/Settings.h"
#include "replay/Replay.h"
#include "replay/ReplayFile.h"
#include "skater/Combo.h"

using nlohmann::json;

json SnapshotJson(long frame, double time, const std::optional<SkaterSnapshot>& s, const std::string* trick) {
  json line;
  line["frame"] = frame;
  line["time"] = time;
  if (s) {
    line["pos"] = {s->position.x, s->position.y, s->position.z};
    line["speed"] = s->speed;
    line["grounded"] = s->grounded;
    line["grinding"] = s->grinding;
    line["fakie"] = s->fakie;
    line["points"] = s->points;
    line["replay_frames"] = s->replayFrames;
    line["yaw"] = s->yaw;
  } else {
    // The same keys are written as nulls, so a reader of the trace finds them on every line, with
    // or without a skater.
    for (const char* k : {"pos", "speed", "grounded", "grinding", "fakie", "points", "replay_frames", "yaw"})
      line[k] = nullptr;
  }
  line["trick"] = trick ? json(*trick) : json(nullptr);
  return line;
}

namespace {

// The value is evaluated before the call even when `present` is false, so callers must guard the
// pointer inside the value expression as well.
json OrNull(bool present, json value) { return present ? value : json(nullptr); }

// The scene, the arcade run and its results panel, and the profile the run pays into.
void AddGameFields(json& line, engine::Engine& engine) {
  engine::Scene* scene = engine.activeScene();
  line["scene"] = scene ? json(scene->buildIndex()) : json(nullptr);
  Arcade* arcade = scene ? scene->FindComponent<Arcade>() : nullptr;
  // Null unless a run is active. With a duration of 120, a start at 5 and a clock at 35, the line
  // shows 90.
  line["time_left"] =
      OrNull(arcade && arcade->active, arcade ? arcade->duration - (engine.time().Now() - arcade->timeStarted) : 0);
  // Null means the scene has no arcade component; false means it has one that has not finished.
  line["arcade_finished"] = OrNull(arcade, arcade && arcade->hasFinished);
  ArcadePanel* panel = scene ? scene->FindComponent<ArcadePanel>() : nullptr;
  // A panel that exists but is switched off counts as absent, so its amounts appear only while its
  // object is active.
  bool shown = panel && panel->gameObject()->activeSelf();
  line["panel_money"] = OrNull(shown, shown ? panel->money : 0);
  line["panel_exp"] = OrNull(shown, shown ? panel->exp : 0);
  GameProfile* profile = GameProfile::GetInstance();
  line["balance"] = OrNull(profile, profile ? profile->Balance : 0);
  line["level"] = OrNull(profile, profile ? profile->CurrentLevel : 0);
  line["xp"] = OrNull(profile, profile ? profile->CurrentXP : 0);
}

// The skater's combo and what he does beyond the trick table: the running combo, the manual
// with its balance, the grab held, the grind's name and the yaw turned in this air.
void AddComboFields(json& line, engine::Scene* scene) {
  const Combo* c = scene ? scene->FindComponent<Combo>() : nullptr;
  if (!c) {
    for (const char* k : {"combo", "manual", "grab", "grind_name", "spin"}) line[k] = nullptr;
    return;
  }
  line["combo"] = {{"base", c->Base()}, {"multiplier", c->Multiplier()}};
  const ManualBalance& m = c->Manual();
  line["manual"] =
      m.Active() ? json{{"name", m.Name()}, {"balance", m.Balance()}, {"seconds", m.Seconds()}} : json(nullptr);
  // An empty name stands for no grab, and likewise for no grind below; both become null rather
  // than an empty string.
  line["grab"] = c->GrabName().empty() ? json(nullptr) : json(c->GrabName());
  line["grind_name"] = c->GrindName().empty() ? json(nullptr) : json(c->GrindName());
  line["spin"] = c->SpinDegrees();
}

void AddEditorFields(json& line, const std::optional<EditorSnapshot>& e) {
  if (!e) {
    for (const char* k : {"editor", "playing", "replay_frame", "puppet", "camera", "keyframes"}) line[k] = nullptr;
    return;
  }
  line["editor"] = e->editor;
  line["playing"] = e->playing;
  line["replay_frame"] = e->replayFrame;
  line["puppet"] = {e->puppet.x, e->puppet.y, e->puppet.z};
  // A missing camera nulls this key alone; the other editor values are still reported.
  line["camera"] = e->hasCamera ? json{{"pos", {e->cameraPosition.x, e->cameraPosition.y, e->cameraPosition.z}},
                                       {"fov", e->cameraFov}}
                                : json(nullptr);
  line["keyframes"] = e->keyframes;
}

}  // namespace

int RunSimulation(const SimulationOptions& options, std::ostream& out, std::ostream& err) {
  // Everything is checked before anything is written.
  if (options.frames < 0) {
    // Zero is accepted: the loop is skipped and the summary describes the scene as it was loaded.
    err << "plankrunner sim: --frames must not be negative\n";
    return 2;
  }
  // Written as !(dt > 0) because NaN fails every comparison: a plain dt <= 0 test would let it
  // through.
  if (!(options.dt > 0) || !std::isfinite(options.dt) || options.dt > 1) {
    err << "plankrunner sim: --dt must be a number of seconds above 0 and at most 1\n";
    return 2;
  }
  engine::LocalAdService::Mode adsMode;
  if (!engine::LocalAdService::ParseMode(options.ads, adsMode)) {
    err << "plankrunner sim: --ads must be ready, never, skip or fail, not '" << options.ads << "'\n";
    return 2;
  }
  // Stays empty when no input path is given, and the frame loop then applies no input.
  std::optional<ScriptedInput> script;
  if (!options.inputPath.empty()) {
    std::string error;
    script = ScriptedInput::Load(options.inputPath, error);
    if (!script) {
      err << "plankrunner sim: " << error << "\n";
      return 2;
    }
  }

  engine::Engine engine;
  InstallAdService(engine, adsMode);
  std::string error;
  ParkPaths parkPaths;
  if (!RegisterGameScenes(engine, SceneOptions{options.parkFile}, error, &parkPaths)) {
    err << "plankrunner sim: " << error << "\n";
    return 2;
  }
  if (!engine.HasScene(options.scene)) {
    err << "plankrunner sim: unknown scene " << options.scene << " (scenes are 0 to " << engine.sceneCount() - 1
        << ")\n";
    return 2;
  }
  // Park scenes are numbered from 1 and their paths from 0: with three parks, scene 3 uses
  // parkPaths[2], while scenes 0 and 4 are not parks. The index is computed only for a park scene,
  // so the subtraction cannot wrap round at scene 0.
  const bool parkScene = options.scene >= 1 && options.scene <= int(parkPaths.size());
  const std::string parkPath = parkScene ? parkPaths[size_t(options.scene) - 1] : std::string();
  if ((!options.replayIn.empty() || !options.replayOut.empty()) && !parkScene) {
    err << "plankrunner sim: replays belong to park scenes (1 to " << parkPaths.size() << ")\n";
    return 2;
  }
  std::optional<ReplayFileData> replayIn;
  if (!options.replayIn.empty()) {
    // Load fills an existing object through a reference, so one has to be created first.
    replayIn.emplace();
    std::string problem;
    if (!ReplayFile::Load(options.replayIn, *replayIn, error)) {
      err << "plankrunner sim: " << error << "\n";
      return 2;
    }
    if (!ReplayFile::MatchesPark(*replayIn, parkPath, problem)) {
      err << "plankrunner sim: " << options.replayIn << ": " << problem << "\n";
      return 2;
    }
  }

  std::ofstream traceFile;
  std::ostream* trace = nullptr;
  if (options.tracePath == "-") {
    trace = &out;
  } else if (!options.tracePath.empty()) {
    // Opening empties an existing file, so this comes after the option checks: a rejected command
    // line leaves an earlier trace untouched.
    traceFile.open(options.tracePath, std::ios::trunc);
    if (!traceFile) {
      err << "plankrunner sim: cannot write trace file '" << options.tracePath << "'\n";
      return 2;
    }
    trace = &traceFile;
  }

  std::string dataFolder = engine::ResolveDataFolder(options.dataDir, engine::SdlPrefPath);
  // Set before the scene loads, because a scene's start applies values from the settings file.
  engine.platform().SetDataFolder(dataFolder);
  // stderr is for problems; the grind's per-point lines and the rest go to the log file.
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  engine::Log::AttachFile(dataFolder + "/plankrunner.log");
  // Seeded before the load, so random draws made while the scene starts follow the seed too.
  engine.random().Seed(options.seed);
  // The fixed step does not follow --dt. At the default 1/60, six frames span 0.1 s, the time of
  // five fixed steps.
  engine.time().fixedDeltaTime = 0.02f;
  Settings::Arcade = options.arcade;

  json tricks = json::array();
  json goalsMet = json::array();  // "<park>.<goal id>", in the order met, across scenes
  int grinds = 0;
  bool wasGrinding = false;
  // Points at lastTrick when a trick was reported during the current frame, and is null otherwise.
  const std::string* trickThisFrame = nullptr;
  std::string lastTrick;
  engine::Scene* watched = nullptr;
  auto watch = [&]() {
    engine::Scene* scene = engine.activeScene();
    // A scene already hooked is left alone, since a second listener would record each trick twice.
    if (!scene || scene == watched) return;
    watched = scene;
    WatchSkater(*scene, [&](const std::string& name, int) {
      // The name is copied so that the pointer stays good until the trace line is written. If two
      // tricks land in one frame, both enter the summary but the line shows only the later one.
      lastTrick = name;
      trickThisFrame = &lastTrick;
      tricks.push_back(name);
    });
  };

  auto wallStart = std::chrono::steady_clock::now();
  engine.LoadSceneNow(options.scene);
  // The recording belongs to a component of the loaded scene, so it can be restored only after the
  // load.
  if (replayIn)
    if (Replay* replay = engine.activeScene()->FindComponent<Replay>()) ReplayFile::Restore(*replayIn, *replay);
  for (long frame = 0; frame < options.frames; ++frame) {
    // Called every frame because play can move to another scene; the new one is hooked before its
    // next frame runs.
    watch();
    if (script && !script->Apply(engine, frame, error)) {
      err << "plankrunner sim: input file '" << options.inputPath << "', " << error << " (frame " << frame << ")\n";
      engine::Log::AttachFile("");
      return 2;
    }
    // Cleared just before the frame runs, so a trick shows on one trace line only.
    trickThisFrame = nullptr;
    engine.RunFrame(options.dt);
    std::optional<SkaterSnapshot> s;
    if (engine.activeScene()) s = ReadSkater(*engine.activeScene());
    if (engine.activeScene())
      if (GoalTracker* goals = engine.activeScene()->FindComponent<GoalTracker>())
        for (const std::string& id : goals->metThisRun()) {
          // The park key keeps equal goal ids in different parks apart. The goals are read again
          // each frame, so the search keeps a goal from being listed twice.
          const std::string key = goals->parkKey + "." + id;
          if (std::find(goalsMet.begin(), goalsMet.end(), key) == goalsMet.end()) goalsMet.push_back(key);
        }
    // No skater counts as not grinding. Readings of false, true, true, false, true over five
    // frames give two grinds.
    bool grindingNow = s && s->grinding;
    if (grindingNow && !wasGrinding) ++grinds;  // a grind started this frame
    wasGrinding = grindingNow;
    if (trace) {
      // Taken after the frame has run, so the line for frame 0 already holds the results of the
      // first step.
      json line = SnapshotJson(frame, engine.time().time, s, trickThisFrame);
      AddGameFields(line, engine);
      AddComboFields(line, engine.activeScene());
      AddEditorFields(line, engine.activeScene() ? ReadEditor(*engine.activeScene()) : std::nullopt);
      *trace << line.dump() << "\n";
    }
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  std::optional<SkaterSnapshot> last;
  // Read afresh because the loop's reading is local to each pass, and with zero frames there was
  // none.
  if (engine.activeScene()) last = ReadSkater(*engine.activeScene());
  json summary;
  summary["frames"] = options.frames;
  summary["time"] = engine.time().time;
  // Points and bails come from the skater in the final scene, whereas tricks, grinds and goals
  // accumulate over every scene visited.
  summary["points"] = last ? json(last->points) : json(nullptr);
  summary["tricks"] = tricks;
  summary["grinds"] = grinds;
  summary["goals_met"] = goalsMet;
  summary["bails"] = last ? json(last->bails) : json(nullptr);
  const Combo* combo = engine.activeScene() ? engine.activeScene()->FindComponent<Combo>() : nullptr;
  summary["best_combo"] = combo ? json(combo->BestCombo()) : json(nullptr);
  summary["replay_frames"] = last ? json(last->replayFrames) : json(nullptr);
  std::optional<SkaterLook> look;
  if (engine.activeScene()) look = ReadSkaterLook(*engine.activeScene());
  summary["outfit"] = look ? json(look->outfit) : json(nullptr);
  // A negative haircut is reported as null, the same as having no look to read.
  summary["haircut"] = look && look->haircut >= 0 ? json(look->haircut) : json(nullptr);
  summary["wall_seconds"] = wall;
  if (!options.replayOut.empty()) {
    Replay* replay = engine.activeScene() ? engine.activeScene()->FindComponent<Replay>() : nullptr;
    // The file is saved under the starting park's path, so a recording from any other scene would
    // be labelled with the wrong park.
    if (!replay || engine.activeScene()->buildIndex() != options.scene) {
      err << "plankrunner sim: the run ended outside its park; no replay to save\n";
      return 2;
    }
    if (!ReplayFile::Save(options.replayOut, ReplayFile::Capture(*replay, parkPath), error)) {
      err << "plankrunner sim: " << error << "\n";
      return 2;
    }
  }
  // Quitting writes the settings to the data folder, and the summary is printed only after that.
  engine.Quit();
  out << summary.dump() << "\n";
  out.flush();
  engine::Log::AttachFile("");
  return 0;
}
