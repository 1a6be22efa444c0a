/*
 * Moves recordings between the Replay component and files on disk, and carries a chosen file
 * across a scene change. Saving captures the replay, writes it under a fresh name and then
 * rebuilds the dropdown around it. Opening loads and checks the file first; if it belongs to
 * another park, its path is left in the shared SessionParks and that park's scene is loaded. The
 * library in the arriving scene picks the path up on its first Update and runs the same Open
 * again, this time against its own park. Outcomes the player should see pass through Say, which
 * feeds both the message line and the log.
 */
#include "replay/ReplayLibrary.h"

#include <ctime>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "menus/PauseMenu.h"
#include "replay/Replay.h"
#include "replay/ReplayFile.h"

namespace {

constexpr const char* kExtension = ".pkreplay";

bool EndsWith(const std::string& s, const std::string& suffix) {
  // The size test must come first: for a name shorter than the suffix the unsigned subtraction
  // would wrap round.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The system's reason that closes a write's message ("cannot write '<path>': No space left on
// device)"); empty when there is none.
std::string SystemReason(const std::string& error) {
  // Searching from the end skips any ": " inside the path, so for the message quoted above the
  // result is "No space left on device".
  const size_t colon = error.rfind(": ");
  if (colon == std::string::npos) return "";
  std::string reason = error.substr(colon + 2);
  while (!reason.empty() && reason.back() == ')') reason.pop_back();
  return reason;
}

}  // namespace

std::string ReplayLibrary::StampedName() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The stamp takes 17 characters and a terminator, so a longer format has to be checked against
  // this size.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  std::string park = engine::files::FileNameWithoutExtension(parkPath);
  return (park.empty() ? std::string("replay") : park) + "-" + stamp;
}

void ReplayLibrary::Start() { RefreshList(); }

void ReplayLibrary::Update() {
  if (arrivalChecked_) return;
  // Set before the early returns, so each library looks for a waiting file once, whatever the
  // outcome.
  arrivalChecked_ = true;
  if (!parks || parks->openOnArrival.empty()) return;
  const std::string path = parks->openOnArrival;
  const bool play = parks->playOnArrival;
  // Cleared before Open, which may itself store a path here when the file belongs to yet another
  // park; clearing afterwards would lose that one. It also keeps a refused file from being tried
  // again in the next scene.
  parks->openOnArrival.clear();
  parks->playOnArrival = false;
  if (!Open(path)) return;
  if (pauseMenu && replay && !replay->InReplayEditor()) pauseMenu->GoToReplay();
  // Watching starts on the first frame, the camera on the key-frame path.
  if (play && replay && replay->InReplayEditor()) {
    replay->GoToFrame(0);
    if (!replay->isPlaying) replay->Play();
  }
}

// Static and free of any Replay, so it can run where no editor exists. It only reads the file and
// the park list, and fills the refusal when it returns -1.
int ReplayLibrary::SceneToWatch(const SessionParks& parks, const std::string& path, std::string& refusal) {
  const std::string name = engine::files::FileName(path);
  ReplayFileData data;
  std::string error, problem;
  if (!ReplayFile::Load(path, data, error)) {
    // Load's message starts with the path exactly as passed in, so cutting path.size() characters
    // leaves ": <problem>" to follow the short name.
    refusal = name + error.substr(path.size());
    return -1;
  }
  if (data.frameCount() == 0) {
    refusal = name + ": holds no frames";
    return -1;
  }
  for (size_t i = 0; i < parks.paths.size(); ++i) {
    if (engine::files::FileName(parks.paths[i]) != data.parkFile) continue;
    // The first park with the right file name decides: if its content does not match, later
    // entries of the same name are not tried.
    if (!ReplayFile::MatchesPark(data, parks.paths[i], problem)) {
      refusal = name + ": " + problem;
      return -1;
    }
    // Scene numbers run one ahead of the list, so entry 0 is scene 1.
    return static_cast<int>(i) + 1;
  }
  refusal = name + ": was skated in park \"" + data.parkFile + "\", which is missing";
  return -1;
}

bool ReplayLibrary::Watch(engine::Engine& engine, SessionParks& parks, const std::string& path, std::string& refusal) {
  const int scene = SceneToWatch(parks, path, refusal);
  if (scene < 0) {
    engine::Log::Warning("Replay: " + refusal);
    return false;
  }
  // Both fields must be set before the scene loads, because the arriving library reads them in its
  // first Update. They are written only after the checks pass, so a refusal leaves the session
  // untouched.
  parks.openOnArrival = path;
  parks.playOnArrival = true;
  engine.LoadScene(scene);
  return true;
}

std::string ReplayLibrary::Share() {
  const std::string path = SaveRecording();
  // SaveRecording has already put the reason on screen, so nothing more is said here.
  if (path.empty()) return path;
  const std::string name = engine::files::FileName(path);
#ifdef __EMSCRIPTEN__
  // The page hands the file to the browser as a download.
  auto bytes = engine::files::ReadAllBytes(path);
  // The slice copies the bytes out of the WebAssembly heap, so the page's copy does not depend on
  // this buffer, which is freed on return.
  if (bytes)
    EM_ASM(
        {
          if (Module.plankrunnerDownload) Module.plankrunnerDownload(UTF8ToString($0), HEAPU8.slice($1, $1 + $2));
        },
        name.c_str(), bytes->data(), bytes->size());
  Say("Saved " + name + " for sharing: it is downloaded", false);
#else
  Say("Saved " + name + " in the Replays folder for sharing", false);
#endif
  return path;
}

std::string ReplayLibrary::ReplaysFolder() const {
  std::string documents = documentsFolder.empty() ? engine().platform().documentsFolder() : documentsFolder;
  return documents + "/Plankrunner/Replays";
}

std::string ReplayLibrary::FilmsFolder() const {
  std::string documents = documentsFolder.empty() ? engine().platform().documentsFolder() : documentsFolder;
  return documents + "/Plankrunner/Films";
}

std::string ReplayLibrary::SaveRecording() {
  Replay* r = replay.Get();
  if (!r || r->frameCount() == 0) {
    Refuse("Nothing recorded to save");
    return "";
  }
  const std::string folder = ReplaysFolder();
  if (!engine::files::CreateDirectory(folder)) {
    engine::Log::Warning("Replay editor: cannot create " + folder);
    Refuse("The Replays folder cannot be created");
    return "";
  }
  const std::string stem = folder + "/" + StampedName();
  // Each try is built from the stem, so suffixes do not pile up:
  // "plaza-2026-12-23-235901.pkreplay" is followed by "-235901-2", then "-235901-3".
  std::string path = stem + kExtension;
  // Two saves in one second keep both files.
  for (int n = 2; engine::files::FileExists(path); ++n) path = stem + "-" + std::to_string(n) + kExtension;
  std::string error;
  if (!ReplayFile::Save(path, ReplayFile::Capture(*r, parkPath), error)) {
    // The message names the whole path, twice: the log keeps it, the screen gets one line that
    // fits, with the file's name and the reason.
    engine::Log::Warning(error);
    const std::string reason = SystemReason(error);
    Refuse(engine::files::FileName(path) + ": not saved" + (reason.empty() ? "" : " (" + reason + ")"));
    return "";
  }
  // The refresh keeps the earlier selection, so the new file has to be looked up by name and
  // selected afterwards.
  RefreshList();
  if (engine::Dropdown* d = list.Get())
    for (int i = 0; i < static_cast<int>(d->options().size()); ++i)
      if (d->options()[size_t(i)] == engine::files::FileName(path)) d->SetValueWithoutNotify(i);
  Say("Saved " + engine::files::FileName(path), false);
  engine().platform().OfferDownload(path);
  return path;
}

void ReplayLibrary::RefreshList() {
  engine::Dropdown* d = list.Get();
  if (!d) return;
  // Remembered by name, not by index, since files added or removed shift the positions. If the
  // name is gone, the selection falls back to the first entry.
  const std::string selected = d->OptionText(d->value());
  std::vector<std::string> names;
  for (const std::string& f : engine::files::ListFiles(ReplaysFolder()))
    if (EndsWith(f, kExtension)) names.push_back(engine::files::FileName(f));
  d->ClearOptions();
  d->AddOptions(names);
  int keep = 0;
  for (int i = 0; i < static_cast<int>(names.size()); ++i)
    if (names[size_t(i)] == selected) keep = i;
  d->SetValueWithoutNotify(keep);
}

bool ReplayLibrary::OpenSelected() {
  engine::Dropdown* d = list.Get();
  if (!d || d->options().empty()) return Refuse("No replay files in " + ReplaysFolder());
  // The list may be older than the folder; a file deleted since the last refresh is refused by
  // Open when loading fails.
  return Open(ReplaysFolder() + "/" + d->OptionText(d->value()));
}

int ReplayLibrary::SceneOfPark(const std::string& parkFile) const {
  if (!parks) return -1;
  for (size_t i = 0; i < parks->paths.size(); ++i)
    if (engine::files::FileName(parks->paths[i]) == parkFile) return static_cast<int>(i) + 1;
  return -1;
}

// True means either that the file is now in the replay or that its park's scene has been asked
// for; in the second case the current recording has not been replaced.
bool ReplayLibrary::Open(const std::string& path) {
  Replay* r = replay.Get();
  if (!r) return false;
  const std::string name = engine::files::FileName(path);
  ReplayFileData data;
  std::string error;
  if (!ReplayFile::Load(path, data, error)) {
    // On screen the file's name is enough; the log keeps the whole path.
    engine::Log::Warning(error);
    return Refuse(name + error.substr(path.size()));
  }
  if (data.frameCount() == 0) return Refuse(name + ": holds no frames");
  std::string problem;
  // Only names are compared here, to choose between this scene and another; the content is checked
  // separately on both paths.
  if (data.parkFile != engine::files::FileName(parkPath)) {
    const int scene = SceneOfPark(data.parkFile);
    if (scene < 0) return Refuse(name + ": was skated in park \"" + data.parkFile + "\", which is missing");
    // Checked before leaving, so a park with different content is refused here without a scene
    // change. A scene of 1 or more also guarantees that parks is set and the index is valid.
    if (!ReplayFile::MatchesPark(data, parks->paths[size_t(scene) - 1], problem)) return Refuse(name + ": " + problem);
    // playOnArrival is left alone, so a file opened this way is shown in the editor without
    // starting to play, unlike one sent by Watch.
    parks->openOnArrival = path;
    Say("Opening " + name + " in its park", false);
    engine().LoadScene(scene);
    return true;
  }
  if (!ReplayFile::MatchesPark(data, parkPath, problem)) return Refuse(name + ": " + problem);
  // Everything that can refuse the file comes before this call, because it empties the current
  // recording.
  ReplayFile::Restore(data, *r);
  // The editor starts again on the new recording's first frame.
  if (r->InReplayEditor()) r->EnterReplay();
  Say("Opened " + name + ": " + std::to_string(data.frameCount()) + " frames, " +
          std::to_string(data.keyFrames.size()) + " key frames",
      false);
  return true;
}

void ReplayLibrary::Say(const std::string& line, bool problem) {
  // Stored even when the scene has no message widget, so lastMessage() still reports the outcome.
  lastMessage_ = line;
  if (engine::Text* t = message.Get()) {
    t->text = line;
    t->color = problem ? engine::Color(1.0f, 0.55f, 0.45f) : engine::Color::White();
  }
  if (problem)
    engine::Log::Warning("Replay editor: " + line);
  else
    engine::Log::Info("Replay editor: " + line);
}
