/*
 * Turns a saved replay into a film file. RunFilmExport loads the replay, finds the park it was
 * skated in, stages it there and runs the game in a window at a fixed time step. For each picture
 * drawn, the window's callback mixes the matching slice of sound and passes both to the encoder.
 * The callback reports trouble through a shared failure text and the signal handler through a
 * flag; the frame loop checks both, and they decide at the end whether the film is finished or
 * cancelled. The result is 0 only when the film was finished.
 */
#include "app/FilmExport.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ostream>
#include <vector>

#include "content/GameScenes.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/OpenALAudioDevice.h"
#include "engine/render/Window.h"
#include "engine/ui/Widget.h"
#include "engine/video/FilmEncoder.h"
#include "profile/Settings.h"
#include "replay/FilmStage.h"
#include "replay/Replay.h"
#include "replay/ReplayFile.h"

namespace {

// Divides evenly by both permitted rates, giving 1600 samples a picture at 30 fps and 800 at 60,
// so sound and picture do not drift apart.
constexpr int kSampleRate = 48000;

// Set in a signal handler and read by the frame loop. The handler does nothing more because little
// else is allowed there; the cleaning up happens after the loop.
std::atomic<bool> g_cancelled{false};

void OnCancelSignal(int) { g_cancelled = true; }

// The settings a replay was skated with shape the puppet, so the film shows the same board.
void ApplyRunSettings(const ReplayFileData& data) {
  // These are globals, so they must be set after Settings::ReadOnce, which would otherwise
  // overwrite them, and before the park is loaded.
  Settings::DeckLength = data.deckLength;
  Settings::DeckWidth = data.deckWidth;
  Settings::WheelSize = data.wheelSize;
  Settings::PopForce = data.popForce;
  Settings::MaxSpeed = data.maxSpeed;
  Settings::Arcade = false;  // a film has no countdown
}

// Where a film frame's time went, in milliseconds per picture, and the export's pace.
void ReportTimings(std::ostream& out, const engine::PictureTiming& window, const engine::FilmEncoder::Timing& film,
                   double mixing, double wall, double filmSeconds) {
  // Both values are divisors below. An export stopped before its first picture prints no timings.
  if (window.pictures <= 0 || filmSeconds <= 0) return;
  const double n = double(window.pictures);
  char line[512];
  // The totals are in seconds: 3 s of encoding over 600 pictures prints as 5.00 ms. The sound
  // figure is the sum of the two in its brackets.
  std::snprintf(line, sizeof line,
                "Film frame time over %ld pictures (ms): logic %.2f, drawing %.2f, read-back %.2f, conversion %.2f, "
                "encoding %.2f, sound %.2f (mixing %.2f, encoding %.2f); whole frame %.2f\n"
                "Export took %.2f s for %.2f s of film: %.3f s per film second\n",
                window.pictures, window.logic / n * 1000, window.drawing / n * 1000, window.readBack / n * 1000,
                film.converting / n * 1000, film.encodingPictures / n * 1000, (mixing + film.encodingSound) / n * 1000,
                mixing / n * 1000, film.encodingSound / n * 1000, wall / n * 1000, wall, filmSeconds,
                wall / filmSeconds);
  out << line << std::flush;
}

}  // namespace

// The trailing %c catches leftovers: "1280x720" converts two items and passes, "1280x720p"
// converts three and is refused, as is "1280" with one. Odd sizes are refused as well. On failure
// width and height keep their old values.
bool ParseFilmSize(const std::string& text, int& width, int& height) {
  int w = 0, h = 0;
  char rest = 0;
  if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &rest) != 2) return false;
  if (w < 320 || h < 240 || w > 3840 || h > 2160 || w % 2 || h % 2) return false;  // the smallest window
  width = w;
  height = h;
  return true;
}

int RunFilmExport(const FilmExportOptions& options, std::ostream& out, std::ostream& err) {
  const char* me = "plankrunner replay export: ";
  if (options.fps != 30 && options.fps != 60) {
    err << me << "--fps must be 30 or 60\n";
    return 2;
  }
  ReplayFileData data;
  std::string error;
  if (!ReplayFile::Load(options.replayPath, data, error)) {
    err << me << error << "\n";
    return 2;
  }
  if (data.frameCount() < 2) {
    err << me << options.replayPath << ": holds fewer than two frames, nothing to film\n";
    return 2;
  }
  engine::Engine engine;
  ParkPaths parks;
  if (!RegisterGameScenes(engine, SceneOptions{}, error, &parks)) {
    err << me << error << "\n";
    return 2;
  }
  int scene = -1;
  // Scene numbers start at 1 in the order of parks, so parks[0] is scene 1 and later lookups
  // subtract one. If two parks share a file name, the last one wins.
  for (size_t i = 0; i < parks.size(); ++i)
    if (engine::files::FileName(parks[i]) == data.parkFile) scene = int(i) + 1;
  std::string problem;
  if (scene < 0) {
    err << me << options.replayPath << ": was skated in park \"" << data.parkFile << "\", which is missing\n";
    return 2;
  }
  // The file name alone does not settle it; this compares the park file itself with what the
  // replay holds, and problem carries the reason for a refusal.
  if (!ReplayFile::MatchesPark(data, parks[size_t(scene) - 1], problem)) {
    err << me << options.replayPath << ": " << problem << "\n";
    return 2;
  }
  if (!engine::DisplayAvailable()) {
    err << me << "a film is drawn in a window: set DISPLAY or run under xvfb-run\n";
    return 2;
  }
  // A loopback device hands over mixed samples on request instead of playing them, so the sound
  // advances with the film and not with the clock on the wall.
  auto loopback = engine::OpenALAudioDevice::OpenLoopback(kSampleRate);
  if (!loopback) {
    err << me << "OpenAL Soft's loopback device is missing, so the film's sound cannot be mixed\n";
    return 1;
  }
  // Ownership moves to the engine below. The callback still needs the device, so this plain
  // pointer is kept; it relies on the engine holding on to it.
  engine::OpenALAudioDevice* sound = loopback.get();

  // Comes before SetDataFolder, which must act on the new platform and not on the one being
  // replaced.
  engine.SetPlatform(engine::CreateSdlPlatform());
  std::string dataFolder = engine::ResolveDataFolder(options.dataDir, engine::SdlPrefPath);
  engine.platform().SetDataFolder(dataFolder);
  engine::Log::SetStderrLevel(engine::LogLevel::Warning);  // the terminal shows the progress
  // Each return after this point first calls AttachFile with an empty path; a new early return
  // must do the same.
  engine::Log::AttachFile(dataFolder + "/plankrunner.log");
  engine.SetAudioDevice(std::move(loopback));
  InstallAdService(engine, engine::LocalAdService::Mode::Never);
  // The park reads the settings file once per run; read it first so the replay's own values win.
  Settings::ReadOnce(engine.platform(), false);
  ApplyRunSettings(data);
  engine.LoadSceneNow(scene);
  ReplayStaging staging;
  staging.film = true;
  staging.inputOverlay = options.inputOverlay;
  if (!StageReplay(*engine.activeScene(), data, staging)) {
    err << me << "the park has no replay puppet\n";
    engine::Log::AttachFile("");
    return 1;
  }

  // Playback runs at the recording's own pace; a few frames more let the last pose settle.
  // Worked out in double precision from a duration the reader has already bounded.
  const long total = FilmFrameCount(data.duration(), options.fps);
  engine::FilmEncoder film;
  engine::FilmEncoder::Options filmOptions;
  filmOptions.width = options.width;
  filmOptions.height = options.height;
  filmOptions.fps = options.fps;
  filmOptions.sampleRate = kSampleRate;
  // Opened before the window, so an output that cannot be opened ends the run before anything is
  // drawn.
  if (!film.Open(options.outPath, filmOptions, error)) {
    err << me << error << "\n";
    engine::Log::AttachFile("");
    return 2;
  }

  // Cleared before the handlers go in, so a cancelled earlier export in the same process does not
  // stop this one.
  g_cancelled = false;
  auto previousInt = std::signal(SIGINT, OnCancelSignal);
  auto previousTerm = std::signal(SIGTERM, OnCancelSignal);
  // A display that goes away mid-film must end the program through exit(), which removes the
  // unfinished film, not kill it on the spot with SIGPIPE.
  auto previousPipe = std::signal(SIGPIPE, SIG_IGN);
  const bool terminal = isatty(STDERR_FILENO);
  const int samplesPerFrame = kSampleRate / options.fps;
  // Two values per sample for stereo, while RenderSamples and AddSound are given the count per
  // channel: 1600 at 30 fps, in a buffer of 3200.
  std::vector<int16_t> samples(size_t(samplesPerFrame) * 2);
  std::string failure;
  double mixingSeconds = 0;

  engine::WindowOptions windowOptions;
  windowOptions.width = options.width;
  windowOptions.height = options.height;
  windowOptions.frames = int(total);
  // Each picture moves the game on by exactly one film frame, however long drawing and encoding
  // take.
  windowOptions.fixedFrameTime = 1.0f / float(options.fps);
  windowOptions.vsync = false;
  windowOptions.filmWidgetsOnly = true;
  windowOptions.timePictures = options.timings;
  // Captures locals by reference, so everything it uses must be declared before the window and
  // outlive it.
  windowOptions.onPicture = [&](long frame, const uint8_t* rgba, int w, int h) {
    // Keeps the first failure's message if another picture arrives before the loop stops.
    if (!failure.empty()) return;
    // The encoder was opened for a fixed size, and the window may come out at another one.
    if (w != options.width || h != options.height) {
      failure = "the window is " + std::to_string(w) + "x" + std::to_string(h) + ", not the film's size";
      return;
    }
    const auto mixStart = std::chrono::steady_clock::now();
    sound->RenderSamples(samples.data(), samplesPerFrame);
    mixingSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - mixStart).count();
    // Rows are w * 4 bytes long, four per RGBA pixel. If the picture fails, the sound is not
    // added, and the reason is in failure either way.
    if (!film.AddPicture(rgba, w * 4, true, failure) || !film.AddSound(samples.data(), samplesPerFrame, failure))
      return;
    const long done = frame + 1;
    // std::endl flushes, so a program reading the output through a pipe sees each step at once.
    if (options.progressLines) out << "progress " << done << " " << total << std::endl;
    if (terminal) std::fprintf(stderr, "\rExporting film: %3ld%% (%ld/%ld frames)", done * 100 / total, done, total);
  };
  engine::Window window(engine, windowOptions);
  bool opened = window.Open();
  const auto exportStart = std::chrono::steady_clock::now();
  // The flag is looked at between frames, so a signal lets the current picture finish first.
  while (opened && failure.empty() && !g_cancelled && window.Frame()) {
  }
  const double exportSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - exportStart).count();
  // Film length comes from the pictures written, not the total planned, so a cancelled export of
  // 150 pictures at 30 fps counts as 5 s.
  if (options.timings)
    ReportTimings(out, window.pictureTiming(), film.timing(), mixingSeconds, exportSeconds,
                  double(film.picturesWritten()) / options.fps);
  if (terminal) std::fprintf(stderr, "\n");
  std::signal(SIGINT, previousInt);
  std::signal(SIGTERM, previousTerm);
  std::signal(SIGPIPE, previousPipe);

  int status = 0;
  if (!opened) {
    err << me << "the window did not open\n";
    status = 1;
  } else if (g_cancelled || (failure.empty() && film.picturesWritten() < total)) {
    // Also reached without a signal when the window stops early, for example after 200 of 600
    // pictures. A signal takes precedence over a failure message.
    film.Cancel();
    err << me << "cancelled; no film was written\n";
    status = 1;
  } else if (!failure.empty() || !film.Finish(failure)) {
    // Serves a failure during the loop as well as one in Finish, which is called only when all
    // pictures are in and puts its reason in the same text.
    film.Cancel();
    err << me << failure << "\n";
    status = 1;
  } else {
    out << "Film written to " << options.outPath << " (" << total << " frames, " << double(total) / options.fps << " s)"
        << std::endl;
  }
  engine::Log::AttachFile("");
  return status;
}
