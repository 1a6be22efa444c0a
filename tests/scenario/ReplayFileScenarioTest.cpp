// A run saved as a replay file, looked into, and loaded again before another run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SimRunner.h"

TEST(ReplayFileScenario, ARunSavedToAFileOpensAgainInTheSamePark) {
  std::string dir = MakeTempDir("replayrun");
  const std::string file = dir + "/kickflip.pkreplay";
  const std::string input =
      "{\"frames\": 90, \"push\": true}\n{\"frames\": 10, \"ry\": -1}\n{\"frames\": 3, \"lx\": -0.6}\n";
  SimResult run = RunSim("--scene 1 --frames 200 --save-replay " + file, input);
  ASSERT_EQ(run.status, 0) << run.err;
  const int frames = run.summary()["replay_frames"].get<int>();
  ASSERT_GT(frames, 0);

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
  for (const std::string& args : {"sim --scene 1 --frames 5 --data-dir " + dir + "/d --replay " + file,
                                  std::string("replay info ") + file}) {
    SimResult cut = RunPlankrunner(args);
    EXPECT_EQ(cut.status, 2) << args;
    EXPECT_NE(cut.err.find(file + ": is cut short"), std::string::npos) << cut.err;
  }
  std::filesystem::remove_all(dir);
}
