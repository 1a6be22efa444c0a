#pragma once
// The replay editor's "Export film": the recording goes to a temporary replay file and the
// game's own executable makes the film from it in a child process ("replay export ...
// --progress"), so the park in the window plays on. Its "progress DONE TOTAL" lines move the
// bar; cancelling stops the child with SIGTERM and no half film is left. Films go to the
// documents folder's "Plankrunner/Films/".
#include <string>
#include <sys/types.h>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

class Replay;
class ReplayLibrary;

class FilmExportJob : public engine::Behaviour {
 public:
  engine::Ref<Replay> replay;
  engine::Ref<ReplayLibrary> library;             // the editor's message line, park and folders
  engine::Ref<engine::GameObject> progressPanel;  // shown while a film is made
  engine::Ref<engine::Slider> progressBar;        // 0..1
  engine::Ref<engine::Text> progressText;         // "Exporting film: N%"
  std::string program;                            // the executable to run; empty: the game's own (/proc/self/exe)

  // Reads the child's progress and notices its end.
  void Update() override;
  // A film still being made when the park closes is cancelled.
  void OnDestroy() override;

  // False (the message says why) when nothing is recorded, a film is already being made, or
  // the child cannot be started.
  bool StartExport();
  void Cancel();
  bool running() const { return pid_ > 0; }
  int percent() const { return percent_; }
  const std::string& filmPath() const { return outPath_; }

  // "progress DONE TOTAL" with 0 <= DONE <= TOTAL and TOTAL > 0; false for any other line.
  static bool ParseProgress(const std::string& line, long& done, long& total);

 private:
  void ReadOutput();
  void Finish(int status);
  void ShowPercent(int percent);
  void Say(const std::string& line, bool problem);

  pid_t pid_ = -1;
  int output_ = -1;      // read end of the child's stdout
  std::string pending_;  // a line not yet ended
  std::string replayPath_, outPath_;
  int percent_ = 0;
  bool cancelled_ = false;
};
