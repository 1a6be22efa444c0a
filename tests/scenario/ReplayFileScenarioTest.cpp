// A run saved as a replay file, looked into, and loaded again before another run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "SimRunner.h"
#include "content/ParkFile.h"
#include "replay/ReplayFile.h"

TEST(ReplayFileScenario, ARunSavedToAFileOpensAgainInTheSamePark) {
  std::string dir = MakeTempDir("replayrun");
  const std::string file = dir + "/kickflip.pkreplay";
  const std::string input =
      "{\"frames\": 90, \"push\": true}\n{\"frames\": 10, \"ry\": -1}\n{\"frames\": 3, \"lx\": -0.6}\n";
  SimResult run = RunSim("--scene 1 --frames 200 --save-replay " + file, input);
  ASSERT_EQ(run.status, 0) << run.err;
  const int frames = run.summary()["replay_frames"].get<int>();
  ASSERT_GT(frames, 0);

  // The thumbs recorded beside the run show the gesture that made the kickflip: the tail stick
  // pulled down before it, let go with the nose stick pushed left on the trick's frame.
  ReplayFileData data;
  std::string error;
  ASSERT_TRUE(ReplayFile::Load(file, data, error)) << error;
  auto trick = std::find(data.triggers.begin(), data.triggers.end(), "Kickflip");
  ASSERT_NE(trick, data.triggers.end());
  const size_t at = size_t(trick - data.triggers.begin());
  ASSERT_GE(at, 1u);
  EXPECT_EQ(data.thumbs[at].right.y, 0);
  EXPECT_NEAR(data.thumbs[at].left.x, -0.6f, 0.01f);
  EXPECT_EQ(data.thumbs[at - 1].right.y, -1);
  EXPECT_TRUE(data.thumbs[0].held(ThumbSample::Push));  // the run starts by pushing
  EXPECT_FALSE(data.thumbs[at].held(ThumbSample::Push));

  SimResult info = RunPlankrunner("replay info " + file);
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("frames: " + std::to_string(frames) + "\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("tricks: 1 (Kickflip)"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("key frames: 0"), std::string::npos) << info.out;

  // Loaded before the first frame of a run that records nothing new (no frame ticks).
  SimResult again = RunSim("--scene 1 --frames 0 --replay " + file);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.summary()["replay_frames"], frames);

  // A cut file is refused before anything runs, naming the file.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
  for (const std::string& args :
       {"sim --scene 1 --frames 5 --data-dir " + dir + "/d --replay " + file, std::string("replay info ") + file}) {
    SimResult cut = RunPlankrunner(args);
    EXPECT_EQ(cut.status, 2) << args;
    EXPECT_NE(cut.err.find(file + ": is cut short"), std::string::npos) << cut.err;
  }
  std::filesystem::remove_all(dir);
}

TEST(ReplayFileScenario, KeyFramesPlacedInTheEditorComeBackWithTheirMarkers) {
  std::string dir = MakeTempDir("replaykeys");
  const std::string file = dir + "/filmed.pkreplay";
  const std::string filming =
      "{\"frames\": 90, \"push\": true}\n{\"frames\": 1, \"click\": \"Pause\"}\n{\"frames\": 1, \"click\": "
      "\"ReplayEditor\"}\n"
      "{\"frames\": 1, \"set\": {\"Timeline\": 1}}\n{\"frames\": 1, \"click\": \"AddKeyframe\"}\n"
      "{\"frames\": 20, \"hold\": \"FreeCamUp\"}\n"
      "{\"frames\": 1, \"set\": {\"Timeline\": 3}}\n{\"frames\": 1, \"click\": \"AddKeyframe\"}\n";
  SimResult filmed = RunSim("--scene 1 --frames 120 --save-replay " + file, filming);
  ASSERT_EQ(filmed.status, 0) << filmed.err;

  SimResult info = RunPlankrunner("replay info " + file);
  EXPECT_NE(info.out.find("key frames: 2\n"), std::string::npos) << info.out;

  SimResult opened = RunSim("--scene 1 --frames 2 --trace - --replay " + file);
  ASSERT_EQ(opened.status, 0) << opened.err;
  EXPECT_EQ(opened.lines[0]["keyframes"], 2) << opened.lines[0];
  std::filesystem::remove_all(dir);
}

// A file from an earlier, longer run of the game opened in a new one: its stamps are kept and
// the new run's frames follow them, so the saved result plays forwards.
TEST(ReplayFileScenario, ARunRecordedAfterOpeningAnEarlierOneContinuesItsClock) {
  std::string dir = MakeTempDir("replayclock");
  const std::string earlier = dir + "/earlier.pkreplay", later = dir + "/later.pkreplay";
  SimResult first = RunSim("--scene 1 --frames 600 --save-replay " + earlier, "{\"frames\": 600, \"push\": true}\n");
  ASSERT_EQ(first.status, 0) << first.err;
  SimResult second = RunSim("--scene 1 --frames 120 --replay " + earlier + " --save-replay " + later,
                            "{\"frames\": 120, \"push\": true}\n");
  ASSERT_EQ(second.status, 0) << second.err;

  ReplayFileData a, b;
  std::string error;
  ASSERT_TRUE(ReplayFile::Load(earlier, a, error)) << error;
  ASSERT_TRUE(ReplayFile::Load(later, b, error)) << error;  // stamps that went back would be refused here
  ASSERT_GT(b.frameCount(), a.frameCount());
  for (int i = 0; i < a.frameCount(); ++i) ASSERT_EQ(b.timeStamps[size_t(i)], a.timeStamps[size_t(i)]) << i;
  EXPECT_GE(b.timeStamps[size_t(a.frameCount())], a.timeStamps.back());
  // Two seconds more of skating, a cadence step or so either way.
  EXPECT_NEAR(b.duration(), a.duration() + 2.0f, 0.6f);
  SimResult info = RunPlankrunner("replay info " + later);
  EXPECT_EQ(info.out.find("duration: -"), std::string::npos) << info.out;
  std::filesystem::remove_all(dir);
}

TEST(ReplayFileScenario, EveryCommandRefusesWhatIsNotAReplayFileInOneLine) {
  std::string dir = MakeTempDir("replaynotfile");
  const std::string folder = dir + "/folder.pkreplay", fifo = dir + "/pipe.pkreplay";
  std::filesystem::create_directory(folder);
  ASSERT_EQ(std::system(("mkfifo " + fifo).c_str()), 0);
  for (const std::string& file : {folder, fifo, std::string("/dev/zero")})
    for (const std::string& command :
         {"replay info " + file, "sim --scene 1 --frames 5 --data-dir " + dir + "/data --replay " + file,
          "replay export " + file + " --out " + dir + "/film.mp4 --data-dir " + dir + "/data"}) {
      SimResult r = RunPlankrunner(command, "-u DISPLAY");
      EXPECT_EQ(r.status, 2) << command << "\n" << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << command << "\n" << r.err;
      EXPECT_NE(r.err.find(file + ": is "), std::string::npos) << command << "\n" << r.err;
    }
  std::filesystem::remove_all(dir);
}

// The names a file carries are printed as escapes, never as lines of their own, and the summary
// says whether the game still has the file's park as it was.
TEST(ReplayFileScenario, InfoEscapesNamesAndSaysWhetherTheParkIsThere) {
  std::string dir = MakeTempDir("replayinfo");
  const std::string file = dir + "/run.pkreplay";
  SimResult run = RunSim("--scene 1 --frames 60 --save-replay " + file, "{\"frames\": 60, \"push\": true}\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ReplayFileData data;
  std::string error;
  ASSERT_TRUE(ReplayFile::Load(file, data, error)) << error;
  SimResult info = RunPlankrunner("replay info " + file);
  EXPECT_NE(info.out.find("park: " + data.parkFile + " (present, unchanged)\n"), std::string::npos) << info.out;

  const auto write = [&](const std::string& name, const ReplayFileData& d) {
    std::ofstream(dir + "/" + name, std::ios::binary) << ReplayFile::Encode(d);
    return dir + "/" + name;
  };
  ReplayFileData forged = data;
  ASSERT_GE(forged.frameCount(), 2);
  forged.triggers[1] = "Kickflip\nframes: 99999";
  info = RunPlankrunner("replay info " + write("forged.pkreplay", forged));
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out.find("\nframes: 99999"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("tricks: 1 (Kickflip\\nframes: 99999)\n"), std::string::npos) << info.out;

  ReplayFileData changed = data;
  changed.parkHash[0] ^= 1;
  info = RunPlankrunner("replay info " + write("changed.pkreplay", changed));
  EXPECT_NE(info.out.find(" (present, changed since the run)\n"), std::string::npos) << info.out;
  // The shipped park lists the versions before its new looks: a replay of one is still its own.
  ParkFile park;
  ASSERT_TRUE(ParkFile::Load(std::string(PLANKRUNNER_SOURCE_DIR) + "/data/parks/" + data.parkFile, park, error))
      << error;
  ASSERT_FALSE(park.earlierVersions.empty());
  ReplayFileData earlier = data;
  earlier.parkHash = park.earlierVersions.back();
  info = RunPlankrunner("replay info " + write("earlier.pkreplay", earlier));
  EXPECT_NE(info.out.find(" (present, changed in its looks only)\n"), std::string::npos) << info.out;
  ReplayFileData elsewhere = data;
  elsewhere.parkFile = "gone\x1b[2J.json";
  info = RunPlankrunner("replay info " + write("gone.pkreplay", elsewhere));
  EXPECT_NE(info.out.find("park: gone\\x1b[2J.json (missing from "), std::string::npos) << info.out;
  std::filesystem::remove_all(dir);
}
