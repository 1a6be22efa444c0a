/*
 * Drives the game binary's headless simulation through RunSim, which starts a new process per run,
 * and checks what comes back on stdout, on stderr and as exit status. A good run must print one
 * JSON line per frame and then a summary, and repeating it must give the same lines. A bad run
 * must end with status 2 and name the problem on stderr.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SimRunner.h"

TEST(Simulation, TracesEveryFrameAndSummarises) {
  SimResult r = RunSim("--scene 1 --frames 120 --trace -");
  ASSERT_EQ(r.status, 0) << r.err;
  // 120 trace lines plus the summary. RunSim keeps just the stdout lines that parse as JSON, so
  // other text is not counted.
  ASSERT_EQ(r.lines.size(), 121u);
  for (int i = 0; i < 120; ++i) {
    EXPECT_EQ(r.lines[i]["frame"], i);
    for (const char* key :
         {"time", "pos", "speed", "grounded", "grinding", "fakie", "points", "trick", "replay_frames"})
      EXPECT_TRUE(r.lines[i].contains(key)) << key;
  }
  // Frame 119 already includes its own step: 120 frames of 1/60 s make 2.0 s.
  EXPECT_NEAR(r.lines[119]["time"].get<double>(), 2.0, 1e-3);
  const auto& summary = r.summary();
  EXPECT_EQ(summary["frames"], 120);
  for (const char* key : {"time", "points", "tricks", "grinds", "replay_frames", "wall_seconds"})
    EXPECT_TRUE(summary.contains(key)) << key;
}

// The same park, seed and input give the same run, frame by frame and in the summary.
struct SameRun {
  const char* name;
  std::string args;
  std::string input;
  int grinds;  // the run must reach what it is meant to cover; -1: any
};
// GoogleTest finds this by argument type and prints the case's name in failure messages.
void PrintTo(const SameRun& c, std::ostream* os) { *os << c.name; }

class Determinism : public testing::TestWithParam<SameRun> {};

TEST_P(Determinism, SameSeedAndInputGiveTheSameRun) {
  const SameRun& c = GetParam();
  SimResult a = RunSim(c.args + " --trace -", c.input);
  SimResult b = RunSim(c.args + " --trace -", c.input);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  // Without a minimum length, two runs that both stopped early would pass as equal.
  ASSERT_GT(a.lines.size(), 100u);
  ASSERT_EQ(a.lines.size(), b.lines.size());
  // Stops before the last line, the summary, which is compared below without its wall-clock time.
  for (size_t i = 0; i + 1 < a.lines.size(); ++i) ASSERT_EQ(a.lines[i], b.lines[i]) << "frame " << i;
  if (c.grinds >= 0) {
    EXPECT_EQ(a.summary()["grinds"], c.grinds);
  }
  nlohmann::json sa = a.summary(), sb = b.summary();
  sa.erase("wall_seconds");
  sb.erase("wall_seconds");
  EXPECT_EQ(sa, sb);
}

const std::string kRailPark = std::string(PLANKRUNNER_SOURCE_DIR) + "/tests/scenario/parks/rail.json";

INSTANTIATE_TEST_SUITE_P(
    Runs, Determinism,
    testing::Values(
        SameRun{"PushSteerAndOllie", "--scene 1 --frames 150 --seed 4",
                "{\"frames\": 60, \"push\": true, \"lx\": 0.3}\n{\"frames\": 40, \"ry\": -1}\n", -1},
        // Pops, the board trick, the rail sweep, the follow and the exit.
        SameRun{"KickflipOntoTheRail", "--scene 1 --park " + kRailPark + " --frames 300",
                "{\"frames\": 90, \"push\": true}\n{\"frames\": 10, \"ry\": -1}\n{\"frames\": 3, \"lx\": -0.6}\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Simulation, BadInputGetsOneLineAndExitTwo) {
  std::string dir = MakeTempDir("bad");
  // The test never creates this folder, so if it exists the binary made it.
  std::string data = dir + "/data";
  std::string missing = dir + "/nope.jsonl";
  const std::pair<std::string, std::string> cases[] = {
      {"--scene 99 --frames 10", "unknown scene 99"},     {"--scene 1 --frames ten", "frames"},
      {"--scene 1 --frames 10 --dt 0", "--dt"},           {"--scene 1 --frames 10 --dt abc", "dt"},
      {"--scene 1 --frames 10 --ads sometimes", "--ads"}, {"--scene 1 --frames 10 --input " + missing, "nope.jsonl"},
  };
  for (const auto& [args, mention] : cases) {
    // Naming the folder here keeps RunSim from adding a scratch one of its own, which would be
    // gone before the check.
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
  // Three frames run before the click is reached, so the data folder is not checked here.
  EXPECT_EQ(unknownWidget.status, 2);
  EXPECT_NE(unknownWidget.err.find("line 2: no widget named \"Nope\""), std::string::npos) << unknownWidget.err;
  EXPECT_EQ(std::count(unknownWidget.err.begin(), unknownWidget.err.end(), '\n'), 1) << unknownWidget.err;
  std::filesystem::remove_all(dir);
}
