// Scripted runs of tests/scenario/goal-runs/ that meet park goals, played in the headless game:
// the goal is met, the toast's money goes into the profile once, and a goal met stays met.
// scripts/goal-runs.sh plays every one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "SimRunner.h"
#include "engine/Files.h"
#include "profile/Passphrase.h"
#include "profile/StringCipher.h"

namespace {

const std::string kRuns = std::string(PLANKRUNNER_SOURCE_DIR) + "/tests/scenario/goal-runs/";

std::string ReadRun(const std::string& name) {
  std::ifstream in(kRuns + name + ".jsonl");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

long FramesOf(const std::string& run) {
  long frames = 60;
  std::istringstream lines(run);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) frames += nlohmann::json::parse(line)["frames"].get<long>();
  return frames;
}

bool Met(const SimResult& r, const std::string& goal) {
  const auto& met = r.summary()["goals_met"];
  return std::find(met.begin(), met.end(), goal) != met.end();
}

TEST(GoalRuns, MeetTheirGoals) {
  // A grind in each park as well: their pops are timed to the frame, so a change to how the
  // board rides shows here first (scripts/goal-runs.sh plays the rest).
  const char* runs[] = {"03-street.combo-4",        "02-transition.manual-flat", "01-plaza.grind-long-ledge",
                        "01-plaza.letters",         "01-plaza.grind-flat-bar",   "02-transition.grind-bowl",
                        "03-street.grind-kinked-rail"};
  for (const char* name : runs) {
    SCOPED_TRACE(name);
    const std::string run = ReadRun(name);
    ASSERT_FALSE(run.empty());
    const std::string scene = std::to_string(std::stoi(std::string(name).substr(0, 2)));
    SimResult r = RunSim("--scene " + scene + " --frames " + std::to_string(FramesOf(run)), run);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Met(r, name)) << r.summary().dump();
  }
}

void WriteProfile(const std::string& data) {
  StringCipher::Result sealed = StringCipher::Encrypt(
      "#PlayerData#\nUsername:Kim\nCurrentLevel:1\nCurrentXP:0\nLastLevelXP:0\nNextLevelXP:100\nBalance:50",
      Passphrase::Get());
  ASSERT_TRUE(sealed);
  ASSERT_TRUE(engine::files::WriteAllTextAtomic(data + "/player.data", sealed.text));
}

TEST(GoalRuns, AGoalPaysOnceIntoTheProfileAndStaysMet) {
  const std::string data = MakeTempDir("goals");
  WriteProfile(data);
  const std::string run = ReadRun("03-street.kickflip-street-gap");
  const std::string args = "--scene 3 --trace - --data-dir " + data + " --frames " + std::to_string(FramesOf(run));

  SimResult first = RunSim(args, run);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(Met(first, "03-street.kickflip-street-gap")) << first.summary().dump();
  const size_t met = first.summary()["goals_met"].size();
  const auto frames = Frames(first);
  EXPECT_EQ(frames.front()["balance"], 50);
  EXPECT_EQ(frames.back()["balance"], 50 + 100 * int(met));

  SimResult again = RunSim(args, run);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(again.summary()["goals_met"].empty()) << again.summary().dump();
  EXPECT_EQ(Frames(again).back()["balance"], 50 + 100 * int(met));
  std::filesystem::remove_all(data);
}

// A park started before any profile exists keeps the goal's money and pays it into the first
// profile a park (or the menu) finds.
TEST(GoalRuns, MoneyEarnedWithoutAProfileIsPaidOnceThereIsOne) {
  const std::string data = MakeTempDir("goals");
  const std::string run = ReadRun("03-street.stair-set");
  SimResult first =
      RunSim("--scene 3 --trace - --data-dir " + data + " --frames " + std::to_string(FramesOf(run)), run);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(Met(first, "03-street.stair-set")) << first.summary().dump();
  EXPECT_TRUE(Frames(first).back()["balance"].is_null());

  WriteProfile(data);
  SimResult later = RunSim("--scene 3 --trace - --frames 2 --data-dir " + data);
  ASSERT_EQ(later.status, 0) << later.err;
  EXPECT_EQ(Frames(later).back()["balance"], 150);
  SimResult again = RunSim("--scene 3 --trace - --frames 2 --data-dir " + data);
  EXPECT_EQ(Frames(again).back()["balance"], 150) << "paid once";
  std::filesystem::remove_all(data);
}

}  // namespace
