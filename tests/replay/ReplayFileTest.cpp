#include "replay/ReplayFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Scene.h"
#include "replay/CameraKeyFrame.h"
#include "replay/Replay.h"
#include "scenario/SimRunner.h"

using engine::Quat;
using engine::Vec3;

namespace {

class ReplayFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir("replayfile");
    park = dir + "/plaza.json";
    std::ofstream(park) << "{\"name\": \"Plaza\"}";
    engine.RegisterScene(1, "t", [this](engine::Scene& s) {
      engine::GameObject* o = s.CreateObject("Replay");
      o->AddComponent<engine::AudioSource>();
      replay = o->AddComponent<Replay>();
      engine::GameObject* other = s.CreateObject("Other");
      other->AddComponent<engine::AudioSource>();
      restored = other->AddComponent<Replay>();
    });
    engine.LoadSceneNow(1);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Every channel gets values derived from the frame, so a mix-up of channels or frames shows.
  void Record(int frames) {
    for (int i = 0; i < frames; ++i) {
      const float f = float(i);
      const char* trigger = i % 50 == 7 ? "Kickflip" : i % 50 == 31 ? "Fs Shove-it" : "none";
      replay->SetNextThumbs({{float(i % 21) / 10 - 1, -0.5f}, {0.25f, float(i % 3) - 1}, uint8_t(i % 8)});
      replay->SaveValue(f * 0.02f, {f, -f, 0.5f * f}, Quat::Euler(0, float(i % 360), 0), i % 2 == 0, trigger,
                        Quat::Euler(float(i % 90), 0, 0), f * 0.25f, i % 3 == 0, i % 5 == 0,
                        Quat::Euler(0, 0, float(i % 45)), Quat::Euler(0, 0, -float(i % 45)), i % 7 == 0, {f, 0, 1},
                        {f, 0, -1});
    }
  }
  void AddKeyFrame(float t, Vec3 pos, float fov) {
    engine::GameObject* o = engine.activeScene()->CreateObject("Key");
    o->transform().SetPosition(pos);
    o->transform().SetRotation(Quat::Euler(10, 20, 0));
    CameraKeyFrame* k = o->AddComponent<CameraKeyFrame>();
    k->Set(t, fov);
    replay->CameraKeyFrames.push_back(k);
  }
  std::string SavedFile(const std::string& name) {
    std::string path = dir + "/" + name;
    std::string error;
    EXPECT_TRUE(ReplayFile::Save(path, ReplayFile::Capture(*replay, park), error)) << error;
    return path;
  }

  engine::Engine engine;
  Replay* replay = nullptr;
  Replay* restored = nullptr;
  std::string dir, park;
};

TEST_F(ReplayFileTest, EveryChannelKeyFrameAndNameComesBack) {
  Record(120);
  AddKeyFrame(0.4f, {1, 2, 3}, 68);
  AddKeyFrame(1.2f, {-4, 5, 6}, 90);
  std::string path = SavedFile("run.pkreplay");

  ReplayFileData data;
  std::string error;
  ASSERT_TRUE(ReplayFile::Load(path, data, error)) << error;
  EXPECT_EQ(data.parkFile, "plaza.json");
  EXPECT_TRUE(ReplayFile::MatchesPark(data, park, error)) << error;
  ASSERT_EQ(data.keyFrames.size(), 2u);
  EXPECT_EQ(data.keyFrames[1].time, 1.2f);
  EXPECT_EQ(data.keyFrames[1].pos, Vec3(-4, 5, 6));
  EXPECT_EQ(data.keyFrames[1].fov, 90);
  EXPECT_EQ(data.keyFrames[0].rot, Quat::Euler(10, 20, 0));

  ReplayFile::RestoreChannels(data, *restored);
  ASSERT_EQ(restored->frameCount(), 120);
  for (int i = 0; i < 120; ++i) {
    EXPECT_EQ(restored->timeStamps[i], replay->timeStamps[i]);
    EXPECT_EQ(restored->positions[i], replay->positions[i]);
    EXPECT_EQ(restored->rotations[i], replay->rotations[i]);
    EXPECT_EQ(restored->isgrounded[i], replay->isgrounded[i]);
    EXPECT_EQ(restored->switchStance[i], replay->switchStance[i]);
    EXPECT_EQ(restored->crouch[i], replay->crouch[i]);
    EXPECT_EQ(restored->triggers[i], replay->triggers[i]);
    EXPECT_EQ(restored->boardrotation[i], replay->boardrotation[i]);
    EXPECT_EQ(restored->footik[i], replay->footik[i]);
    EXPECT_EQ(restored->ftruckrotation[i], replay->ftruckrotation[i]);
    EXPECT_EQ(restored->btruckrotation[i], replay->btruckrotation[i]);
    EXPECT_EQ(restored->isgrinding[i], replay->isgrinding[i]);
    EXPECT_EQ(restored->frontfootpos[i], replay->frontfootpos[i]);
    EXPECT_EQ(restored->backfootpos[i], replay->backfootpos[i]);
    const ThumbSample a = restored->thumbs[i], b = replay->thumbs[i];
    EXPECT_NEAR(a.left.x, b.left.x, 0.5f / 127) << i;
    EXPECT_NEAR(a.left.y, b.left.y, 0.5f / 127) << i;
    EXPECT_NEAR(a.right.x, b.right.x, 0.5f / 127) << i;
    EXPECT_EQ(a.right.y, b.right.y) << i;  // -1, 0 and 1 are exact
    EXPECT_EQ(a.buttons, b.buttons) << i;
  }
}

TEST_F(ReplayFileTest, TricksAreTheFramesThatPoppedOne) {
  Record(60);
  ReplayFileData data = ReplayFile::Capture(*replay, park);
  EXPECT_EQ(data.tricks(), (std::vector<std::string>{"Kickflip", "Fs Shove-it", "Kickflip"}));
  EXPECT_FLOAT_EQ(data.duration(), 59 * 0.02f);
}

TEST_F(ReplayFileTest, AFullRecordingWithTwentyKeyFramesStaysUnderOneAndAHalfMegabytes) {
  Record(Replay::kMaxFrames);
  for (int k = 0; k < 20; ++k) AddKeyFrame(float(k), {float(k), 1, 0}, 68);
  std::string path = SavedFile("full.pkreplay");
  EXPECT_LE(std::filesystem::file_size(path), 1500u * 1000u);
  ReplayFileData data;
  std::string error;
  ASSERT_TRUE(ReplayFile::Load(path, data, error)) << error;
  EXPECT_EQ(data.frameCount(), Replay::kMaxFrames);
  EXPECT_EQ(data.keyFrames.size(), 20u);
}

TEST_F(ReplayFileTest, BadFilesAreRefusedWithTheirNameAndProblem) {
  Record(40);
  const std::string good = *engine::files::ReadAllText(SavedFile("good.pkreplay"));
  auto withByte = [&](size_t at, char value) {
    std::string s = good;
    s[at] = value;
    return s;
  };
  const struct {
    const char* name;
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"empty", "", "is not a replay file"},
      {"other-file", "{\"name\": \"Plaza\"}", "is not a replay file"},
      {"cut-in-header", good.substr(0, 20), "is cut short"},
      {"cut-in-channels", good.substr(0, good.size() / 2), "is cut short"},
      {"cut-before-checksum", good.substr(0, good.size() - 1), "is cut short"},
      {"newer-version", withByte(4, 2), "was made by a newer version of the game (replay version 2"},
      {"version-zero", withByte(4, 0), "has an unknown replay version 0"},
      {"trailing-bytes", good + "xx", "has unexpected bytes after its end"},
      {"damaged", withByte(good.size() / 2, char(good[good.size() / 2] ^ 0x40)), "is damaged"},
  };
  for (const auto& c : cases) {
    std::string path = dir + "/" + c.name + ".pkreplay";
    std::ofstream(path, std::ios::binary) << c.bytes;
    ReplayFileData untouched;
    untouched.parkFile = "kept";
    std::string error;
    EXPECT_FALSE(ReplayFile::Load(path, untouched, error)) << c.name;
    EXPECT_EQ(error, path + ": " + error.substr(path.size() + 2)) << c.name;
    EXPECT_NE(error.find(c.problem), std::string::npos) << c.name << " -> " << error;
    EXPECT_EQ(untouched.parkFile, "kept") << c.name;
  }
  std::string error;
  ReplayFileData data;
  EXPECT_FALSE(ReplayFile::Load(dir + "/missing.pkreplay", data, error));
  EXPECT_NE(error.find("missing.pkreplay: cannot be read"), std::string::npos) << error;
}

TEST_F(ReplayFileTest, AReplayBelongsToItsParkAsItWas) {
  Record(10);
  ReplayFileData data = ReplayFile::Capture(*replay, park);
  std::string problem;
  EXPECT_FALSE(ReplayFile::MatchesPark(data, dir + "/street.json", problem));
  EXPECT_NE(problem.find("not in \"street.json\""), std::string::npos) << problem;

  std::ofstream(park) << "{\"name\": \"Plaza\", \"changed\": true}";
  EXPECT_FALSE(ReplayFile::MatchesPark(data, park, problem));
  EXPECT_NE(problem.find("has changed since"), std::string::npos) << problem;

  std::filesystem::remove(park);
  EXPECT_FALSE(ReplayFile::MatchesPark(data, park, problem));
  EXPECT_NE(problem.find("which is missing"), std::string::npos) << problem;
}

TEST_F(ReplayFileTest, ASaveThatCannotBeWrittenSaysSo) {
  Record(10);
  std::string error;
  EXPECT_FALSE(ReplayFile::Save(dir + "/no/such/folder/run.pkreplay", ReplayFile::Capture(*replay, park), error));
  EXPECT_NE(error.find("run.pkreplay: cannot be written"), std::string::npos) << error;
}

}  // namespace
