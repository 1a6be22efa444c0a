#include <gtest/gtest.h>

#include <filesystem>

#include "SimRunner.h"

TEST(Simulation, TracesEveryFrameAndSummarises) {
  SimResult r = RunSim("--scene 1 --frames 120 --trace -");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 121u);
  for (int i = 0; i < 120; ++i) {
    EXPECT_EQ(r.lines[i]["frame"], i);
    for (const char* key : {"time", "pos", "speed", "grounded", "grinding", "fakie", "points", "trick", "replay_frames"})
      EXPECT_TRUE(r.lines[i].contains(key)) << key;
  }
  EXPECT_NEAR(r.lines[119]["time"].get<double>(), 2.0, 1e-3);
  const auto& summary = r.summary();
  EXPECT_EQ(summary["frames"], 120);
  for (const char* key : {"time", "points", "tricks", "grinds", "replay_frames", "wall_seconds"})
    EXPECT_TRUE(summary.contains(key)) << key;
}

TEST(Simulation, SameSeedAndInputGiveTheSameRun) {
  const std::string input = "{\"frames\": 60, \"push\": true, \"lx\": 0.3}\n{\"frames\": 40, \"ry\": -1}\n";
  SimResult a = RunSim("--scene 1 --frames 150 --seed 4 --trace -", input);
  SimResult b = RunSim("--scene 1 --frames 150 --seed 4 --trace -", input);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(a.lines.size(), b.lines.size());
  for (size_t i = 0; i + 1 < a.lines.size(); ++i) EXPECT_EQ(a.lines[i], b.lines[i]) << "frame " << i;
}

TEST(Simulation, BadInputGetsOneLineAndExitTwo) {
  std::string dir = MakeTempDir("bad");
  std::string data = dir + "/data";
  std::string missing = dir + "/nope.jsonl";
  const std::pair<std::string, std::string> cases[] = {
      {"--scene 99 --frames 10", "unknown scene 99"},
      {"--scene 1 --frames ten", "frames"},
      {"--scene 1 --frames 10 --dt 0", "--dt"},
      {"--scene 1 --frames 10 --dt abc", "dt"},
      {"--scene 1 --frames 10 --ads sometimes", "--ads"},
      {"--scene 1 --frames 10 --input " + missing, "nope.jsonl"},
  };
  for (const auto& [args, mention] : cases) {
    SimResult r = RunSim(args + " --data-dir " + data);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(mention), std::string::npos) << args << " -> " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(std::filesystem::exists(data)) << "wrote into the data folder: " << args;
  }
  SimResult malformed = RunSim("--scene 1 --frames 10 --data-dir " + data, "{\"frames\": 3}\n{\"frames\": \"x\"}\n");
  EXPECT_EQ(malformed.status, 2);
  EXPECT_NE(malformed.err.find("line 2"), std::string::npos) << malformed.err;
  EXPECT_FALSE(std::filesystem::exists(data));

  // A widget the park does not have stops the run when the script reaches it.
  SimResult unknownWidget =
      RunSim("--scene 1 --frames 10 --data-dir " + data, "{\"frames\": 3}\n{\"frames\": 1, \"click\": \"Nope\"}\n");
  EXPECT_EQ(unknownWidget.status, 2);
  EXPECT_NE(unknownWidget.err.find("line 2: no widget named \"Nope\""), std::string::npos) << unknownWidget.err;
  EXPECT_EQ(std::count(unknownWidget.err.begin(), unknownWidget.err.end(), '\n'), 1) << unknownWidget.err;
  std::filesystem::remove_all(dir);
}
