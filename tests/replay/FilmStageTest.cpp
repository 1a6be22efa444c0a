// A replay file staged in a real park the way a film shows it: the key frames steer the camera
// but their markers stay out of the picture, and the puppet's rolling sound keeps on for as long
// as it rolls.
#include "replay/FilmStage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "content/GameScenes.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "replay/CameraKeyFrame.h"
#include "replay/Replay.h"

using engine::Quat;
using engine::Vec3;

namespace {

namespace fs = std::filesystem;

class FilmStage : public testing::Test {
 protected:
  void SetUp() override {
    data = fs::temp_directory_path() / ("plankrunner_filmstage_" + std::to_string(::getpid()));
    fs::create_directories(data);
    engine.platform().SetDataFolder(data.string());
    ::setenv("PLANKRUNNER_PARKS_DIR", (std::string(PLANKRUNNER_SOURCE_DIR) + "/data/parks").c_str(), 1);
    std::string error;
    ASSERT_TRUE(RegisterGameScenes(engine, {}, error)) << error;
    ::unsetenv("PLANKRUNNER_PARKS_DIR");
    ASSERT_TRUE(engine.LoadSceneNow(1));
  }
  void TearDown() override { fs::remove_all(data); }

  // Four seconds rolling along x on the ground, a key frame at each end.
  static ReplayFileData RollingRun() {
    ReplayFileData d;
    for (int i = 0; i <= 40; ++i) {
      d.timeStamps.push_back(0.1f * float(i));
      d.positions.push_back({0.1f * float(i), 0.1f, 0});
      d.rotations.push_back(Quat::Identity());
      d.isgrounded.push_back(true);
      d.switchStance.push_back(false);
      d.crouch.push_back(false);
      d.isgrinding.push_back(false);
      d.triggers.push_back("none");
      d.boardrotation.push_back(Quat::Identity());
      d.footik.push_back(1);
      d.ftruckrotation.push_back(Quat::Identity());
      d.btruckrotation.push_back(Quat::Identity());
      d.frontfootpos.push_back({});
      d.backfootpos.push_back({});
      d.thumbs.push_back({});
    }
    d.keyFrames.push_back({0, {0, 2, -5}, Quat::Identity(), 60});
    d.keyFrames.push_back({d.timeStamps.back(), {4, 2, -5}, Quat::Identity(), 60});
    return d;
  }

  engine::Engine engine;
  fs::path data;
};

TEST_F(FilmStage, TheKeyFramesSteerTheCameraWithTheirMarkersHiddenAndTheRollingSoundLoops) {
  ReplayStaging film;
  film.film = true;
  Replay* replay = StageReplay(*engine.activeScene(), RollingRun(), film);
  ASSERT_NE(replay, nullptr);
  EXPECT_TRUE(replay->isPlaying);
  ASSERT_EQ(replay->CameraKeyFrames.size(), 2u);
  for (const auto& k : replay->CameraKeyFrames) EXPECT_FALSE(k->gameObject()->activeInHierarchy());

  engine::AudioSource* sound = replay->gameObject()->GetComponent<engine::AudioSource>();
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->isPlaying());
  // Three seconds on, more than twice the rolling clip's length: the sound still rolls.
  for (int frame = 0; frame < 180; ++frame) engine.RunFrame(1.0 / 60);
  EXPECT_NEAR(replay->currentFrame, 30, 1);
  EXPECT_TRUE(sound->isPlaying());
  ASSERT_TRUE(sound->clip());
  EXPECT_LT(sound->clip()->length(), 2.0f);
  // The camera has come three quarters of the way from the first key frame to the second.
  EXPECT_NEAR(replay->FreeCam->transform().position().x, 3.0f, 0.2f);
}

TEST(FilmFrameCount, IsTheFilmsLengthPlusTwoAndNeverOverflows) {
  const float longest = ReplayFile::kMaxDuration;
  const struct {
    float duration;
    int fps;
    long pictures;
  } cases[] = {
      {0, 30, 2},
      {1, 30, 32},
      {2.01f, 60, 123},
      {-5, 30, 2},
      {longest, 60, long(longest) * 60 + 2},
      {3e38f, 60, long(longest) * 60 + 2},
      {std::numeric_limits<float>::infinity(), 30, long(longest) * 30 + 2},
      {std::numeric_limits<float>::quiet_NaN(), 30, long(longest) * 30 + 2},
  };
  for (const auto& c : cases) EXPECT_EQ(FilmFrameCount(c.duration, c.fps), c.pictures) << c.duration;
}

}  // namespace
