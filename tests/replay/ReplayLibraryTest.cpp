// The replay editor's files: saving the recording with its key frames, the list of files,
// opening one (key frames placed as the editor places them), a file of another park going to
// that park first, and every refusal leaving the recording as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>

#include "ReplayEditorRig.h"
#include "VecExpect.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayLibrary.h"

using engine::Quat;
using engine::Vec3;

namespace {

// Exercises saving, listing, opening, watching and sharing replay files against files on disk, in
// a folder the rig provides. The fixture writes two small parks, lists both in one shared session
// object and wires a library to the rig's replay, a dropdown and a message text. Tests record
// frames with key frames, write them through the library or straight through ReplayFile, replace
// the recording and then open the file, comparing frames, key frames and the message line. A file
// of another park takes two steps: it waits in the session object while a scene load is pending,
// and the library's next Update in that park opens it.
struct ReplayFiles : ReplayEditorRig {
  ReplayLibrary* library = nullptr;
  engine::Dropdown* list = nullptr;
  engine::Text* message = nullptr;
  std::shared_ptr<SessionParks> parks = std::make_shared<SessionParks>();
  std::string parkA, parkB;

  void SetUp() override {
    // The rig goes first, because the lines below use its data folder, active scene and replay.
    ReplayEditorRig::SetUp();
    parkA = WritePark("park-a.json", "{\"name\": \"A\"}");
    parkB = WritePark("park-b.json", "{\"name\": \"B\"}");
    parks->paths = {parkA, parkB};
    engine::Scene& s = *engine.activeScene();
    library = s.CreateObject("ReplayLibrary")->AddComponent<ReplayLibrary>();
    list = s.CreateObject("ReplayList")->AddComponent<engine::Dropdown>();
    message = s.CreateObject("EditorMessage")->AddComponent<engine::Text>();
    library->replay = replay;
    library->list = list;
    library->message = message;
    // The library starts out in park A, so a file captured for park B counts as coming from
    // another park.
    library->parkPath = parkA;
    library->parks = parks;
    library->documentsFolder = dataDir + "/Documents";
  }
  std::string WritePark(const std::string& name, const std::string& text) {
    std::string path = dataDir + "/" + name;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // path is returned. Writing an existing name replaces its content, which is how tests change a
    // park after a recording was made.
    std::ofstream(path) << text;
    return path;
  }
  // Frames every second from 0 to `last`, with key frames on the given ones.
  void RecordWithKeys(int last, std::initializer_list<int> keys) {
    for (int i = 0; i <= last; ++i) Record({float(i)});
    // The editor opens only on a recording that has frames, so this has to follow the loop above.
    replay->EnterReplay();
    for (int k : keys) {
      // Moving the handle also scrubs the replay to that frame, so the key frame added below lands
      // on it.
      timeline->SetValue(float(k));
      freeCamObject->transform().SetPositionAndRotation({float(k), 2, 0}, Quat::Euler(0, 10.0f * float(k), 0));
      // Camera values follow from the frame number, so checks can tell key frames apart: frame 6
      // gives position (6, 2, 0), a yaw of 60 degrees and a field of view of 56.
      freeCamera->fieldOfView = 50.0f + float(k);
      replay->AddCameraKeyFrame();
    }
  }
  std::vector<float> KeyTimes() const {
    std::vector<float> out;
    for (auto& k : replay->CameraKeyFrames) out.push_back(k->time);
    return out;
  }
};

TEST_F(ReplayFiles, ASavedRecordingIsListedAndOpensWithItsKeyFramesPlacedOnTheTimeline) {
  // The keys are placed in the order 6, 2 and must read back sorted by time as 2, 6.
  RecordWithKeys(9, {6, 2});
  const std::string path = library->SaveRecording();
  ASSERT_FALSE(path.empty()) << library->lastMessage();
  // A result of 0 from rfind with start position 0 means the name begins with the park's file
  // name.
  EXPECT_EQ(engine::files::FileName(path).rfind("park-a-", 0), 0u) << path;
  EXPECT_EQ(path.substr(0, library->ReplaysFolder().size()), dataDir + "/Documents/Plankrunner/Replays");
  ASSERT_EQ(list->options(), std::vector<std::string>{engine::files::FileName(path)});
  EXPECT_EQ(library->lastMessage(), "Saved " + engine::files::FileName(path));
  EXPECT_EQ(engine.platform().offeredDownloads, std::vector<std::string>{path});  // the browser's copy
  // A second save in the same second keeps both files.
  const std::string second = library->SaveRecording();
  EXPECT_NE(second, path);
  ASSERT_EQ(list->options().size(), 2u);
  // The saved file is looked up by name, so the test does not depend on the order of the list.
  list->SetValue(list->options()[0] == engine::files::FileName(path) ? 0 : 1);

  // Another recording replaces it in the game; opening the file brings the first one back.
  replay->Reset();
  // Three frames at height 9, so both the frame count and the positions differ from the saved ten
  // frames at height 0.
  for (int i = 0; i < 3; ++i) Record({float(i) * 0.5f, true, false, "none", 1, {0, 9, 0}});
  ASSERT_TRUE(library->OpenSelected()) << library->lastMessage();
  EXPECT_EQ(library->lastMessage(), "Opened " + engine::files::FileName(path) + ": 10 frames, 2 key frames");
  ASSERT_EQ(replay->frameCount(), 10);
  ExpectNear(replay->positions[7], Vec3(7, 0, 0), 1e-6f);
  EXPECT_EQ(KeyTimes(), (std::vector<float>{2, 6}));
  EXPECT_EQ(replay->CameraKeyFrames[1]->fov, 56);
  ExpectNear(replay->CameraKeyFrames[1]->transform().position(), Vec3(6, 2, 0), 1e-5f);
  // Each key frame has its marker over its own frame of the timeline, whatever frame is shown.
  EXPECT_EQ(replay->currentFrame, 0);
  for (auto& k : replay->CameraKeyFrames) {
    ASSERT_TRUE(k->icon);
    // Frames are one second apart here, so a time stamp is also its frame number and can be passed
    // as a timeline value.
    EXPECT_FLOAT_EQ(k->icon->offset.x, timeline->HandleOffsetAt(k->time).x);
  }
}

TEST_F(ReplayFiles, AFileOfAnotherParkOfTheSessionOpensThereAfterTheSceneChanges) {
  RecordWithKeys(4, {1});
  const std::string file = dataDir + "/b.pkreplay";
  std::string error;
  ASSERT_TRUE(ReplayFile::Save(file, ReplayFile::Capture(*replay, parkB), error)) << error;
  replay->Reset();
  Record({0});
  engine.RegisterScene(2, "ParkB", [](engine::Scene&) {});
  // Success here means only that the journey has begun: the scene load is pending and the file
  // waits in the session object.
  EXPECT_TRUE(library->Open(file));
  EXPECT_EQ(engine.pendingSceneLoad(), 2);
  EXPECT_EQ(parks->openOnArrival, file);
  EXPECT_EQ(replay->frameCount(), 1);  // nothing changes here

  // In the park's scene the waiting file opens on the first frame.
  library->parkPath = parkB;
  // The scene never really changes in this test. Arrival is imitated by giving the library park
  // B's path and calling Update by hand.
  library->Update();
  EXPECT_TRUE(parks->openOnArrival.empty());
  EXPECT_EQ(replay->frameCount(), 5);
  EXPECT_EQ(KeyTimes(), std::vector<float>{1});
}

// What is wrong with the file, and the line the editor shows for it.
struct Refusal {
  const char* what;
  // Runs after a valid file was saved and before it is opened. It may damage the file itself or,
  // through the fixture, the park or the session.
  std::function<void(ReplayFiles&, const std::string& file)> spoil;
  // The text after the "run.pkreplay: " prefix, which the test adds itself.
  const char* line;
};

class ReplayFileRefusals : public ReplayFiles, public testing::WithParamInterface<Refusal> {};

TEST_P(ReplayFileRefusals, AreOneLineNamingTheFileAndKeepTheRecording) {
  RecordWithKeys(4, {2});
  const std::string file = dataDir + "/run.pkreplay";
  std::string error;
  ASSERT_TRUE(ReplayFile::Save(file, ReplayFile::Capture(*replay, parkA), error)) << error;
  replay->Reset();
  // Three frames with a key at 1, against five frames with a key at 2 in the file, so anything
  // taken over from a refused file would show.
  RecordWithKeys(2, {1});
  GetParam().spoil(*this, file);

  EXPECT_FALSE(library->Open(file));
  EXPECT_EQ(library->lastMessage(), std::string("run.pkreplay: ") + GetParam().line);
  EXPECT_EQ(message->text, library->lastMessage());
  // -1 means no scene load is pending: a refusal must come before the game leaves the park.
  EXPECT_EQ(engine.pendingSceneLoad(), -1);
  EXPECT_EQ(replay->frameCount(), 3);
  EXPECT_EQ(KeyTimes(), std::vector<float>{1});
  EXPECT_TRUE(replay->InReplayEditor());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReplayFileRefusals,
    testing::Values(Refusal{"Truncated",
                            [](ReplayFiles&, const std::string& f) {
                              std::filesystem::resize_file(f, std::filesystem::file_size(f) - 40);
                            },
                            "is cut short"},
                    Refusal{"NotAReplay", [](ReplayFiles&, const std::string& f) { std::ofstream(f) << "hello"; },
                            "is not a replay file"},
                    Refusal{"Missing", [](ReplayFiles&, const std::string& f) { std::filesystem::remove(f); },
                            "cannot be read"},
                    Refusal{"ParkChanged", [](ReplayFiles& t, const std::string&) { t.WritePark("park-a.json", "{}"); },
                            "was skated in park \"park-a.json\", which has changed since"},
                    Refusal{"ParkNotInTheSession",
                            [](ReplayFiles& t, const std::string&) {
                              // The park file is still on disk, but it is neither the library's
                              // own park nor in the session's list, so it counts as missing.
                              t.parks->paths = {};
                              t.library->parkPath = t.parkB;
                            },
                            "was skated in park \"park-a.json\", which is missing"},
                    Refusal{"OtherParkChanged",
                            [](ReplayFiles& t, const std::string&) {
                              // Park A is still in the session, so its change has to be noticed
                              // from park B, before any scene load.
                              t.library->parkPath = t.parkB;
                              t.WritePark("park-a.json", "{}");
                            },
                            "was skated in park \"park-a.json\", which has changed since"},
                    Refusal{"NoFrames",
                            [](ReplayFiles& t, const std::string& f) {
                              ReplayFileData empty;
                              empty.parkFile = "park-a.json";
                              // The park name and hash are right, which leaves the lack of frames
                              // as the only reason to refuse.
                              empty.parkHash = *ReplayFile::HashFile(t.parkA);
                              std::string error;
                              ReplayFile::Save(f, empty, error);
                            },
                            "holds no frames"}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.what; });

TEST_F(ReplayFiles, NothingToSaveOrOpenIsSaid) {
  EXPECT_EQ(library->SaveRecording(), "");
  EXPECT_EQ(library->lastMessage(), "Nothing recorded to save");
  EXPECT_TRUE(engine.platform().offeredDownloads.empty());
  EXPECT_FALSE(library->OpenSelected());
  EXPECT_EQ(library->lastMessage(), "No replay files in " + library->ReplaysFolder());
}

TEST_F(ReplayFiles, AFullDiskRefusesTheSaveInOneShortLineNamingTheFile) {
  RecordWithKeys(3, {1});
  // The hook returns an error number for each write step, and 0 lets the step go on. Only the
  // Write step fails here.
  engine::files::SetWriteFaultHook(
      [](engine::files::WriteStep at) { return at == engine::files::WriteStep::Write ? ENOSPC : 0; });
  engine::LogCapture log;
  const std::string saved = library->SaveRecording();
  // Removed before the checks, so that later file work writes normally again.
  engine::files::SetWriteFaultHook({});
  EXPECT_EQ(saved, "");
  const std::string& line = library->lastMessage();
  EXPECT_EQ(line, message->text);
  EXPECT_TRUE(line.starts_with("park-a-")) << line;
  EXPECT_TRUE(line.ends_with(".pkreplay: not saved (No space left on device)")) << line;
  EXPECT_EQ(line.find('/'), std::string::npos) << "no folders on screen: " << line;
  EXPECT_LE(line.size(), 80u) << line;
  EXPECT_TRUE(log.Contains(library->ReplaysFolder())) << "the log keeps the whole path";
  // A failed save must not leave a partial file behind, since it would turn up in the list.
  EXPECT_TRUE(engine::files::ListFiles(library->ReplaysFolder()).empty());
}

}  // namespace

namespace {

// Watching a run: the file goes to its park's scene, where the editor plays it from the start.
TEST_F(ReplayFiles, AWatchedFileGoesToItsParkAndPlaysFromItsFirstFrame) {
  RecordWithKeys(4, {1, 3});
  const std::string file = dataDir + "/watch.pkreplay";
  std::string error;
  ASSERT_TRUE(ReplayFile::Save(file, ReplayFile::Capture(*replay, parkB), error)) << error;
  replay->ExitReplay();
  replay->Reset();
  Record({0});
  engine.RegisterScene(2, "ParkB", [](engine::Scene&) {});
  std::string refusal;
  // Watch needs no library object, only the engine and the session, so it can be called before the
  // park's scene exists.
  ASSERT_TRUE(ReplayLibrary::Watch(engine, *parks, file, refusal)) << refusal;
  EXPECT_EQ(engine.pendingSceneLoad(), 2);
  EXPECT_TRUE(parks->playOnArrival);

  library->parkPath = parkB;
  replay->EnterReplay();  // the pause menu opens the editor on arrival
  library->Update();
  EXPECT_EQ(replay->frameCount(), 5);
  EXPECT_EQ(KeyTimes(), (std::vector<float>{1, 3}));
  EXPECT_TRUE(replay->isPlaying);
  EXPECT_EQ(replay->currentFrame, 0);
  // The request is used up on arrival, so it starts playback once.
  EXPECT_FALSE(parks->playOnArrival);
}

TEST_F(ReplayFiles, AFileThatCannotBeWatchedIsRefusedInTheEditorsOneLine) {
  RecordWithKeys(2, {});
  std::string error;
  const std::string foreign = dataDir + "/foreign.pkreplay", changed = dataDir + "/changed.pkreplay";
  ReplayFileData other = ReplayFile::Capture(*replay, parkA);
  // Only the park's name is changed, to one the session does not list.
  other.parkFile = "elsewhere.json";
  ASSERT_TRUE(ReplayFile::Save(foreign, other, error)) << error;
  ASSERT_TRUE(ReplayFile::Save(changed, ReplayFile::Capture(*replay, parkA), error)) << error;
  // Must come after the captures above: they hold the hash of the old text, and this rewrite makes
  // it stale.
  WritePark("park-a.json", "{\"name\": \"A, rebuilt\"}");
  std::ofstream(dataDir + "/bad.pkreplay") << "not a replay";
  const std::pair<std::string, std::string> cases[] = {
      {dataDir + "/missing.pkreplay", "missing.pkreplay: cannot be read"},
      {dataDir + "/bad.pkreplay", "bad.pkreplay: is not a replay file"},
      {foreign, "foreign.pkreplay: was skated in park \"elsewhere.json\", which is missing"},
      {changed, "changed.pkreplay: was skated in park \"park-a.json\", which has changed since"},
  };
  for (const auto& [file, line] : cases) {
    std::string refusal;
    EXPECT_FALSE(ReplayLibrary::Watch(engine, *parks, file, refusal)) << file;
    EXPECT_EQ(refusal, line);
    // A refused file must not stay waiting, or a later Update would try to open it.
    EXPECT_TRUE(parks->openOnArrival.empty());
    EXPECT_EQ(engine.pendingSceneLoad(), -1) << file;
  }
}

TEST_F(ReplayFiles, ShareSavesTheRecordingInTheReplaysFolder) {
  RecordWithKeys(2, {1});
  const std::string path = library->Share();
  ASSERT_FALSE(path.empty()) << library->lastMessage();
  EXPECT_EQ(path.substr(0, library->ReplaysFolder().size()), library->ReplaysFolder());
  EXPECT_EQ(library->lastMessage(), "Saved " + engine::files::FileName(path) + " in the Replays folder for sharing");
  ReplayFileData data;
  std::string error;
  // Loading the file back shows that the shared copy is a complete replay, not just a path.
  EXPECT_TRUE(ReplayFile::Load(path, data, error)) << error;
}

}  // namespace
