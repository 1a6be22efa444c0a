// The progress file beside the profile: sealed like the profile, under its own name, kept
// whole across a round trip (lines of parks or goals this build does not know included), and
// an unreadable one kept aside while progress starts afresh.
#include <gtest/gtest.h>

#include "profile/DataFile.h"
#include "profile/PlayerProgress.h"
#include "profile/ProfileTestSupport.h"

namespace {

// Needs only the data folder and the sealing helpers: PlayerProgress is given the folder directly,
// and no scene is loaded here.
class PlayerProgressTest : public profiletest::DataFolderTest {};

TEST_F(PlayerProgressTest, RoundTripsSealedInItsOwnFileAndLeavesTheProfileFilesAlone) {
  PlayerProgress progress(dir);
  ASSERT_TRUE(progress.Load());  // no file yet: a fresh start
  EXPECT_FALSE(progress.GoalMet("03-street", "kickflip-gap"));
  progress.SetGoalMet("03-street", "kickflip-gap");
  EXPECT_TRUE(progress.RaiseBestCombo("03-street", 120));
  // The result tells whether the stored best changed: 80 is below 120, so it is refused and 120 is
  // what the file holds later.
  EXPECT_FALSE(progress.RaiseBestCombo("03-street", 80));  // a best only rises
  EXPECT_TRUE(progress.RaiseBestPoints("01-plaza", 45));
  progress.SetHintDone("ollie");
  progress.SetTricksLanded(3);
  progress.SetUnpaidReward(200);
  ASSERT_TRUE(progress.Save());

  const std::string plain = OpenSealed("/progress.data");
  // Searching backwards from position 0 can match only at the very start, so this tests for the
  // header as a prefix.
  EXPECT_EQ(plain.rfind("#Progress#\n", 0), 0u) << plain;
  EXPECT_NE(plain.find("Goal.03-street.kickflip-gap:True"), std::string::npos) << plain;
  EXPECT_NE(plain.find("BestCombo.03-street:120"), std::string::npos) << plain;
  EXPECT_FALSE(plain.ends_with("\n"));
  EXPECT_FALSE(engine::files::FileExists(Path("/player.data")));
  EXPECT_FALSE(engine::files::FileExists(Path("/settings.data")));

  // A second object, so that its values can only come from the file the first one saved.
  PlayerProgress again(dir);
  ASSERT_TRUE(again.Load());
  EXPECT_TRUE(again.GoalMet("03-street", "kickflip-gap"));
  EXPECT_TRUE(again.GoalMet("03-STREET", "Kickflip-Gap"));  // keys match lower-cased
  EXPECT_FALSE(again.GoalMet("01-plaza", "kickflip-gap"));
  EXPECT_EQ(again.BestCombo("03-street"), 120);
  EXPECT_EQ(again.BestPoints("01-plaza"), 45);
  EXPECT_TRUE(again.HintDone("ollie"));
  EXPECT_FALSE(again.HintDone("push"));
  EXPECT_EQ(again.TricksLanded(), 3);
  EXPECT_EQ(again.UnpaidReward(), 200);
}

// Saving after an unrelated change must write unknown lines back, or a build without a park or
// goal would erase its progress. "SomethingNew:a:b" also shows that a value keeps its own colons.
TEST_F(PlayerProgressTest, KeepsLinesItDoesNotKnow) {
  WriteSealed("/progress.data", "#Progress#\nGoal.99-gone.old-goal:True\nSomethingNew:a:b\nBestCombo.01-plaza:7");
  PlayerProgress progress(dir);
  ASSERT_TRUE(progress.Load());
  progress.SetHintDone("push");
  ASSERT_TRUE(progress.Save());
  const std::string plain = OpenSealed("/progress.data");
  EXPECT_NE(plain.find("Goal.99-gone.old-goal:True"), std::string::npos) << plain;
  EXPECT_NE(plain.find("SomethingNew:a:b"), std::string::npos) << plain;
  EXPECT_NE(plain.find("BestCombo.01-plaza:7"), std::string::npos) << plain;
}

// Each case fails to load, leaves an identical copy aside, and can then be saved and loaded again.
TEST_F(PlayerProgressTest, AnUnreadableFileIsKeptAsideAndProgressStartsAfresh) {
  struct Case {
    const char* what;
    std::string stored;  // raw file content, or sealed when `sealed`
    bool sealed;
    bool goalKept;  // lines before the bad one stay applied
  };
  const Case cases[] = {
      {"not base64", "%%% not sealed %%%", false, false},
      {"another passphrase", "", false, false},
      {"a line without a colon", "#Progress#\nGoal.01-plaza.a:True\nbroken line\nGoal.01-plaza.b:True", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the copy left by the case before, so that the check below sees the one made by this
    // load.
    std::filesystem::remove(Path("/progress.data.unreadable"));
    // Three ways to prepare the file: sealed text with a bad line, a valid text sealed under
    // another passphrase (marked by an empty `stored`), or raw bytes that were never sealed.
    if (c.sealed)
      WriteSealed("/progress.data", c.stored);
    else if (c.stored.empty())
      WriteSealed("/progress.data", "#Progress#\nGoal.01-plaza.a:True", "another passphrase");
    else
      ASSERT_TRUE(engine::files::WriteAllTextAtomic(Path("/progress.data"), c.stored));
    const std::string before = RawFile("/progress.data");

    PlayerProgress progress(dir);
    EXPECT_FALSE(progress.Load());
    EXPECT_EQ(RawFile("/progress.data.unreadable"), before);
    // Only the third case opens at all: goal "a" stands before the broken line and is kept, goal
    // "b" after it is not read.
    EXPECT_EQ(progress.GoalMet("01-plaza", "a"), c.goalKept);
    EXPECT_FALSE(progress.GoalMet("01-plaza", "b"));
    progress.SetGoalMet("01-plaza", "c");
    // Saving after a failed load replaces the damaged file, which is why the load that follows
    // succeeds.
    ASSERT_TRUE(progress.Save());
    PlayerProgress again(dir);
    EXPECT_TRUE(again.Load());
    EXPECT_TRUE(again.GoalMet("01-plaza", "c"));
  }
}

// The key is the file name without folder and extension. A colon separates key from value in the
// progress file, so "my:park" must become "my_park" to be read back whole.
TEST(PlayerProgressKey, IsTheParkFileNameWithoutWhatWouldEndAKey) {
  EXPECT_EQ(PlayerProgress::ParkKey("/data/parks/03-street.json"), "03-street");
  EXPECT_EQ(PlayerProgress::ParkKey("my:park.json"), "my_park");
}

}  // namespace
