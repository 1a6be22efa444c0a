/*
 * Runs the data command in process, with string streams in place of the console, and checks its
 * status, its two outputs and the files it leaves. "seal" turns the text on its input into a
 * sealed file, and "open" prints such a file as text. Success is status 0; the failures tested
 * here give 2 and explain themselves on err.
 */
#include "profile/DataCommand.h"

#include <sstream>

#include "ProfileTestSupport.h"

namespace {

using profiletest::DataFolderTest;

class DataCommandTest : public DataFolderTest {
 protected:
  int Run(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    // Both streams are emptied so that each check sees the output of the latest run alone.
    out.str(""), err.str("");
    return RunDataCommand(args, in, out, err);
  }
  std::ostringstream out, err;
};

TEST_F(DataCommandTest, SealsAndOpens) {
  const std::string text = "#PlayerData#\nUsername:Ann:Lee\nBalance:250";
  ASSERT_EQ(Run({"seal", Path("/player.data")}, text), 0) << err.str();
  EXPECT_EQ(OpenSealed("/player.data"), text);
  EXPECT_EQ(Run({"open", Path("/player.data")}), 0) << err.str();
  // The last line break is added by "open" and is not part of the sealed text.
  EXPECT_EQ(out.str(), text + "\n");
  EXPECT_EQ(err.str(), "");

  // What an editor saves (CR LF, a final line break) seals back to the same text.
  ASSERT_EQ(Run({"seal", Path("/edited.data")}, "#PlayerData#\r\nUsername:Ann:Lee\r\nBalance:250\r\n\n"), 0);
  EXPECT_EQ(OpenSealed("/edited.data"), text);
}

TEST_F(DataCommandTest, OpensAFileTheGameWrote) {
  ASSERT_TRUE(Settings::WriteSettings(dir));
  ASSERT_EQ(Run({"open", Path("/settings.data")}), 0) << err.str();
  EXPECT_TRUE(out.str().starts_with("#Settings#\nPostProcessing:False\n")) << out.str();
}

TEST_F(DataCommandTest, FilesThatDoNotOpenGiveOneLineAndStatusTwo) {
  WriteSealed("/foreign.data", "#Settings#\nMaxSpeed:8", "someone else's passphrase");
  ASSERT_TRUE(engine::files::WriteAllTextAtomic(Path("/text.data"), "MaxSpeed:8"));
  WriteSealed("/cut.data", "#Settings#\nMaxSpeed:8");
  ASSERT_TRUE(engine::files::WriteAllTextAtomic(Path("/cut.data"), RawFile("/cut.data").substr(0, 100)));

  for (const char* name : {"/missing.data", "/foreign.data", "/text.data", "/cut.data"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Run({"open", Path(name)}), 2);
    EXPECT_EQ(out.str(), "");
    const std::string line = err.str();
    EXPECT_NE(line.find(Path(name)), std::string::npos) << line;
    // The first line break is also the last character, so there is exactly one line. An empty err
    // would pass this too, as both sides would be npos, but the check before rules that out.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_EQ(line.find(Passphrase::Get()), std::string::npos);
  }
}

TEST_F(DataCommandTest, SealingIntoAFolderThatIsNotThereWritesNothing) {
  EXPECT_EQ(Run({"seal", Path("/nowhere/player.data")}, "#PlayerData#"), 2);
  EXPECT_NE(err.str().find("nowhere"), std::string::npos) << err.str();
  EXPECT_FALSE(engine::files::DirectoryExists(Path("/nowhere")));
}

TEST_F(DataCommandTest, UsageErrors) {
  // No command, no path, an unknown command, and one argument too many.
  const std::vector<std::vector<std::string>> cases = {{}, {"open"}, {"show", "x"}, {"seal", "a", "b"}};
  for (const auto& args : cases) {
    EXPECT_EQ(Run(args), 2);
    EXPECT_TRUE(err.str().starts_with("usage: ")) << err.str();
  }
}

}  // namespace
