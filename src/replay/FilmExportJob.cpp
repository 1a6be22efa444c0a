/*
 * Makes a film in a child process while the frame loop goes on. StartExport saves the recording to
 * a temporary replay file and starts the child with its standard output on a pipe. Update then
 * polls both the pipe and the child's exit, and Finish releases the pipe, removes the temporary
 * file and reports the outcome. Cancel only signals the child and leaves the rest to a later
 * Update, whereas OnDestroy waits for the exit itself.
 */
#include "replay/FilmExportJob.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"
#include "engine/video/FilmEncoder.h"
#include "replay/Replay.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayLibrary.h"

extern char** environ;

namespace {

// Follows the Linux link to the running program; the result is empty where the link cannot be
// read.
std::string OwnExecutable() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

bool ParseCount(const std::string& text, long& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "12a" fails because parsing stops before the end.
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Accepts "progress 30 120" as 30 of 120. The outputs are left untouched when the line is refused.
bool FilmExportJob::ParseProgress(const std::string& line, long& done, long& total) {
  const std::string prefix = "progress ";
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  const size_t space = line.find(' ', prefix.size());
  if (space == std::string::npos) return false;
  long d = 0, t = 0;
  if (!ParseCount(line.substr(prefix.size(), space - prefix.size()), d) || !ParseCount(line.substr(space + 1), t))
    return false;
  // A positive total protects the division in ReadOutput, and the limits on the count keep the
  // percentage within 0..100.
  if (t <= 0 || d < 0 || d > t) return false;
  done = d;
  total = t;
  return true;
}

// Without a library, problems go to the log and other lines are dropped.
void FilmExportJob::Say(const std::string& line, bool problem) {
  if (ReplayLibrary* lib = library.Get())
    lib->Say(line, problem);
  else if (problem)
    engine::Log::Warning("Film export: " + line);
}

void FilmExportJob::ShowPercent(int percent) {
  percent_ = percent;
  if (progressBar) progressBar->SetValueWithoutNotify(float(percent) / 100.0f);
  if (progressText) progressText->text = "Exporting film: " + std::to_string(percent) + "%";
}

bool FilmExportJob::StartExport() {
  if (running()) {
    Say("A film is already being made", true);
    return false;
  }
#ifdef __EMSCRIPTEN__
  Say("Films are made by the desktop game", true);
  return false;
#endif
  Replay* r = replay.Get();
  ReplayLibrary* lib = library.Get();
  if (!r || !lib || r->frameCount() == 0) {
    Say("Nothing recorded to film", true);
    return false;
  }
  const std::string films = lib->FilmsFolder();
  if (!engine::files::CreateDirectory(films)) {
    Say(films + ": cannot be created", true);
    return false;
  }
  const std::string stem = films + "/" + lib->StampedName();
  outPath_ = stem + ".mp4";
  // A name already taken gets "-2", then "-3" and so on. This also matters to Finish, which
  // deletes this path after a failure and must not hit an earlier film.
  for (int n = 2; engine::files::FileExists(outPath_); ++n) outPath_ = stem + "-" + std::to_string(n) + ".mp4";
  replayPath_ = engine().platform().dataFolder() + "/film-export.pkreplay";
  std::string error;
  if (!ReplayFile::Save(replayPath_, ReplayFile::Capture(*r, lib->parkPath), error)) {
    Say(error, true);
    return false;
  }

  const std::string exe = program.empty() ? OwnExecutable() : program;
  // The child keeps to this game's data folder (settings, log), never the per-user default.
  std::vector<std::string> args = {exe,          "replay",     "export",
                                   replayPath_,  "--out",      outPath_,
                                   "--progress", "--data-dir", engine().platform().dataFolder()};
  if (engine::GameObject* o = scene().Find("InputOverlay"))
    if (auto* toggle = o->GetComponent<engine::Toggle>(); toggle && toggle->isOn()) args.push_back("--input-overlay");
  // These pointers refer into the strings of args, which must therefore stay unchanged until the
  // spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  if (pipe(fds) != 0) {
    Say(std::string("Film export cannot start: ") + std::strerror(errno), true);
    engine::files::DeleteFile(replayPath_);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy of the write end open, the pipe would never report its end.
  close(fds[1]);
  // posix_spawn returns the error number rather than setting errno, so the message is built from
  // the result.
  if (spawned != 0) {
    close(fds[0]);
    engine::files::DeleteFile(replayPath_);
    Say("Film export cannot start " + exe + ": " + std::strerror(spawned), true);
    return false;
  }
  // The frame loop must never wait for the child.
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  output_ = fds[0];
  pending_.clear();
  cancelled_ = false;
  ShowPercent(0);
  if (progressPanel) progressPanel->SetActive(true);
  Say("Exporting film to " + engine::files::FileName(outPath_), false);
  return true;
}

void FilmExportJob::ReadOutput() {
  char buffer[512];
  for (;;) {
    const ssize_t n = read(output_, buffer, sizeof buffer);
    // Zero means the pipe has ended; a negative result includes "nothing to read yet" on this
    // non-blocking pipe. Either way this round of reading is over.
    if (n <= 0) break;
    pending_.append(buffer, size_t(n));
  }
  size_t end;
  // Only complete lines are consumed. A read ending in "progress 3" stays pending until the rest
  // of its line arrives.
  while ((end = pending_.find('\n')) != std::string::npos) {
    long done = 0, total = 0;
    // 30 of 120 shows as 25%; lines that are not progress reports are discarded.
    if (ParseProgress(pending_.substr(0, end), done, total)) ShowPercent(int(done * 100 / total));
    pending_.erase(0, end + 1);
  }
}

void FilmExportJob::Update() {
  if (!running()) return;
  ReadOutput();
  int status = 0;
  // With WNOHANG the call returns 0 while the child still runs, so the frame is not held up.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // Picks up what the child wrote between the first read and its exit, before Finish closes the
    // pipe.
    ReadOutput();
    Finish(status);
  }
}

void FilmExportJob::Cancel() {
  if (!running()) return;
  cancelled_ = true;
  kill(pid_, SIGTERM);
  if (progressText) progressText->text = "Cancelling film export...";
}

// Call this only once waitpid has collected the child, since it forgets the process id and deletes
// files the child uses.
void FilmExportJob::Finish(int status) {
  pid_ = -1;
  close(output_);
  output_ = -1;
  engine::files::DeleteFile(replayPath_);
  if (progressPanel) progressPanel->SetActive(false);
  // A cancelled export counts as not made even if the child still exited with 0, so its film is
  // deleted below.
  const bool made = !cancelled_ && WIFEXITED(status) && WEXITSTATUS(status) == 0 && engine::files::FileExists(outPath_);
  if (made) {
    Say("Film saved: " + outPath_, false);
    return;
  }
  // Whatever the child left of a film that was not finished goes, even when it could not
  // clear up itself.
  engine::files::DeleteFile(outPath_);
  engine::files::DeleteFile(engine::FilmEncoder::PartPathOf(outPath_));
  if (cancelled_)
    Say("Film export cancelled", false);
  else if (WIFEXITED(status))
    Say("Film export failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")", true);
  else
    Say("Film export failed (stopped by signal " + std::to_string(WTERMSIG(status)) + ")", true);
}

void FilmExportJob::OnDestroy() {
  if (!running()) return;
  cancelled_ = true;
  kill(pid_, SIGTERM);
  int status = 0;
  // Blocks until the child has ended, so that it is not left as a zombie and cannot write files
  // after Finish has deleted them.
  waitpid(pid_, &status, 0);
  Finish(status);
}
