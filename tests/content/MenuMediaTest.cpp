// The menu's park pictures and clips: drawn from the parks themselves, cached by what they
// show, and made anew when the cached file is unusable.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <set>
#include <unistd.h>

#include "VirtualDisplay.h"
#include "content/GameScenes.h"
#include "content/MenuMedia.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Scene.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class MenuMedia : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plankrunner_media_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine_.platform().SetDataFolder(dir_.string());
    // Not the pictures and clips the build made: these tests make their own.
    setenv("PLANKRUNNER_MEDIA_DIR", (dir_ / "no-built-media").c_str(), 1);
    std::string error;
    ASSERT_TRUE(RegisterGameScenes(engine_, SceneOptions{}, error)) << error;
  }
  void TearDown() override {
    unsetenv("PLANKRUNNER_MEDIA_DIR");
    fs::remove_all(dir_);
  }
  std::vector<fs::path> Cached(const std::string& prefix) const {
    std::vector<fs::path> found;
    if (fs::exists(dir_ / "cache"))
      for (const auto& e : fs::directory_iterator(dir_ / "cache"))
        if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
    return found;
  }
  Engine engine_;
  fs::path dir_;
};

// How many different colours a picture holds: a drawn park has many, a blank picture one.
size_t Colours(const Texture& t) {
  std::set<uint32_t> seen;
  const auto& p = t.pixels();
  for (size_t i = 0; i + 3 < p.size(); i += 4) seen.insert(p[i] | p[i + 1] << 8 | p[i + 2] << 16);
  return seen.size();
}

TEST_F(MenuMedia, ParkScreenshotIsDrawnFromTheParkCachedAndRemadeWhenDamaged) {
  TexturePtr first = ParkScreenshot(engine_, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width(), kParkScreenshotWidth);
  EXPECT_EQ(first->height(), kParkScreenshotHeight);
  EXPECT_GT(Colours(*first), 50u);
  EXPECT_EQ(first->name, engine_.SceneName(1));
  // Sky above, the park's ground below.
  EXPECT_NE(first->GetPixel(kParkScreenshotWidth / 2, 2),
            first->GetPixel(kParkScreenshotWidth / 2, kParkScreenshotHeight - 3));

  auto cached = Cached("park-");
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(ParkScreenshot(engine_, 1)->pixels(), first->pixels()) << "read back from the cache";

  std::ofstream(cached[0], std::ios::trunc) << "not a picture";
  TexturePtr remade = ParkScreenshot(engine_, 1);
  EXPECT_EQ(remade->pixels(), first->pixels());
  EXPECT_EQ(fs::file_size(cached[0]), fs::file_size(Cached("park-")[0]));
  EXPECT_GT(fs::file_size(cached[0]), 1000u) << "the damaged file was replaced";

  // Each park has its own picture; an unknown scene gets a plain one.
  for (int k = 2; engine_.HasScene(k); ++k) EXPECT_NE(ParkScreenshot(engine_, k)->pixels(), first->pixels()) << k;
  EXPECT_EQ(Colours(*ParkScreenshot(engine_, 99)), 1u);
  EXPECT_EQ(Colours(*ParkScreenshot(engine_, 0)), 1u);
}

TEST_F(MenuMedia, GpuPhotosAreTakenOnceAndPreferred) {
  int calls = 0;
  auto photographer = [&](Scene& scene, Texture& into) {
    ++calls;
    into = Texture(into.width(), into.height(), Color{1, 0, 0, 1});
    return true;
  };
  const int parks = engine_.sceneCount() - 1;
  EXPECT_EQ(PhotographParks(engine_, photographer), parks);
  EXPECT_EQ(PhotographParks(engine_, photographer), 0) << "already cached";
  EXPECT_EQ(calls, parks);
  EXPECT_EQ(ParkScreenshot(engine_, 1)->GetPixel(10, 10), (Color{1, 0, 0, 1}));
}

TEST_F(MenuMedia, ClipsAreRecordedFromARunOnceThenReadFromTheCache) {
  std::vector<VideoClipPtr> clips = GameClips(engine_);
  ASSERT_EQ(clips.size(), 4u);
  EXPECT_EQ(clips[0]->name, "Kickflip");
  EXPECT_EQ(clips[1]->name, "Grind");
  EXPECT_EQ(clips[2]->name, "Line");
  EXPECT_EQ(clips[3]->name, "Bowl");
  EXPECT_TRUE(Cached("clip-").empty()) << "nothing is recorded before a clip is shown";

  Texture start(kClipWidth, kClipHeight), later(kClipWidth, kClipHeight);
  clips[0]->renderFrame(start, 0);
  clips[0]->renderFrame(later, clips[0]->length * 0.6f);
  EXPECT_GT(Colours(start), 30u);
  EXPECT_NE(start.pixels(), later.pixels()) << "the skater moves";
  ASSERT_EQ(Cached("clip-Kickflip").size(), 1u);

  // Another player's engine reads them from the folder the build made them in.
  setenv("PLANKRUNNER_MEDIA_DIR", (dir_ / "cache").c_str(), 1);
  Engine other;
  other.platform().SetDataFolder((dir_ / "other").string());
  Texture again(kClipWidth, kClipHeight);
  GameClips(other)[0]->renderFrame(again, clips[0]->length * 0.6f);
  EXPECT_EQ(again.pixels(), later.pixels());
  EXPECT_FALSE(fs::exists(dir_ / "other" / "cache" / Cached("clip-Kickflip")[0].filename())) << "not recorded again";
}

TEST_F(MenuMedia, ADamagedClipIsRecordedAgainAndAnUnwritableCacheKeepsItInMemory) {
  Texture first(kClipWidth, kClipHeight);
  GameClips(engine_)[0]->renderFrame(first, 1);
  const fs::path cached = Cached("clip-Kickflip").at(0);
  const auto size = fs::file_size(cached);
  std::ofstream(cached, std::ios::binary | std::ios::trunc) << "PLKCLIP1 cut short";

  Texture remade(kClipWidth, kClipHeight);
  GameClips(engine_)[0]->renderFrame(remade, 1);
  EXPECT_EQ(remade.pixels(), first.pixels());
  EXPECT_EQ(fs::file_size(cached), size) << "the damaged file was replaced";

  // A data folder whose cache is a file: the clip is recorded and plays from memory.
  Engine nowhere;
  nowhere.platform().SetDataFolder((dir_ / "blocked").string());
  fs::create_directories(dir_ / "blocked");
  std::ofstream(dir_ / "blocked" / "cache") << "a file, not a folder";
  Texture kept(kClipWidth, kClipHeight);
  const VideoClipPtr clip = GameClips(nowhere)[0];
  clip->renderFrame(kept, 1);
  EXPECT_EQ(kept.pixels(), first.pixels());
  clip->renderFrame(kept, 2);
  EXPECT_NE(kept.pixels(), first.pixels()) << "later frames play too";
}

}  // namespace

namespace {

// `plankrunner media` under a virtual X server, with its settings and cache in `dir`.
void RunMediaCommand(const fs::path& dir) {
  // Software GL so the test needs no GPU; driver libraries are not ours to leak-check.
  std::string command =
      "LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 ";
  command += OnVirtualDisplay();
  command += std::string("'") + PLANKRUNNER_BINARY + "' media --data-dir '" + dir.string() + "' > '" +
             (dir / "out.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << files::ReadAllText((dir / "out.txt").string()).value_or("");
}

std::vector<fs::path> GpuPhotos(const fs::path& dir) {
  std::vector<fs::path> photos;
  for (const auto& e : fs::directory_iterator(dir / "cache")) {
    const std::string name = e.path().filename().string();
    if (name.rfind("park-", 0) == 0 && name.find("-gpu.png") != std::string::npos) photos.push_back(e.path());
  }
  return photos;
}

// `plankrunner media` under a virtual X server photographs every park on the GPU.
TEST(MediaCommand, PhotographsEveryParkOnTheGpuWhereThereIsADisplay) {
  if (!CanOpenWindow()) GTEST_SKIP() << "no Xvfb and no DISPLAY";
  const fs::path dir = fs::temp_directory_path() / ("plankrunner_media_command_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  RunMediaCommand(dir);
  int photos = 0;
  for (const fs::path& path : GpuPhotos(dir)) {
    const std::string name = path.filename().string();
    ++photos;
    Texture photo;
    ASSERT_TRUE(photo.LoadImage(*files::ReadAllBytes(path.string()))) << name;
    EXPECT_EQ(photo.width(), kParkScreenshotWidth);
    EXPECT_EQ(photo.height(), kParkScreenshotHeight);
    EXPECT_GT(Colours(photo), 50u) << name;
  }
  EXPECT_EQ(photos, 3);
  fs::remove_all(dir);
}

// The sky is drawn once into a texture and kept while it stays the same: a park photographed
// after others in one run has its own sky, the same picture as when it is the run's first.
TEST(MediaCommand, EachParkKeepsItsOwnSkyWhenSeveralAreDrawnInOneRun) {
  if (!CanOpenWindow()) GTEST_SKIP() << "no Xvfb and no DISPLAY";
  const fs::path dir = fs::temp_directory_path() / ("plankrunner_media_skies_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "together");
  RunMediaCommand(dir / "together");
  const std::vector<fs::path> together = GpuPhotos(dir / "together");
  ASSERT_EQ(together.size(), 3u);
  for (const fs::path& photo : together) {
    // Every other park's photo is cached already, so this park is the only one drawn.
    const fs::path alone = dir / ("alone-" + photo.stem().string());
    fs::create_directories(alone / "cache");
    for (const fs::path& other : together)
      if (other != photo) fs::copy_file(other, alone / "cache" / other.filename());
    RunMediaCommand(alone);
    Texture first, after;
    ASSERT_TRUE(first.LoadImage(*files::ReadAllBytes((alone / "cache" / photo.filename()).string())));
    ASSERT_TRUE(after.LoadImage(*files::ReadAllBytes(photo.string())));
    EXPECT_TRUE(first.pixels() == after.pixels()) << photo.filename() << " differs when other parks were drawn first";
  }
  fs::remove_all(dir);
}

}  // namespace
