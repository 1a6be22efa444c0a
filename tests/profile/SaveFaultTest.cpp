// Saving the settings and the profile while the disk fails: the game goes on, says what went
// wrong in one log line, and the last good file still opens with its values.
#include <cerrno>
#include <cstring>

#include "ProfileTestSupport.h"
#include "content/MainMenuScene.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "menus/LoadSettings.h"
#include "profile/GameProfile.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::files::WriteStep;
using profiletest::DataFolderTest;

// A write step that fails, the errno value it fails with, and the words the log line must contain
// for that step.
struct Fault {
  const char* name;
  WriteStep step;
  int code;
  const char* errorPart;
};
// Holds the steps after which the old file must still be in place. The folder flush is left out
// because it comes after the replacement and gives a warning, not a failed save; it has its own
// test.
const Fault kFaults[] = {
    {"read-only folder", WriteStep::Create, EROFS, "cannot create"},
    {"disk full while writing", WriteStep::Write, ENOSPC, "cannot write"},
    {"I/O error while writing", WriteStep::Write, EIO, "cannot write"},
    {"disk full at the flush", WriteStep::Flush, ENOSPC, "cannot flush"},
    {"I/O error at the flush", WriteStep::Flush, EIO, "cannot flush"},
    {"I/O error at the rename", WriteStep::Rename, EIO, "cannot replace"},
};

class SaveFaultTest : public DataFolderTest {
 protected:
  // The fault hook is set through a free function and does not end with the fixture. Clearing it
  // here covers tests that leave early at a failed ASSERT, so no fault reaches the next test.
  void TearDown() override {
    engine::files::SetWriteFaultHook({});
    DataFolderTest::TearDown();
  }
  // The hook is asked at each write step: a nonzero result makes that step fail with this errno,
  // and 0 lets it go on.
  static void Inject(WriteStep step, int code) {
    engine::files::SetWriteFaultHook([step, code](WriteStep at) { return at == step ? code : 0; });
  }
  GameProfile& StartMenu() { return *Load(0, BuildMainMenuScene).FindComponent<GameProfile>(); }
  // New content is written to a ".tmp" file before it replaces the old one, so a remaining one
  // means that a failed save did not clean up.
  bool NoTemporaryFiles() const {
    for (const std::string& f : engine::files::ListFiles(dir))
      if (f.ends_with(".tmp")) return false;
    return true;
  }
};

// Good files are written first, then each fault is tried on both. The values in memory move on
// while the files must keep opening with the old ones.
TEST_F(SaveFaultTest, EveryFailingStepKeepsTheLastGoodSettingsAndProfile) {
  Settings::MaxSpeed = 7.5f;
  ASSERT_TRUE(Settings::WriteSettings(dir));
  GameProfile& profile = StartMenu();
  profile.Balance = 40;
  ASSERT_TRUE(profile.WriteSettings());
  const std::string goodSettings = OpenSealed("/settings.data"), goodProfile = OpenSealed("/player.data");
  ASSERT_NE(goodSettings.find("MaxSpeed:7.5"), std::string::npos);

  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.name);
    Inject(f.step, f.code);
    Settings::MaxSpeed = 9;
    profile.Balance = 99;
    LogCapture log;
    EXPECT_FALSE(Settings::WriteSettings(dir));
    profile.AddXP(1);  // the game goes on: the award is kept in memory
    ASSERT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_NE(log.Lines()[0].text.find(f.errorPart), std::string::npos) << log.Lines()[0].text;
    EXPECT_NE(log.Lines()[0].text.find("settings.data"), std::string::npos) << log.Lines()[0].text;
    // The system's own text for the errno must be there, which tells a full disk from an I/O error
    // at the same step.
    EXPECT_NE(log.Lines()[0].text.find(std::strerror(f.code)), std::string::npos) << log.Lines()[0].text;
    EXPECT_EQ(OpenSealed("/settings.data"), goodSettings);
    EXPECT_EQ(OpenSealed("/player.data"), goodProfile);
    EXPECT_TRUE(NoTemporaryFiles());
    // Lifts the fault at the end of each round, so that after the last one the disk counts as
    // recovered.
    engine::files::SetWriteFaultHook({});
  }
  EXPECT_EQ(profile.Balance, 99);
  // Once the disk recovers, the next save writes what the game holds.
  ASSERT_TRUE(Settings::WriteSettings(dir));
  EXPECT_NE(OpenSealed("/settings.data").find("MaxSpeed:9"), std::string::npos);
}

// By the time the folder is flushed the new file already has its name, so the save counts as done
// and the failure is only a warning.
TEST_F(SaveFaultTest, AFolderThatCannotBeFlushedStillHoldsTheNewFileWithAWarning) {
  Inject(WriteStep::FlushFolder, EIO);
  Settings::MaxSpeed = 8;
  LogCapture log;
  EXPECT_TRUE(Settings::WriteSettings(dir));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  ASSERT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("could not flush its folder"));
  EXPECT_NE(OpenSealed("/settings.data").find("MaxSpeed:8"), std::string::npos);
}

TEST_F(SaveFaultTest, AVanishedDataFolderCostsOneLinePerSaveAndNothingElse) {
  GameProfile& profile = StartMenu();
  // Removed after the menu has started, so only the two saves below meet the missing folder, each
  // with one error line.
  std::filesystem::remove_all(dir);
  LogCapture log;
  EXPECT_FALSE(Settings::WriteSettings(dir));
  profile.AddXP(5);
  EXPECT_EQ(profile.CurrentXP, 5);
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains("No such file or directory"));
  EXPECT_FALSE(engine::files::DirectoryExists(dir)) << "a save does not make up a folder";
}

// With folders where the files should be, reading applies nothing and writing must fail without
// removing them.
TEST_F(SaveFaultTest, DataFilesReplacedByFoldersAreLeftAloneAndReported) {
  std::filesystem::create_directory(Path("/settings.data"));
  std::filesystem::create_directory(Path("/player.data"));
  Settings::MaxSpeed = 8;
  LogCapture log;
  EXPECT_FALSE(Settings::ReadSettings(dir));
  EXPECT_EQ(Settings::MaxSpeed, 8);  // nothing applied
  GameProfile& profile = StartMenu();
  // The menu start may log more than one error of its own, so the award is measured as a
  // difference: exactly one more.
  const int errorsAtStart = log.Count(LogLevel::Error);
  EXPECT_GE(errorsAtStart, 1);
  profile.AddXP(3);
  EXPECT_EQ(log.Count(LogLevel::Error), errorsAtStart + 1);
  EXPECT_TRUE(log.Contains("player.data"));
  EXPECT_TRUE(engine::files::DirectoryExists(Path("/settings.data")));
  EXPECT_TRUE(engine::files::DirectoryExists(Path("/player.data")));
  EXPECT_TRUE(NoTemporaryFiles());
}

TEST_F(SaveFaultTest, LeftoverTemporaryFilesAreRemovedAtTheNextStart) {
  ASSERT_TRUE(Settings::WriteSettings(dir));
  const std::string good = OpenSealed("/settings.data");
  ASSERT_TRUE(engine::files::WriteAllTextAtomic(Path("/keep.txt"), "x"));
  // Plain copies make the leftovers, since the file writer itself leaves none behind.
  std::filesystem::copy_file(Path("/keep.txt"), Path("/settings.data.tmp"));
  std::filesystem::copy_file(Path("/keep.txt"), Path("/player.data.tmp"));
  LogCapture log;
  // Resolving the data folder is the step that clears the leftovers. The usable folder passed in
  // is chosen over the callback's, and keep.txt shows that only the ".tmp" files go.
  EXPECT_EQ(engine::ResolveDataFolder(dir, [] { return std::string("/nowhere"); }), dir);
  EXPECT_TRUE(NoTemporaryFiles());
  EXPECT_TRUE(engine::files::FileExists(Path("/keep.txt")));
  EXPECT_EQ(OpenSealed("/settings.data"), good);
  EXPECT_TRUE(log.Contains("settings.data.tmp"));
}

// Follows one profile through park, menu, park, menu and park with a full disk in between. The
// file keeps a balance of 10 all the while, so what the menus show has to come from memory.
TEST_F(SaveFaultTest, ArcadeGainsOnAFullDiskStayInTheGameAreToldOnceAndSavedWhenTheDiskRecovers) {
  GameProfile& first = StartMenu();
  first.Username = "Kim";
  first.Balance = 10;
  ASSERT_TRUE(first.WriteSettings());
  const std::string good = OpenSealed("/player.data");

  // A park: the menu's profile stays registered, and the run's gains go into it.
  auto park = [&] { Load(1, [](engine::Scene& s) { s.CreateObject("LevelSetup")->AddComponent<LoadSettings>(); }); };
  park();
  Inject(WriteStep::Write, ENOSPC);
  GameProfile* registered = GameProfile::GetInstance();
  ASSERT_NE(registered, nullptr);
  registered->Balance += 40;
  registered->AddXP(25);
  // The failed write leaves the profile marked as unsaved; the mark is gone again after the write
  // at quit.
  EXPECT_TRUE(registered->unsaved());
  EXPECT_EQ(OpenSealed("/player.data"), good);

  // Back in the menu, with the disk still full: what was earned shows, and the player is told.
  GameProfile& menu = StartMenu();
  // 10 from before plus the 40 earned in the park; a fresh read of the file would bring back 10.
  EXPECT_EQ(menu.Balance, 50);
  EXPECT_EQ(menu.CurrentXP, 25);
  EXPECT_EQ(menu.Username, "Kim");
  EXPECT_EQ(menu.BalanceText->text, "Balance : 50$");
  ASSERT_TRUE(menu.SaveProblem);
  EXPECT_TRUE(menu.SaveProblem->visible());
  EXPECT_NE(menu.SaveProblem->text.find("No space left on device"), std::string::npos) << menu.SaveProblem->text;
  // The player sees the reason but no path, hence no slash in the text.
  EXPECT_EQ(menu.SaveProblem->text.find('/'), std::string::npos) << menu.SaveProblem->text;
  EXPECT_EQ(OpenSealed("/player.data"), good);

  // Told once: another round while the disk stays full earns and keeps, without telling again.
  park();
  GameProfile::GetInstance()->Balance += 5;
  GameProfile::GetInstance()->AddXP(1);
  GameProfile& again = StartMenu();
  // 50 + 5, while the XP reaches 25 + 1 = 26. These two numbers are what the quit at the end must
  // write.
  EXPECT_EQ(again.Balance, 55);
  EXPECT_FALSE(again.SaveProblem->visible());

  // The disk recovers: the quit in a park writes everything.
  park();
  // The fault is lifted before the quit, and no further award is made, so the write at quit alone
  // has to save everything.
  engine::files::SetWriteFaultHook({});
  engine.Quit();
  const std::string saved = OpenSealed("/player.data");
  EXPECT_NE(saved.find("\nBalance:55"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nCurrentXP:26"), std::string::npos) << saved;
  EXPECT_FALSE(GameProfile::GetInstance()->unsaved());
}

// The second award writes the whole profile, so the file gets 7 + 1 = 8 although the first save
// failed. A successful save also hides the message without a reload of the menu.
TEST_F(SaveFaultTest, TheNextChangeInTheMenuSavesWhatAFailedSaveKeptAndClearsTheLine) {
  GameProfile& menu = StartMenu();
  Inject(WriteStep::Flush, ENOSPC);
  menu.AddXP(7);
  ASSERT_TRUE(menu.SaveProblem->visible());
  engine::files::SetWriteFaultHook({});
  menu.AddXP(1);
  EXPECT_FALSE(menu.unsaved());
  EXPECT_FALSE(menu.SaveProblem->visible());
  EXPECT_NE(OpenSealed("/player.data").find("\nCurrentXP:8"), std::string::npos);
}

}  // namespace
