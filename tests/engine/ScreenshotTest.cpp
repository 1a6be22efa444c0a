// Runs the windowed game under a virtual X server and looks at the picture it wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "VirtualDisplay.h"
#include "engine/Files.h"
#include "engine/graphics/Texture.h"

using namespace engine;

namespace {

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs the park for 30 frames of no input at `quality` and loads the picture; false with the
// game's output in `log` when it failed.
bool ParkPicture(int quality, Texture& shot, std::string& log) {
  std::string folder = testing::TempDir() + "plankrunner_quality_" + std::to_string(getpid()) + "_" + std::to_string(quality);
  files::CreateDirectory(folder);
  files::WriteAllTextAtomic(folder + "/idle.jsonl", "{\"frames\": 30}\n");
  std::string command =
      "LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 ";
  command += OnVirtualDisplay();
  command += Quoted(PLANKRUNNER_BINARY) + " --scene 1 --frames 30 --width 640 --height 360 --no-sound --quality " + std::to_string(quality) +
             " --input " + Quoted(folder + "/idle.jsonl") + " --screenshot " + Quoted(folder + "/shot.png") +
             " --data-dir " + Quoted(folder) + " > " + Quoted(folder + "/out.txt") + " 2>&1";
  const int status = std::system(command.c_str());
  log = command + "\n" + files::ReadAllText(folder + "/out.txt").value_or("");
  auto bytes = files::ReadAllBytes(folder + "/shot.png");
  return status == 0 && bytes && shot.LoadImage(*bytes);
}

}  // namespace

// The screenshot's format follows the file's ending.
class Screenshot : public testing::TestWithParam<std::string> {};

TEST_P(Screenshot, WindowedGameDrawsAPicture) {
  const std::string ending = GetParam();
  if (!CanOpenWindow()) GTEST_SKIP() << "no Xvfb and no DISPLAY";

  std::string folder = testing::TempDir() + "plankrunner_screenshot_" + std::to_string(getpid());
  files::CreateDirectory(folder);
  std::string png = folder + "/shot." + ending;
  files::DeleteFile(png);
  // Software GL so the test needs no GPU; driver libraries are not ours to leak-check.
  std::string command =
      "LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 ";
  command += OnVirtualDisplay();
  command += Quoted(PLANKRUNNER_BINARY) + " --scene 1 --frames 30 --no-sound --screenshot " + Quoted(png) +
             " --data-dir " + Quoted(folder) + " > " + Quoted(folder + "/out.txt") + " 2>&1";
  int status = std::system(command.c_str());
  auto log = files::ReadAllText(folder + "/out.txt");
  ASSERT_EQ(status, 0) << command << "\n" << log.value_or("");

  auto bytes = files::ReadAllBytes(png);
  ASSERT_TRUE(bytes) << "no screenshot written\n" << log.value_or("");
  ASSERT_GT(bytes->size(), 4u);
  const bool jpegBytes = (*bytes)[0] == 0xFF && (*bytes)[1] == 0xD8,
             pngBytes = (*bytes)[1] == 'P' && (*bytes)[2] == 'N';
  EXPECT_TRUE(ending == "png" ? pngBytes : jpegBytes) << "wrong format for ." << ending;
  Texture shot;
  ASSERT_TRUE(shot.LoadImage(*bytes));
  EXPECT_EQ(shot.width(), 1280);
  EXPECT_EQ(shot.height(), 720);

  std::set<uint32_t> colours;
  const auto& px = shot.pixels();
  for (size_t i = 0; i + 3 < px.size(); i += 4 * 97) colours.insert(px[i] << 16 | px[i + 1] << 8 | px[i + 2]);
  EXPECT_GE(colours.size(), 16u) << "the picture is (nearly) blank";

  // The picture is the right way up: sky above, ground below.
  auto blueness = [&](int y) {
    float sum = 0;
    for (int x = 0; x < shot.width(); x += 8) {
      Color c = shot.GetPixel(x, y);
      sum += c.b - c.r;
    }
    return sum;
  };
  EXPECT_GT(blueness(2), blueness(shot.height() - 3));
}

INSTANTIATE_TEST_SUITE_P(Formats, Screenshot, testing::Values("png", "jpg"),
                         [](const auto& info) { return info.param; });

// The rider stands in the middle of the picture with his shadow on the open ground at his
// feet: grey pixels there far darker than the ground around them. The rider's shadow has a map
// of its own, looked up more cheaply than the park's: each level must still draw it.
TEST(Screenshot, TheRiderCastsHisShadowAtEveryLevel) {
  if (!CanOpenWindow()) GTEST_SKIP() << "no Xvfb and no DISPLAY";
  for (int quality : {0, 1, 2}) {
    SCOPED_TRACE("quality " + std::to_string(quality));
    Texture shot;
    std::string log;
    ASSERT_TRUE(ParkPicture(quality, shot, log)) << log;
    std::vector<float> grey;
    const int x0 = shot.width() * 30 / 100, x1 = shot.width() * 60 / 100;
    const int y0 = shot.height() * 42 / 100, y1 = shot.height() * 62 / 100;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Color c = shot.GetPixel(x, y);
        if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 0.1f) grey.push_back((c.r + c.g + c.b) / 3);
      }
    ASSERT_GT(grey.size(), 1000u) << "no ground around the rider";
    std::vector<float> sorted = grey;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const float ground = sorted[sorted.size() / 2];
    const auto shadowed = std::count_if(grey.begin(), grey.end(), [&](float l) { return l < 0.6f * ground; });
    // About 480 such pixels with his shadow, 250 without it (his dark shoes and board).
    EXPECT_GT(shadowed, 360) << "ground " << ground << ", " << grey.size() << " grey pixels";
  }
}
