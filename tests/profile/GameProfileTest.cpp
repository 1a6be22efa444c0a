/*
 * Runs the player profile inside a built main menu scene and compares three views of it: the
 * component's fields, the widgets' texts and the sealed player.data on disk. Tests start the menu
 * through the fixture, change the profile or prepare a file, and several start the menu a second
 * time to see what is carried over. The registered instance is static state that outlives a scene,
 * so the base fixture resets it around each test. Widgets belong to their scene, so after another
 * scene load a test takes a new reference instead of using the old one.
 */
#include "profile/GameProfile.h"

#include <limits>
#include <vector>

#include "ProfileTestSupport.h"
#include "content/MainMenuScene.h"
#include "engine/Log.h"

namespace {

using profiletest::DataFolderTest;
constexpr int kMax = std::numeric_limits<int>::max();

class GameProfileTest : public DataFolderTest {
 protected:
  // Registers and loads the menu again at each call, so a second call in one test stands for
  // coming back to the menu or for the next start. The profile found in the scene must also be the
  // registered instance, because game code outside the menu reaches it that way.
  GameProfile& StartMenu() {
    engine::Scene& scene = Load(0, BuildMainMenuScene);
    GameProfile* profile = scene.FindComponent<GameProfile>();
    EXPECT_EQ(GameProfile::GetInstance(), profile);
    return *profile;
  }
  // Returns the whole "key:value" line without its newline. The search includes the newline before
  // the key, so "XP" cannot match inside "CurrentXP:5". A file that does not open also gives
  // "<missing>", since its substitute text holds no newline.
  std::string FileLine(const std::string& key) {
    const std::string text = OpenSealed("/player.data");
    const size_t at = text.find("\n" + key + ":");
    if (at == std::string::npos) return "<missing>";
    // Starts one past the newline that was matched, or that same newline would be found again. The
    // last line has no newline after it: in "#PlayerData#\nUsername:Zoe" the match is at 12, the
    // end is npos, and the rest from 13 is returned.
    const size_t end = text.find('\n', at + 1);
    return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  }
};

struct Award {
  int xp;
  int currentXP, level, lastXP, nextXP;  // expected afterwards
};
// The state before the first award. The awards then run in order, each one from the state the one
// before it left.
struct LevelCase {
  const char* name;
  int currentXP, level, lastXP, nextXP;
  std::vector<Award> awards;
};

// A level is gained when CurrentXP is greater than NextLevelXP, at most one per call; the old
// threshold becomes LastLevelXP and the new one is doubled. So 90 + 10 = 100 stays at level 1, and
// 101 gives level 2 with 100 to 200. After an award of 1000, two awards of 0 still climb a level
// each. Doubling 1500000000 would overflow an int and stops at the maximum, as does the XP sum;
// the maximum is not greater than itself, so level 6 stays.
TEST_F(GameProfileTest, LevelTable) {
  const LevelCase cases[] = {
      {"the threshold must be passed", 90, 1, 0, 100, {{10, 100, 1, 0, 100}, {1, 101, 2, 100, 200}}},
      {"one level per award",
       0,
       1,
       0,
       100,
       {{1000, 1000, 2, 100, 200}, {0, 1000, 3, 200, 400}, {0, 1000, 4, 400, 800}}},
      {"a negative award keeps the level", 150, 2, 100, 200, {{-100, 50, 2, 100, 200}}},
      {"doubling saturates",
       0,
       5,
       0,
       1500000000,
       {{1600000000, 1600000000, 6, 1500000000, kMax}, {kMax, kMax, 6, 1500000000, kMax}}},
  };
  GameProfile& profile = StartMenu();
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    profile.CurrentXP = c.currentXP, profile.CurrentLevel = c.level;
    profile.LastLevelXP = c.lastXP, profile.NextLevelXP = c.nextXP;
    for (const Award& a : c.awards) {
      // With the file gone before each award, the line checks below prove that this very call
      // wrote it. An award of 0 leaves CurrentXP as it was, so an older file could otherwise pass.
      engine::files::DeleteFile(Path("/player.data"));
      profile.AddXP(a.xp);
      EXPECT_EQ(profile.CurrentXP, a.currentXP);
      EXPECT_EQ(profile.CurrentLevel, a.level);
      EXPECT_EQ(profile.LastLevelXP, a.lastXP);
      EXPECT_EQ(profile.NextLevelXP, a.nextXP);
      // Every award writes the file, also without a new level.
      EXPECT_EQ(FileLine("CurrentXP"), "CurrentXP:" + std::to_string(a.currentXP));
      EXPECT_EQ(FileLine("NextLevelXP"), "NextLevelXP:" + std::to_string(a.nextXP));
    }
  }
}

TEST_F(GameProfileTest, WidgetsShowTheProfile) {
  GameProfile& profile = StartMenu();
  profile.Balance = 250;
  // The slider spans the current level only: (300 - 200) / (400 - 200) = 0.5.
  profile.CurrentLevel = 3, profile.LastLevelXP = 200, profile.NextLevelXP = 400, profile.CurrentXP = 300;
  profile.UpdateUI();
  EXPECT_EQ(profile.BalanceText->text, "Balance : 250$");
  EXPECT_EQ(profile.LevelText->text, "Level : 3");
  EXPECT_EQ(profile.CurLevelNbr->text, "3");
  EXPECT_EQ(profile.NextLevelNbr->text, "4");
  EXPECT_FLOAT_EQ(profile.LevelSlider->minValue(), 200);
  EXPECT_FLOAT_EQ(profile.LevelSlider->maxValue(), 400);
  EXPECT_FLOAT_EQ(profile.LevelSlider->normalizedValue(), 0.5f);

  // 998 is the last level whose successor is shown; at 999 the next number stays at 999 and does
  // not become 1000.
  profile.CurrentLevel = 998;
  profile.UpdateUI();
  EXPECT_EQ(profile.NextLevelNbr->text, "999");
  profile.CurrentLevel = 999;
  profile.UpdateUI();
  EXPECT_EQ(profile.CurLevelNbr->text, "999");
  EXPECT_EQ(profile.NextLevelNbr->text, "999");  // no longer updated

  // One award of 1000 raises the level only once, to the range 100 to 200, so the XP lies far
  // beyond the slider's maximum and the bar has to stop at its end.
  profile.CurrentXP = 0, profile.LastLevelXP = 0, profile.NextLevelXP = 100;
  profile.AddXP(1000);
  EXPECT_FLOAT_EQ(profile.LevelSlider->normalizedValue(), 1);  // the bar is full
}

// The prompt depends on whether player.data exists. Nothing is written until the name is
// confirmed, and the file written then sends the second start straight to the main menu.
TEST_F(GameProfileTest, FirstStartAsksForTheNameAndAnEmptyNameBecomesPlayer) {
  GameProfile& profile = StartMenu();
  EXPECT_TRUE(profile.UsernameMenu->activeSelf());
  EXPECT_FALSE(profile.MainMenu->activeSelf());
  EXPECT_FALSE(engine::files::FileExists(Path("/player.data")));
  EXPECT_EQ(profile.LevelText->text, "Level : 1");  // the scene's start values
  EXPECT_EQ(profile.SavedName(ItemType::Deck), "");

  engine.activeScene()->Find("NameOk")->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(profile.Username, "Player");
  EXPECT_EQ(profile.UsernameField->text(), "Player");
  EXPECT_EQ(profile.UsernameText->text, "Player");
  EXPECT_FALSE(profile.UsernameMenu->activeSelf());
  EXPECT_TRUE(profile.MainMenu->activeSelf());
  EXPECT_EQ(FileLine("Username"), "Username:Player");

  GameProfile& next = StartMenu();
  EXPECT_FALSE(next.UsernameMenu->activeSelf());
  EXPECT_TRUE(next.MainMenu->activeSelf());
  EXPECT_EQ(next.Username, "Player");
}

// The stored line is "Username: Ann:Lee": only the first colon separates key and value, and the
// leading space belongs to the name, so it must not be trimmed.
TEST_F(GameProfileTest, NamesKeepEverythingAfterTheFirstColon) {
  GameProfile& profile = StartMenu();
  profile.UsernameField->SubmitText(" Ann:Lee");
  profile.SaveProfile();
  EXPECT_EQ(StartMenu().Username, " Ann:Lee");
}

// Enter in the name field confirms the name like the button; leaving the field (a tap beside
// it) only ends the edit.
TEST_F(GameProfileTest, EnterInTheNameFieldConfirmsTheName) {
  GameProfile& profile = StartMenu();
  profile.UsernameField->SubmitText("Rosa");
  EXPECT_TRUE(profile.UsernameMenu->activeSelf());
  EXPECT_FALSE(engine::files::FileExists(Path("/player.data")));
  profile.UsernameField->ConfirmText("Rosa Flip");
  EXPECT_FALSE(profile.UsernameMenu->activeSelf());
  EXPECT_TRUE(profile.MainMenu->activeSelf());
  EXPECT_EQ(FileLine("Username"), "Username:Rosa Flip");
}

// A quit writes the file even while the prompt is open. The name stays empty, as the fallback to
// "Player" belongs to confirming, and the next start does not ask again because the file now
// exists.
TEST_F(GameProfileTest, QuittingAtTheNamePromptStoresAnEmptyName) {
  StartMenu();
  engine.Quit();
  EXPECT_EQ(FileLine("Username"), "Username:");
  GameProfile& next = StartMenu();
  EXPECT_FALSE(next.UsernameMenu->activeSelf());
  EXPECT_EQ(next.Username, "");
}

TEST_F(GameProfileTest, TheProfileOutlivesItsSceneForTheArcadePayment) {
  GameProfile& menuProfile = StartMenu();
  menuProfile.SaveProfile();
  Load(1, [](engine::Scene& s) { s.CreateObject("Park"); });

  // Fetched anew through the registered instance, as game code in a park would do, since the menu
  // scene with its objects has been replaced.
  GameProfile* profile = GameProfile::GetInstance();
  ASSERT_NE(profile, nullptr);
  EXPECT_FALSE(profile->LevelText);  // the menu's widgets went with their scene
  profile->Balance += 75;
  profile->AddXP(120);  // writes at once; the widgets are gone, so refreshing does nothing
  EXPECT_EQ(FileLine("Balance"), "Balance:75");

  GameProfile& next = StartMenu();
  EXPECT_EQ(next.Balance, 75);
  EXPECT_EQ(next.CurrentLevel, 2);
  EXPECT_EQ(next.BalanceText->text, "Balance : 75$");
}

// The lines before a bad one are applied, but the widgets keep the scene's texts and the
// saved items are not put on: the player sees nothing half-read.
TEST_F(GameProfileTest, AProfileThatStopsAtABadLineRefreshesNoWidget) {
  // "lots" fails as an integer, so the read stops there: the name and level above it are in, the
  // deck name below it is never reached.
  WriteSealed("/player.data", "#PlayerData#\nUsername:Zoe\nCurrentLevel:7\nBalance:lots\nSkateName:Default Deck");
  engine::LogCapture log;
  GameProfile& profile = StartMenu();
  EXPECT_EQ(profile.Username, "Zoe");
  EXPECT_EQ(profile.CurrentLevel, 7);
  EXPECT_EQ(profile.UsernameText->text, "");
  EXPECT_EQ(profile.LevelText->text, "Level : 1");
  EXPECT_EQ(profile.CurLevelNbr->text, "1");
  EXPECT_EQ(profile.NextLevelNbr->text, "2");
  EXPECT_EQ(profile.BalanceText->text, "Balance : 0$");
  EXPECT_EQ(profile.SavedName(ItemType::Deck), "");
  EXPECT_TRUE(log.Contains("'lots' is not a valid integer for Balance"));
}

TEST_F(GameProfileTest, AnUnreadableProfileIsKeptAndNotApplied) {
  WriteSealed("/player.data", "#PlayerData#\nUsername:Zoe\nBalance:500", "another passphrase");
  // The raw bytes, not the opened text, since the copy set aside has to be identical to what was
  // found.
  const std::string original = RawFile("/player.data");
  engine::LogCapture log;
  GameProfile& profile = StartMenu();
  EXPECT_TRUE(profile.MainMenu->activeSelf());
  EXPECT_FALSE(profile.UsernameMenu->activeSelf());
  EXPECT_EQ(profile.Balance, 0);
  EXPECT_EQ(profile.BalanceText->text, "Balance : 0$");  // the scene's text
  EXPECT_EQ(RawFile("/player.data.unreadable"), original);

  // The copy must already exist by now, because this write overwrites player.data; the last check
  // shows that the copy is not touched by it.
  profile.AddXP(5);  // the next write replaces the file
  EXPECT_EQ(FileLine("CurrentXP"), "CurrentXP:5");
  EXPECT_EQ(RawFile("/player.data.unreadable"), original);
}

}  // namespace
