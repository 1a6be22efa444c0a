// A run saved as a replay file and exported to a film under a virtual display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SimRunner.h"
#include "VirtualDisplay.h"
#include "engine/FilmDecoding.h"
#include "replay/ReplayFile.h"

namespace {

int Shell(const std::string& command) {
  int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Quieter than any rolling sound (root mean square of a tenth of a second).
constexpr double kSilence = 1e-3;

// Whether the puppet stands on the ground all through [from, to) seconds of the film, which
// plays the recording from its first stamp.
bool GroundedThroughout(const ReplayFileData& d, double from, double to) {
  const size_t n = d.timeStamps.size();
  for (size_t i = 0; i < n; ++i) {
    const double shownFrom = d.timeStamps[i] - d.timeStamps.front();
    const double shownTo = i + 1 < n ? d.timeStamps[i + 1] - d.timeStamps.front() : 1e9;
    if (shownTo > from && shownFrom < to && !d.isgrounded[i]) return false;
  }
  return true;
}

class FilmExport : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveXvfb()) GTEST_SKIP() << "no Xvfb";
    dir = MakeTempDir("film");
    replay = dir + "/run.pkreplay";
    SimResult run =
        RunSim("--scene 1 --frames " + std::to_string(frames) + " --data-dir " + dir + "/data --save-replay " + replay,
               "{\"frames\": 90, \"push\": true}\n{\"frames\": 10, \"ry\": -1}\n{\"frames\": 3, \"lx\": -0.6}\n"
               "{\"frames\": 200, \"push\": true, \"right\": true}\n");
    ASSERT_EQ(run.status, 0) << run.err;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  // The same export with no display at all: requests are checked before a window is needed,
  // so what answers is the game itself, never a display wrapper.
  std::string ExportWithoutDisplay(const std::string& args) {
    return "ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null env -u DISPLAY " + std::string(PLANKRUNNER_BINARY) +
           " replay export " + replay + " --data-dir " + dir + "/data " + args;
  }
  std::string Export(const std::string& args) {
    return "ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null " + OnVirtualDisplay() + std::string(PLANKRUNNER_BINARY) +
           " replay export " + replay + " --data-dir " + dir + "/data " + args;
  }
  int frames = 240;
  std::string dir, replay;
};

TEST_F(FilmExport, AShortRunBecomesAFilmOfItsLengthWithSound) {
  const std::string film = dir + "/run.mp4";
  ASSERT_EQ(Shell(Export("--out " + film + " --size 426x240 --fps 30 > " + dir + "/out.txt 2> " + dir + "/err.txt")), 0)
      << Slurp(dir + "/err.txt");
  ReplayFileData data;
  std::string error;
  ASSERT_TRUE(ReplayFile::Load(replay, data, error)) << error;
  const int expected = int(std::ceil(double(data.duration()) * 30)) + 2;

  DecodedFilm decoded = DecodeFilm(film);
  EXPECT_EQ(decoded.width, 426);
  EXPECT_EQ(decoded.height, 240);
  EXPECT_EQ(decoded.pictures, expected);
  EXPECT_NEAR(decoded.seconds, expected / 30.0, 0.1);
  EXPECT_TRUE(decoded.hasSound);
  EXPECT_GT(decoded.soundPeak, 0.01) << "the run's pop, landing and rolling are heard";
  EXPECT_NE(Slurp(dir + "/out.txt").find("Film written to " + film), std::string::npos);

  // The index stands before the pictures, so a browser starts playing while the rest arrives.
  const std::string bytes = Slurp(film);
  ASSERT_NE(bytes.find("mdat"), std::string::npos);
  EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
}

// The rolling sound goes on for as long as the rider is on the ground, not a clip's length.
TEST_F(FilmExport, TheRollingSoundLastsAsLongAsTheRiderRolls) {
  const std::string rolling = dir + "/rolling.pkreplay", film = dir + "/rolling.mp4";
  SimResult run = RunSim("--scene 1 --frames 300 --data-dir " + dir + "/data --save-replay " + rolling,
                         "{\"frames\": 300, \"push\": true}\n");
  ASSERT_EQ(run.status, 0) << run.err;
  replay = rolling;
  ASSERT_EQ(Shell(Export("--out " + film + " --size 426x240 2> " + dir + "/err.txt")), 0) << Slurp(dir + "/err.txt");
  ReplayFileData data;
  std::string error;
  ASSERT_TRUE(ReplayFile::Load(rolling, data, error)) << error;
  DecodedFilm decoded = DecodeFilm(film);
  int grounded = 0, silent = 0;
  for (size_t w = 0; w < decoded.soundLevels.size(); ++w) {
    const double at = 0.1 * double(w);
    if (at + 0.35 > double(data.duration()) || !GroundedThroughout(data, at - 0.25, at + 0.35)) continue;
    ++grounded;
    if (decoded.soundLevels[w] < kSilence) ++silent;
  }
  EXPECT_GT(grounded, 30);
  EXPECT_EQ(silent, 0) << "of " << grounded << " tenths of a second on the ground";
}

// Mean difference of two pictures inside a box of the frame (fractions of its size).
double Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h, double x0, double y0,
                  double x1, double y1) {
  double sum = 0;
  long n = 0;
  for (int y = int(y0 * h); y < int(y1 * h); ++y)
    for (int x = int(x0 * w); x < int(x1 * w); ++x, ++n)
      for (int c = 0; c < 3; ++c)
        sum += std::abs(int(a[(size_t(y) * w + x) * 3 + c]) - int(b[(size_t(y) * w + x) * 3 + c]));
  return n ? sum / double(n * 3) : 0;
}

TEST_F(FilmExport, TheInputOverlayShowsTheThumbsInTheFilmWhenAskedFor) {
  const std::string plain = dir + "/plain.mp4", overlay = dir + "/overlay.mp4";
  ASSERT_EQ(Shell(Export("--out " + plain + " --size 426x240 2> " + dir + "/err.txt")), 0) << Slurp(dir + "/err.txt");
  ASSERT_EQ(Shell(Export("--out " + overlay + " --size 426x240 --input-overlay 2> " + dir + "/err.txt")), 0)
      << Slurp(dir + "/err.txt");
  int w = 0, h = 0;
  std::vector<uint8_t> a = FilmPicture(plain, 30, w, h), b = FilmPicture(overlay, 30, w, h);
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  // The overlay sits in the bottom right corner, clear of the rider in the middle; the rest of
  // the picture is the same run.
  EXPECT_GT(Difference(a, b, w, h, 0.68, 0.71, 0.85, 0.90), 10.0);
  EXPECT_LT(Difference(a, b, w, h, 0.30, 0.10, 0.70, 0.60), 2.0);
  EXPECT_LT(Difference(a, b, w, h, 0.0, 0.75, 0.25, 1.0), 2.0);
}

TEST_F(FilmExport, ACancelledExportLeavesNoFile) {
  const std::string film = dir + "/cut.mp4";
  // The export is stopped as soon as it reports its fifth frame, long before its end.
  const std::string script = dir + "/cancel.sh";
  std::ofstream(script) << std::string(PLANKRUNNER_BINARY) << " replay export " << replay << " --data-dir " << dir
                        << "/data --out " << film << " --size 426x240 --progress > " << dir << "/out.txt 2> " << dir
                        << "/err.txt &\n"
                        << "p=$!\nwhile kill -0 $p 2> /dev/null && ! grep -q '^progress 5 ' " << dir
                        << "/out.txt; do sleep 0.02; done\n"
                        << "kill -TERM $p\nwait $p\necho $? > " << dir << "/status.txt\n";
  ASSERT_EQ(Shell("ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null " + OnVirtualDisplay() + "sh " + script), 0);
  EXPECT_EQ(Slurp(dir + "/status.txt"), "1\n") << Slurp(dir + "/err.txt");
  EXPECT_NE(Slurp(dir + "/err.txt").find("cancelled; no film was written"), std::string::npos)
      << Slurp(dir + "/err.txt");
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".mp4"), std::string::npos) << entry.path();
}

// The display's connection lost halfway ends the export, and the unfinished film goes with it.
TEST_F(FilmExport, ADisplayThatDiesMidExportLeavesNoPartFile) {
  if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
  const std::string film = dir + "/lost.mp4";
  const std::string script = dir + "/lose-display.sh";
  std::ofstream(script) << "Xvfb -displayfd 3 -screen 0 1280x720x24 3> " << dir << "/display.txt 2> /dev/null &\n"
                        << "x=$!\nwhile [ ! -s " << dir << "/display.txt ]; do sleep 0.02; done\n"
                        << "DISPLAY=:$(cat " << dir << "/display.txt) " << PLANKRUNNER_BINARY << " replay export "
                        << replay << " --data-dir " << dir << "/data --out " << film << " --size 426x240 --progress > "
                        << dir << "/out.txt 2> " << dir << "/err.txt &\n"
                        << "p=$!\nwhile kill -0 $p 2> /dev/null && ! grep -q '^progress 5 ' " << dir
                        << "/out.txt; do sleep 0.02; done\n"
                        << "kill -KILL $x\nwait $p\necho $? > " << dir << "/status.txt\n"
                        << "d=$(cat " << dir << "/display.txt)\nrm -f /tmp/.X$d-lock /tmp/.X11-unix/X$d\n";
  ASSERT_EQ(Shell("ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null sh " + script), 0);
  EXPECT_NE(Slurp(dir + "/status.txt"), "0\n") << Slurp(dir + "/err.txt");
  EXPECT_NE(Slurp(dir + "/out.txt").find("progress 5 "), std::string::npos) << Slurp(dir + "/err.txt");
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".mp4"), std::string::npos) << entry.path();
}

TEST_F(FilmExport, BadRequestsAreRefusedBeforeAnythingIsWritten) {
  std::ofstream(dir + "/empty.pkreplay") << "";
  // The frame rate and size are checked before anything else; the container only once there is
  // a window to draw in. Each refusal is told by the game's own words.
  struct Case {
    std::string args;
    const char* mention;
    bool display;
  };
  const Case cases[] = {
      {"--out " + dir + "/a.mp4 --fps 25", "--fps", false},
      {"--out " + dir + "/a.mp4 --size 1281x720", "--size", false},
      {"--out " + dir + "/a.gif", "films are written as .mp4 or .webm", true},
  };
  for (const auto& [args, mention, display] : cases) {
    const std::string command = args + " 2> " + dir + "/err.txt";
    EXPECT_EQ(Shell(display ? Export(command) : ExportWithoutDisplay(command)), 2) << args;
    EXPECT_NE(Slurp(dir + "/err.txt").find(mention), std::string::npos) << args << " -> " << Slurp(dir + "/err.txt");
  }
  EXPECT_EQ(Shell(ExportWithoutDisplay("--out " + dir + "/b.mp4 2> " + dir + "/err.txt")), 2);
  EXPECT_NE(Slurp(dir + "/err.txt").find("xvfb-run"), std::string::npos) << Slurp(dir + "/err.txt");
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.find(".mp4") == std::string::npos && name.find(".gif") == std::string::npos) << name;
  }
}

}  // namespace
