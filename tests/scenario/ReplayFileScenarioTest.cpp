// A run saved as a replay file, looked into, and loaded again before another run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "SimRunner.h"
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
  for (const std::string& args : {"sim --scene 1 --frames 5 --data-dir " + dir + "/d --replay " + file,
                                  std::string("replay info ") + file}) {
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
      "{\"frames\": 90, \"push\": true}\n{\"frames\": 1, \"click\": \"Pause\"}\n{\"frames\": 1, \"click\": \"ReplayEditor\"}\n"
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
