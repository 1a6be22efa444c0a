// Every command (README.md describes them; `plankrunner COMMAND --help` lists the options):
//   plankrunner [options]                   the game in a window (--scene, --park, --watch,
//                                           --input, --frames, --screenshot, --quality, ...)
//   plankrunner sim ...                     a headless run with scripted input, a trace and
//                                           a summary
//   plankrunner data open FILE              print the text of a sealed data file
//   plankrunner data seal FILE              seal standard input into a data file
//   plankrunner replay info FILE            a replay file's park, frames, duration, key
//                                           frames and tricks
//   plankrunner replay export FILE --out F  render a replay file to a film (not in the web
//                                           build)
//   plankrunner media ...                   make the menu's park pictures and clips now
#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>

#include "app/FilmExport.h"
#include "app/MediaTool.h"
#include "app/ReplayTool.h"
#include "app/ScriptedInput.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/PageStateHook.h"
#include "profile/Settings.h"
#endif
#include "app/Simulation.h"
#include "content/GameScenes.h"
#include "content/MenuMedia.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/RenderScale.h"
#include "engine/render/Window.h"
#include "profile/DataCommand.h"
#include "replay/ReplayLibrary.h"

namespace {

// What the windowed game's frames use; on the heap so that the browser can keep it after main.
struct WindowedRun {
  engine::Engine engine;
  std::optional<ScriptedInput> script;
  std::shared_ptr<SessionParks> parks;  // the parks the scenes share, for watching replay files
  std::string scriptError;              // the first line of the script that failed
#ifdef __EMSCRIPTEN__
  PageStateHook stateHook;
#endif
};

int RunWindowedGame(int scene, int quality, float renderScale, const std::string& parkFile,
                    const std::string& inputPath, const std::string& watchPath, const std::string& dataDir,
                    engine::WindowOptions windowOptions) {
  // Everything the command line names is checked before a window opens.
  auto run = std::make_shared<WindowedRun>();
  engine::Engine& engine = run->engine;
  std::string error;
  if (!RegisterGameScenes(engine, SceneOptions{parkFile}, error, nullptr, &run->parks)) {
    std::cerr << "plankrunner: " << error << "\n";
    return 2;
  }
  if (!watchPath.empty()) {
    // Straight into the run's park, where the editor plays it from the start.
    scene = ReplayLibrary::SceneToWatch(*run->parks, watchPath, error);
    if (scene < 0) {
      std::cerr << "plankrunner: " << error << "\n";
      return 2;
    }
    run->parks->openOnArrival = watchPath;
    run->parks->playOnArrival = true;
  }
  if (scene < 0) scene = engine.HasScene(0) ? 0 : 1;
  if (!engine.HasScene(scene)) {
    std::cerr << "plankrunner: unknown scene " << scene << " (scenes are 0 to " << engine.sceneCount() - 1 << ")\n";
    return 2;
  }
  if (!inputPath.empty()) {
    run->script = ScriptedInput::Load(inputPath, error);
    if (!run->script) {
      std::cerr << "plankrunner: " << error << "\n";
      return 2;
    }
  }
  if (!engine::DisplayAvailable()) {
    std::cerr << "plankrunner: no display to open a window on. Set DISPLAY (or run under xvfb-run), "
                 "or run a headless simulation: plankrunner sim --scene 1 --frames 600 --trace -\n";
    return 1;
  }
  engine.SetPlatform(engine::CreateSdlPlatform());
  InstallAdService(engine, engine::LocalAdService::Mode::Ready);
  std::string dataFolder = engine::ResolveDataFolder(dataDir, engine::SdlPrefPath);
  engine.platform().SetDataFolder(dataFolder);
  engine::Log::AttachFile(dataFolder + "/plankrunner.log");
  engine.SetAudioDevice(engine::CreateAudioDevice(windowOptions.sound));
  if (run->script) {
    // A scripted run plays at a fixed 60 frames per second, like the headless runner.
    windowOptions.fixedFrameTime = 1.0f / 60;
    windowOptions.beforeFrame = [run = run.get()](long frame) {
      if (run->scriptError.empty() && !run->script->Apply(run->engine, frame, run->scriptError))
        run->engine.RequestQuit();
    };
  }
  engine.LoadSceneNow(scene);
  // After the scene's start, which applies the quality level of the settings file.
  if (quality >= 0) engine.platform().SetQualityLevel(quality);
  if (renderScale > 0) engine.platform().SetRenderScale(renderScale), engine.platform().SetAutoRenderScale(false);
  windowOptions.onOpen = [&engine](const engine::Photographer& photograph) {
    // At the first start the parks are photographed on the GPU; the menu shows the photos.
    if (PhotographParks(engine, photograph) > 0 && engine.activeScene() && engine.activeScene()->buildIndex() == 0)
      engine.LoadSceneNow(0);
  };
#ifdef __EMSCRIPTEN__
  windowOptions.afterFrame = [run = run.get()](long frame) {
    run->stateHook.AfterFrame(run->engine, frame, *run->parks);
  };
  return engine::RunInBrowser(engine, windowOptions, run);
#else
  int status = engine::RunWindowed(engine, windowOptions);
  engine.Quit();
  engine::Log::AttachFile("");
  if (!run->scriptError.empty()) {
    std::cerr << "plankrunner: input file '" << inputPath << "', " << run->scriptError << "\n";
    return 2;
  }
  return status;
#endif
}

}  // namespace

#ifdef __EMSCRIPTEN__
// The page calls this when its tab is hidden or left: a tab never quits, and the settings are
// otherwise written at quit only.
extern "C" EMSCRIPTEN_KEEPALIVE void plankrunner_write_settings(const char* dataFolder) {
  if (dataFolder) Settings::WriteSettings(dataFolder);
}
#endif

int main(int argc, char** argv) {
  CLI::App app{"Plankrunner: a skateboarding game"};
  app.set_help_all_flag("--help-all");

  int scene = -1;
  std::string parkFile, dataDir;
  engine::WindowOptions windowOptions;
  app.add_option("--scene", scene, "Scene to start in: 0 main menu, 1.. parks");
  // Without --frames the window runs until closed; with it, at least one frame.
  app.add_option("--frames", windowOptions.frames, "Stop after this many frames (at least 1)")
      ->check(CLI::Validator(
          [](std::string& text) {
            try {
              return std::stol(text) >= 1 ? std::string() : "must be at least 1 (leave it out to play until closed)";
            } catch (const std::exception&) {
              return std::string("must be a whole number of frames");
            }
          },
          "FRAMES"));
  app.add_option("--screenshot", windowOptions.screenshotPath, "Write the last frame to this .png or .jpg file")
      ->check(CLI::Validator(
          [](std::string& path) {
            return engine::IsScreenshotPath(path) ? std::string() : "the file must end in .png, .jpg or .jpeg";
          },
          "PNG|JPEG"));
  app.add_option("--park", parkFile, "Play this park file as park 1");
  std::string watchPath;
  app.add_option("--watch", watchPath, "Watch a replay file: its park opens in the editor, playing from the start");
  std::string inputPath;
  app.add_option("--input", inputPath, "Drive the game with scripted input (JSON Lines, as for sim)");
  app.add_option("--data-dir", dataDir, "Folder for settings, profile and log (default: the per-user data folder)");
  app.add_option("--width", windowOptions.width, "Window width")->check(CLI::Range(320, 7680));
  app.add_option("--height", windowOptions.height, "Window height")->check(CLI::Range(240, 4320));
  app.add_flag("--fullscreen", windowOptions.fullscreen, "Start in fullscreen");
  int quality = -1;
  const int highestQuality = int(engine::Platform().qualityNames().size()) - 1;
  app.add_option("--quality", quality, "Graphics quality level for this run (0 lightest)")
      ->check(CLI::Range(0, highestQuality));
  float renderScale = 0;
  app.add_option("--render-scale", renderScale,
                 "Draw the scene at this share of the window's pixels for this run (0.4 to 1)")
      ->check(CLI::Range(engine::kMinRenderScale, engine::kMaxRenderScale));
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
  simCommand->add_option("--ads", sim.ads, "Advertisements: ready (default), never ready, skip or fail");

  std::vector<std::string> dataArgs;
  CLI::App* dataCommand = app.add_subcommand("data", "Open or seal a data file: data open FILE | data seal FILE");
  dataCommand->add_option("args", dataArgs, "open FILE or seal FILE")->expected(2)->required();

  CLI::App* replayCommand =
      app.add_subcommand("replay", "Replay files: replay info FILE | replay export FILE --out FILM");
  replayCommand->require_subcommand(1);
  std::string replayInfoFile;
  CLI::App* replayInfo =
      replayCommand->add_subcommand("info", "Print a replay file's park, frames, duration, key frames and tricks");
  replayInfo->add_option("file", replayInfoFile, "Replay file")->required();
#ifndef __EMSCRIPTEN__
  FilmExportOptions film;
  std::string filmSize = "1280x720";
  CLI::App* replayExport =
      replayCommand->add_subcommand("export", "Render a replay file to an MP4 film through its camera path");
  replayExport->add_option("file", film.replayPath, "Replay file")->required();
  replayExport->add_option("--out", film.outPath, "The film to write (.mp4 or .webm)")->required();
  replayExport->add_option("--size", filmSize, "Film size, e.g. 1280x720")
      ->check(CLI::Validator(
          [](std::string& text) {
            int w, h;
            return ParseFilmSize(text, w, h) ? std::string()
                                             : "must be WIDTHxHEIGHT, even numbers from 320x240 to 3840x2160";
          },
          "WxH"));
  replayExport->add_option("--fps", film.fps, "Frames per second: 30 or 60")->check(CLI::IsMember({30, 60}));
  replayExport->add_flag("--progress", film.progressLines, "Print \"progress DONE TOTAL\" lines on standard output");
  replayExport->add_flag("--input-overlay", film.inputOverlay, "Show the run's sticks and buttons in the film");
  replayExport->add_flag("--timings", film.timings,
                         "Print where a film frame's time goes (drawing, read-back, conversion, encoding, sound)");
  replayExport->add_option("--data-dir", film.dataDir, "Folder for settings, profile and log");
#endif

  MediaOptions media;
  CLI::App* mediaCommand = app.add_subcommand("media", "Make the menu's park pictures and clips now and list them");
  mediaCommand->add_option("--data-dir", media.dataDir, "Folder for settings, profile, log and the cache");
  mediaCommand->add_option("--park", media.parkFile, "Use this park file as park 1");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Point at the help of the command that was being read.
    std::string command = "plankrunner";
    for (CLI::App* sub : {simCommand, dataCommand, replayCommand, mediaCommand})
      if (sub->parsed()) {
        command += " " + sub->get_name();
        for (CLI::App* inner : sub->get_subcommands()) command += " " + inner->get_name();
      }
    std::cerr << command << ": " << e.what() << " (see " << command << " --help)\n";
    return 2;
  }

  if (*simCommand) return RunSimulation(sim, std::cout, std::cerr);
  if (*dataCommand) return RunDataCommand(dataArgs, std::cin, std::cout, std::cerr);
  if (*mediaCommand) return RunMediaTool(media, std::cout, std::cerr);
  if (*replayInfo) return RunReplayTool({"info", replayInfoFile}, std::cout, std::cerr);
#ifndef __EMSCRIPTEN__
  if (*replayExport) {
    ParseFilmSize(filmSize, film.width, film.height);
    return RunFilmExport(film, std::cout, std::cerr);
  }
#endif
  windowOptions.sound = !noSound;
  return RunWindowedGame(scene, quality, renderScale, parkFile, inputPath, watchPath, dataDir, windowOptions);
}
