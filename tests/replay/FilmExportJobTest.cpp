// "Export film" in the replay editor: the child's progress lines, a finished film, a failed one
// and a cancelled one, with a small script standing in for the game's export command.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "ReplayEditorRig.h"
#include "engine/Files.h"
#include "replay/FilmExportJob.h"
#include "replay/ReplayLibrary.h"

namespace {

TEST(EditorFilmExportProgress, OnlyWholeProgressLinesCount) {
  struct Case {
    const char* line;
    bool ok;
    long done = 0, total = 0;  // read only where ok
  };
  // The finished count may run from 0 up to and including the total; 11 of 10 is refused, as are
  // trailing words and a different case.
  for (const Case& c :
       {Case{"progress 3 10", true, 3, 10}, Case{"progress 0 1", true, 0, 1}, Case{"progress 10 10", true, 10, 10},
        Case{"progress 11 10", false}, Case{"progress 1 0", false}, Case{"progress -1 10", false},
        Case{"progress 3", false}, Case{"progress 3 10 x", false}, Case{"progress x 10", false},
        Case{"Progress 3 10", false}, Case{"writing frame 3", false}, Case{"", false}}) {
    // -7 marks a value that was not written: a refused line must leave the caller's number as it
    // was.
    long done = -7, total = -7;
    EXPECT_EQ(FilmExportJob::ParseProgress(c.line, done, total), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(done, c.done) << c.line;
      EXPECT_EQ(total, c.total) << c.line;
    } else {
      EXPECT_EQ(done, -7) << c.line;
    }
  }
}

// Wires a library and an export job by hand to the rig's replay, with a panel and text to show
// progress. The tests call the job's Update themselves, and the child is a shell script.
struct EditorFilmExport : ReplayEditorRig {
  ReplayLibrary* library = nullptr;
  FilmExportJob* job = nullptr;
  engine::GameObject* panel = nullptr;
  engine::Text* progressText = nullptr;

  void SetUp() override {
    ReplayEditorRig::SetUp();
    std::ofstream(dataDir + "/park-a.json") << "{}";
    engine::Scene& s = *engine.activeScene();
    engine::GameObject* holder = s.CreateObject("ReplayLibrary");
    library = holder->AddComponent<ReplayLibrary>();
    library->replay = replay;
    library->message = s.CreateObject("EditorMessage")->AddComponent<engine::Text>();
    library->parkPath = dataDir + "/park-a.json";
    library->documentsFolder = dataDir + "/Documents";
    job = holder->AddComponent<FilmExportJob>();
    job->replay = replay;
    job->library = library;
    panel = s.CreateObject("ExportPanel");
    // The panel starts hidden, so a test can see StartExport show it and the end of the job hide
    // it again.
    panel->SetActive(false);
    job->progressPanel = panel;
    progressText = s.CreateObject("ExportProgressText", panel)->AddComponent<engine::Text>();
    job->progressText = progressText;
    // StartExport refuses an empty recording, so five frames are recorded up front.
    for (int i = 0; i < 5; ++i) Record({float(i)});
  }
  // A stand-in for "plankrunner replay export REPLAY --out FILM --progress".
  void FakeExport(const std::string& body) {
    // In the script $3 is the temporary replay and $5 the film to write.
    job->program = dataDir + "/fake-export.sh";
    // The temporary stream closes the file at the end of this statement, so the script is complete
    // before anything runs it.
    std::ofstream(job->program) << "#!/bin/sh\n" << body;
    chmod(job->program.c_str(), 0755);
  }
  // Runs the job's frame tick until `done` holds (a few seconds at most).
  bool TickUntil(const std::function<bool()>& done) {
    // The child runs in real time, so the loop sleeps 5 ms between ticks and gives up after 20
    // seconds.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
      job->Update();
      if (done()) return true;
    }
    return false;
  }
  std::string Replay() const { return dataDir + "/film-export.pkreplay"; }
};

TEST_F(EditorFilmExport, AFinishedFilmLandsInTheFilmsFolderAndTheTemporaryReplayGoes) {
  // The arguments are written down only if the replay file exists at that moment. Without it there
  // is no .args file, and the comparison at the end of the test sees an empty string.
  FakeExport(
      "test -f \"$3\" && echo \"$@\" > \"$0.args\"\n"
      "echo 'progress 1 4'\necho 'some other line'\necho 'progress 3 4'\necho film > \"$5\"\n");
  ASSERT_TRUE(job->StartExport()) << library->lastMessage();
  EXPECT_TRUE(panel->activeSelf());
  // No Update has run since the start, so the second start must be refused even if the script has
  // already ended.
  EXPECT_FALSE(job->StartExport());
  EXPECT_EQ(library->lastMessage(), "A film is already being made");
  ASSERT_TRUE(TickUntil([&] { return !job->running(); }));
  // The last valid line was 3 of 4, which is 75%. The unrelated line in between is skipped, and
  // finishing does not raise the figure to 100.
  EXPECT_EQ(job->percent(), 75);
  EXPECT_EQ(progressText->text, "Exporting film: 75%");
  const std::string film = job->filmPath();
  EXPECT_EQ(film.substr(0, library->FilmsFolder().size()), dataDir + "/Documents/Plankrunner/Films");
  EXPECT_TRUE(engine::files::FileExists(film));
  EXPECT_EQ(library->lastMessage(), "Film saved: " + film);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(engine::files::FileExists(Replay()));
  // The child got the temporary replay (there while it ran) and an argument vector, no shell line.
  EXPECT_EQ(engine::files::ReadAllText(job->program + ".args").value_or(""),
            "replay export " + Replay() + " --out " + film + " --progress --data-dir " + dataDir + "\n");
}

TEST_F(EditorFilmExport, AFailedOrCancelledFilmLeavesNoFile) {
  struct Case {
    const char* script;
    bool cancel;
    const char* message;
  };
  // exec replaces the shell with sleep, so stopping the child stops the sleep as well. It lasts 30
  // seconds, longer than TickUntil waits, so the second case passes only if Cancel ends the child
  // early.
  for (const Case& c :
       {Case{"echo half > \"$5\"\necho 'progress 1 2'\nexit 1\n", false, "Film export failed (exit status 1)"},
        Case{"echo half > \"$5\"\necho 'progress 2 10'\nexec sleep 30\n", true, "Film export cancelled"}}) {
    FakeExport(c.script);
    ASSERT_TRUE(job->StartExport()) << library->lastMessage();
    if (c.cancel) {
      // The script writes half a film before it reports 2 of 10, so at 20% there is a file on disk
      // for the cancel to remove.
      ASSERT_TRUE(TickUntil([&] { return job->percent() == 20; }));
      job->Cancel();
    }
    ASSERT_TRUE(TickUntil([&] { return !job->running(); })) << c.message;
    EXPECT_EQ(library->lastMessage(), c.message);
    EXPECT_FALSE(engine::files::FileExists(job->filmPath())) << c.message;
    EXPECT_FALSE(engine::files::FileExists(Replay())) << c.message;
  }
}

TEST_F(EditorFilmExport, NothingRecordedOrNoProgramIsSaid) {
  FakeExport("");
  job->program = dataDir + "/no-such-program";
  EXPECT_FALSE(job->StartExport());
  EXPECT_NE(library->lastMessage().find("Film export cannot start " + job->program), std::string::npos)
      << library->lastMessage();
  EXPECT_FALSE(engine::files::FileExists(Replay()));
  replay->Reset();
  // The program is still missing here, yet the message is about the recording: that check has to
  // come first.
  EXPECT_FALSE(job->StartExport());
  EXPECT_EQ(library->lastMessage(), "Nothing recorded to film");
}

}  // namespace
