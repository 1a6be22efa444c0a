// The game's command line: what it refuses before a window opens, which help it points at,
// where it keeps its files and what it prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Files.h"
#include "scenario/SimRunner.h"

namespace fs = std::filesystem;

namespace {

// No display and no per-user folder of the machine: a refusal must come before either is needed.
std::string Isolated(const std::string& home) {
  // The words follow the form of the env command: -u drops a variable and NAME=value sets one.
  // PLANKRUNNER_DATA_DIR goes too, so a value set in the calling shell can't redirect the files
  // these tests look for.
  return "-u DISPLAY -u WAYLAND_DISPLAY -u PLANKRUNNER_DATA_DIR ASAN_OPTIONS=detect_leaks=0 HOME=" + home +
         " XDG_DATA_HOME=" + home + "/share";
}

// One refused command line: name becomes the suffix of the test's name, args is what the game is
// started with, and mention is a piece of text its error output must contain.
struct Refusal {
  const char* name;
  std::string args;
  std::string mention;
};
// googletest finds this overload by the argument's namespace and prints the arguments when a case
// fails, where it would otherwise dump the struct's bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.args; }

class CommandLineRefusal : public testing::TestWithParam<Refusal> {};

// Runs once for each row of the table below, with a fresh home so that the folder check sees only
// what this run made.
TEST_P(CommandLineRefusal, GetsOneLineAndExitTwoBeforeAWindowOpens) {
  const Refusal& c = GetParam();
  std::string home = MakeTempDir("home");
  SimResult r = RunPlankrunner(c.args, Isolated(home));
  EXPECT_EQ(r.status, 2) << c.args << " -> " << r.err;
  EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.args << " -> " << r.err;
  // Counting line ends catches both a silent refusal and one that adds a usage text or a second
  // message.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // Isolated removes the display variables, so a run that reached for a display before checking
  // its arguments would give itself away here.
  EXPECT_EQ(r.err.find("no display"), std::string::npos) << "looked for a display first: " << r.err;
  EXPECT_TRUE(fs::is_empty(home)) << "made folders for a run it refused";
  fs::remove_all(home);
}

// The names must be unique and made of letters, digits or underscores, as googletest builds test
// names from them. The sim, data and media rows expect a pointer to that subcommand's own help.
INSTANTIATE_TEST_SUITE_P(
    Windowed, CommandLineRefusal,
    testing::Values(Refusal{"NoFrames", "--frames 0", "--frames: must be at least 1"},
                    Refusal{"NegativeFrames", "--frames -5", "--frames: must be at least 1"},
                    Refusal{"UnknownScene", "--scene 99", "unknown scene 99"},
                    Refusal{"QualityAboveTheLevels", "--quality 3", "--quality"},
                    Refusal{"NegativeQuality", "--quality -1", "--quality"},
                    Refusal{"ScreenshotOfUnknownFormat", "--screenshot shot.gif", ".png, .jpg or .jpeg"},
                    Refusal{"MissingInput", "--input /nonexistent/run.jsonl", "run.jsonl"},
                    Refusal{"SimOption", "sim --scene 1 --frames x", "see plankrunner sim --help"},
                    Refusal{"SimWithoutFrames", "sim --scene 1", "see plankrunner sim --help"},
                    Refusal{"DataWithoutFile", "data open", "see plankrunner data --help"},
                    Refusal{"MediaParkWithoutFile", "media --park", "see plankrunner media --help"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both runs share one home, and their order matters: the run with --data-dir has to come first,
// because the second one creates the share folder that the first must leave absent.
TEST(CommandLine, DataFolderHasOneNameAndIsMadeOnlyWhenNoneIsGiven) {
  std::string home = MakeTempDir("home");
  std::string own = home + "/own";
  SimResult given = RunPlankrunner("sim --scene 1 --frames 2 --data-dir " + own, Isolated(home));
  ASSERT_EQ(given.status, 0) << given.err;
  EXPECT_TRUE(fs::exists(own + "/plankrunner.log"));
  EXPECT_FALSE(fs::exists(home + "/share")) << "the per-user folder was made although --data-dir was given";

  SimResult fallback = RunPlankrunner("sim --scene 1 --frames 2", Isolated(home));
  ASSERT_EQ(fallback.status, 0) << fallback.err;
  EXPECT_TRUE(fs::exists(home + "/share/Plankrunner/plankrunner.log"));
  // The folder name must appear once in the path, not nested inside itself.
  EXPECT_FALSE(fs::exists(home + "/share/Plankrunner/Plankrunner"));
  fs::remove_all(home);
}

// Sets up the nested folder with three files, one of which, notes.txt, also exists in the folder
// above. The two free ones must move up, and the clashing pair must both keep their text.
TEST(CommandLine, DataOfTheEarlierDoubleNamedFolderMovesUpAndNothingIsOverwritten) {
  std::string home = MakeTempDir("home");
  const std::string folder = home + "/share/Plankrunner", earlier = folder + "/Plankrunner";
  fs::create_directories(earlier + "/Customization");
  std::ofstream(earlier + "/player.data") << "the player's profile";
  std::ofstream(earlier + "/notes.txt") << "older notes";
  std::ofstream(earlier + "/Customization/deck_Fire.png") << "png";
  std::ofstream(folder + "/notes.txt") << "newer notes";

  SimResult r = RunPlankrunner("sim --scene 1 --frames 2", Isolated(home));
  ASSERT_EQ(r.status, 0) << r.err;
  // A missing file reads as an empty string here, so the comparison fails with a message instead
  // of the test reading an empty optional.
  EXPECT_EQ(engine::files::ReadAllText(folder + "/player.data").value_or(""), "the player's profile");
  EXPECT_TRUE(fs::exists(folder + "/Customization/deck_Fire.png"));
  EXPECT_EQ(engine::files::ReadAllText(folder + "/notes.txt").value_or(""), "newer notes");
  EXPECT_EQ(engine::files::ReadAllText(earlier + "/notes.txt").value_or(""), "older notes")
      << "a file in the way keeps the earlier one where it was";
  // Gone from the old place shows that the profile was moved and not just copied.
  EXPECT_FALSE(fs::exists(earlier + "/player.data"));
  fs::remove_all(home);
}

TEST(CommandLine, SimKeepsStderrForProblems) {
  // A grind along the test rail logs a line for every point it passes: the log file gets them.
  std::string dir = MakeTempDir("quiet");
  const std::string park = std::string(PLANKRUNNER_SOURCE_DIR) + "/tests/scenario/parks/rail.json";
  SimResult r = RunSim("--scene 1 --park " + park + " --frames 200 --data-dir " + dir,
                       "{\"frames\": 90, \"push\": true}\n{\"frames\": 10, \"ry\": -1}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Without a grind there would be no point lines to log, and the empty stderr checked next would
  // prove nothing.
  ASSERT_EQ(r.summary()["grinds"], 1) << "the run must reach the rail";
  EXPECT_EQ(r.err, "");
  auto log = engine::files::ReadAllText(dir + "/plankrunner.log");
  // Has to be an ASSERT, since the next line dereferences the optional.
  ASSERT_TRUE(log);
  // Finding the text here shows that the lines went to the log and were not simply dropped.
  EXPECT_NE(log->find("NextPoint"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
