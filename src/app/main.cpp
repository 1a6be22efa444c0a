// plankrunner            the game in a window
// plankrunner sim ...    a headless run with scripted input, a trace and a summary
// plankrunner data ...   open or seal the game's data files
// plankrunner replay ... look into replay files
#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>

#include "app/ReplayTool.h"
#include "app/ScriptedInput.h"
#include "app/Simulation.h"
#include "content/GameScenes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Window.h"
#include "profile/DataTool.h"

namespace {

int RunWindowedGame(int scene, int quality, const std::string& parkFile, const std::string& inputPath,
                    const std::string& dataDir, engine::WindowOptions windowOptions) {
  if (!engine::DisplayAvailable()) {
    std::cerr << "plankrunner: no display to open a window on. Set DISPLAY (or run under xvfb-run), "
                 "or run a headless simulation: plankrunner sim --scene 1 --frames 600 --trace -\n";
    return 1;
  }
  engine::Engine engine;
  engine.SetPlatform(engine::CreateSdlPlatform());
  std::string error;
  if (!RegisterGameScenes(engine, SceneOptions{parkFile}, error)) {
    std::cerr << "plankrunner: " << error << "\n";
    return 2;
  }
  if (scene < 0) scene = engine.HasScene(0) ? 0 : 1;
  if (!engine.HasScene(scene)) {
    std::cerr << "plankrunner: unknown scene " << scene << "\n";
    return 2;
  }
  std::string dataFolder = engine::ResolveDataFolder(dataDir, engine::SdlPrefPath());
  engine.platform().SetDataFolder(dataFolder);
  engine::Log::AttachFile(dataFolder + "/plankrunner.log");
  engine.SetAudioDevice(engine::CreateAudioDevice(windowOptions.sound));
  std::optional<ScriptedInput> script;
  std::string scriptError;
  if (!inputPath.empty()) {
    script = ScriptedInput::Load(inputPath, error);
    if (!script) {
      std::cerr << "plankrunner: " << error << "\n";
      return 2;
    }
    // A scripted run plays at a fixed 60 frames per second, like the headless runner.
    windowOptions.fixedFrameTime = 1.0f / 60;
    windowOptions.beforeFrame = [&engine, &script, &scriptError](long frame) {
      if (scriptError.empty() && !script->Apply(engine, frame, scriptError)) engine.RequestQuit();
    };
  }
  if (quality >= 0) engine.platform().SetQualityLevel(quality);
  engine.LoadSceneNow(scene);
  int status = engine::RunWindowed(engine, windowOptions);
  engine.Quit();
  engine::Log::AttachFile("");
  if (!scriptError.empty()) {
    std::cerr << "plankrunner: input file '" << inputPath << "', " << scriptError << "\n";
    return 2;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Plankrunner: a skateboarding game"};
  app.set_help_all_flag("--help-all");

  int scene = -1;
  std::string parkFile, dataDir;
  engine::WindowOptions windowOptions;
  app.add_option("--scene", scene, "Scene to start in: 0 main menu, 1.. parks");
  app.add_option("--frames", windowOptions.frames, "Stop after this many frames");
  app.add_option("--screenshot", windowOptions.screenshotPath, "Write the last frame to this PNG file");
  app.add_option("--park", parkFile, "Play this park file as park 1");
  std::string inputPath;
  app.add_option("--input", inputPath, "Drive the game with scripted input (JSON Lines, as for sim)");
  app.add_option("--data-dir", dataDir, "Folder for settings, profile and log (default: the per-user data folder)");
  app.add_option("--width", windowOptions.width, "Window width")->check(CLI::Range(320, 7680));
  app.add_option("--height", windowOptions.height, "Window height")->check(CLI::Range(240, 4320));
  app.add_flag("--fullscreen", windowOptions.fullscreen, "Start in fullscreen");
  int quality = -1;
  app.add_option("--quality", quality, "Graphics quality level for this run (0 lightest)")->check(CLI::Range(0, 9));
  bool noSound = false;
  app.add_flag("--no-sound", noSound, "Play without sound");

  SimulationOptions sim;
  CLI::App* simCommand = app.add_subcommand("sim", "Run a scene headless with scripted input");
  simCommand->add_option("--scene", sim.scene, "Scene index")->required();
  simCommand->add_flag("--arcade", sim.arcade, "Play the park as an arcade run");
  simCommand->add_option("--frames", sim.frames, "Number of frames")->required();
  simCommand->add_option("--dt", sim.dt, "Frame time in seconds (default 1/60)");
  simCommand->add_option("--seed", sim.seed, "Random seed");
  simCommand->add_option("--input", sim.inputPath, "Scripted input, JSON Lines");
  simCommand->add_option("--trace", sim.tracePath, "Write a JSON line per frame to this file, or - for stdout");
  simCommand->add_option("--data-dir", sim.dataDir, "Folder for settings, profile and log");
  simCommand->add_option("--park", sim.parkFile, "Play this park file as park 1");
  simCommand->add_option("--replay", sim.replayIn, "Load this replay file into the park's recording first");
  simCommand->add_option("--save-replay", sim.replayOut, "Save the run's recording to this replay file at the end");

  std::vector<std::string> dataArgs;
  CLI::App* dataCommand = app.add_subcommand("data", "Open or seal a data file: data open FILE | data seal FILE");
  dataCommand->add_option("args", dataArgs, "open FILE or seal FILE")->expected(2)->required();

  std::vector<std::string> replayArgs;
  CLI::App* replayCommand = app.add_subcommand("replay", "Look into a replay file: replay info FILE");
  replayCommand->add_option("args", replayArgs, "info FILE")->expected(2)->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "plankrunner: " << e.what() << " (see plankrunner --help)\n";
    return 2;
  }

  if (*simCommand) return RunSimulation(sim, std::cout, std::cerr);
  if (*dataCommand) return RunDataTool(dataArgs, std::cin, std::cout, std::cerr);
  if (*replayCommand) return RunReplayTool(replayArgs, std::cout, std::cerr);
  windowOptions.sound = !noSound;
  return RunWindowedGame(scene, quality, parkFile, inputPath, dataDir, windowOptions);
}
