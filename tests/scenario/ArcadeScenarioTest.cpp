#include <gtest/gtest.h>

#include <filesystem>

#include "SimRunner.h"
#include "content/ParkFile.h"
#include "profile/PlayerProgress.h"

using nlohmann::json;

namespace {

// A new player names themself, starts an arcade run in park 1, lands two kickflips, lets the
// two minutes run out, asks for the rewarded video on the results panel and goes back to the
// menu.
std::string ArcadeRunScript() {
  std::string s =
      "{\"frames\": 2, \"set\": {\"NameField\": \"Tester\"}}\n"
      "{\"frames\": 2, \"click\": \"NameOk\"}\n"
      "{\"frames\": 2, \"click\": \"ArcadeRun\"}\n";
  for (int i = 0; i < 2; ++i)
    s += "{\"frames\": 90, \"push\": true}\n{\"frames\": 10, \"ry\": -1}\n{\"frames\": 3, \"lx\": -0.6}\n"
         "{\"frames\": 150}\n";
  s += "{\"frames\": 7400}\n"  // the run ends and the interstitial plays
       "{\"frames\": 2, \"click\": \"WatchAd\"}\n"
       "{\"frames\": 400}\n"  // the rewarded video plays (or not)
       "{\"frames\": 2, \"click\": \"PanelBackToMenu\"}\n"
       "{\"frames\": 5}\n";
  return s;
}

struct AdsCase {
  const char* mode;
  int money, exp;  // what the run pays
};
void PrintTo(const AdsCase& c, std::ostream* os) { *os << c.mode; }

class ArcadeScenario : public testing::TestWithParam<AdsCase> {};

TEST_P(ArcadeScenario, MenuToArcadeRunToResultsPaysTheProfileOnce) {
  const AdsCase& c = GetParam();
  const std::string dir = MakeTempDir("arcade");
  // Park 1's goals are met already, so what the balance shows is the arcade's payment alone.
  ParkFile park;
  std::string error;
  ASSERT_TRUE(ParkFile::Load(std::string(PLANKRUNNER_SOURCE_DIR) + "/data/parks/01-plaza.json", park, error)) << error;
  PlayerProgress progress(dir);
  for (const ParkGoal& goal : park.goals) progress.SetGoalMet(PlayerProgress::ParkKey(park.path), goal.id);
  ASSERT_TRUE(progress.Save());
  SimResult r = RunSim("--scene 0 --frames 8330 --trace - --ads " + std::string(c.mode) + " --data-dir " + dir,
                       ArcadeRunScript());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.summary()["tricks"], json::array({"Kickflip", "Kickflip"}));

  int finishedAt = -1, paidAt = -1;
  json panelAtEnd, panelBeforeLeaving;
  for (size_t i = 0; i + 1 < r.lines.size(); ++i) {
    const json& line = r.lines[i];
    if (finishedAt < 0 && line["arcade_finished"] == true) {
      finishedAt = int(i);
      panelAtEnd = {line["panel_money"], line["panel_exp"]};
      EXPECT_LT(line["time_left"].get<double>(), 0);
    }
    if (line["scene"] == 1) panelBeforeLeaving = {line["panel_money"], line["panel_exp"]};
    if (paidAt < 0 && line["balance"] != 0) paidAt = int(i);
    EXPECT_LE(line["balance"].get<int>(), c.money) << "frame " << i;
  }
  ASSERT_GT(finishedAt, 7000) << "the run must last its two minutes";
  EXPECT_EQ(panelAtEnd, json::array({2, 4}));  // 20 points at the normal rates
  EXPECT_EQ(panelBeforeLeaving, json::array({c.money, c.exp}));
  const json& last = r.lines[r.lines.size() - 2];
  EXPECT_EQ(last["scene"], 0);
  EXPECT_EQ(last["balance"], c.money);
  EXPECT_EQ(last["xp"], c.exp);
  EXPECT_GT(paidAt, finishedAt);

  SimResult file = RunPlankrunner("data open " + dir + "/player.data");
  ASSERT_EQ(file.status, 0) << file.err;
  EXPECT_NE(file.out.find("Username:Tester\n"), std::string::npos) << file.out;
  EXPECT_NE(file.out.find("\nBalance:" + std::to_string(c.money) + "\n"), std::string::npos) << file.out;
  EXPECT_NE(file.out.find("\nCurrentXP:" + std::to_string(c.exp) + "\n"), std::string::npos) << file.out;
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Ads, ArcadeScenario,
                         testing::Values(AdsCase{"ready", 4, 8}, AdsCase{"skip", 2, 4}, AdsCase{"never", 2, 4},
                                         AdsCase{"fail", 2, 4}),
                         [](const testing::TestParamInfo<AdsCase>& info) { return std::string(info.param.mode); });

}  // namespace
