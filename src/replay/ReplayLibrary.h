#pragma once
// The replay editor's shelf of replay files in the documents folder's "Plankrunner/Replays/":
// saves the recording with its key frames, lists the files there and opens one. A file of
// another park of this session opens after the game has gone to that park. Every refusal is
// one line on the editor's screen (and in the log) naming the file and the problem, and the
// recording stays as it was.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

class PauseMenu;
class Replay;

// The parks of one session, shared by all its park scenes.
struct SessionParks {
  std::vector<std::string> paths;  // the park file of scene k is entry k-1
  std::string openOnArrival;       // a replay file waiting for its park's scene to load
  bool playOnArrival = false;      // that file is watched: the editor plays it from its start
};

class ReplayLibrary : public engine::Behaviour {
 public:
  engine::Ref<Replay> replay;
  engine::Ref<PauseMenu> pauseMenu;  // opens the editor on a file that waited for this park
  engine::Ref<engine::Dropdown> list;
  engine::Ref<engine::Text> message;
  std::string parkPath;                 // this scene's park file
  std::shared_ptr<SessionParks> parks;  // may be empty: only this park then
  std::string documentsFolder;          // empty: the platform's

  void Start() override;
  // The first frame opens a file that waited for this park.
  void Update() override;

  std::string ReplaysFolder() const;
  std::string FilmsFolder() const;
  // A file name without extension from the park and the local date and time,
  // e.g. "plaza-2026-12-23-235901".
  std::string StampedName() const;
  // Saves the recording under a name from the park and the date and time; the file's path,
  // or "" when nothing was saved (the message says why).
  std::string SaveRecording();
  // Lists the folder's replay files, newest name last.
  void RefreshList();
  bool OpenSelected();
  // Opens a replay file: checked whole first, then the recording and key frames are replaced.
  bool Open(const std::string& path);
  // Saves the recording for sharing: into the Replays folder, where the web page serves it
  // from (index.html?replay=URL); in the browser the file is downloaded as well.
  std::string Share();

  // The scene of the session's park a replay file was skated in, for watching it from the
  // start; -1 with the editor's one-line refusal ("<file>: <problem>") when it cannot be.
  static int SceneToWatch(const SessionParks& parks, const std::string& path, std::string& refusal);
  // Watches a replay file: its park's scene loads and the editor plays it from the start.
  // False with the refusal said when the file cannot be watched.
  static bool Watch(engine::Engine& engine, SessionParks& parks, const std::string& path, std::string& refusal);
  const std::string& lastMessage() const { return lastMessage_; }
  // One line on the editor's screen; problems go to the log as warnings.
  void Say(const std::string& line, bool problem);

 private:
  bool Refuse(const std::string& line) {
    Say(line, true);
    return false;
  }
  // The scene of the session's park with that file name, or -1.
  int SceneOfPark(const std::string& parkFile) const;
  std::string lastMessage_;
  bool arrivalChecked_ = false;
};
