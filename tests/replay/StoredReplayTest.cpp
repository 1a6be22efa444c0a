// A replay file written by an earlier build of the game, kept in tests/data/replays/: the game
// must keep reading it, and a recording of the same run must keep writing the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TwoReplaysRig.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Scene.h"
#include "profile/Settings.h"
#include "replay/CameraKeyFrame.h"
#include "replay/Replay.h"
#include "replay/ReplayFile.h"
#include "scenario/SimRunner.h"

using engine::Quat;
using engine::Vec3;

namespace {

const std::string kStoredRun = std::string(PLANKRUNNER_TESTDATA_DIR) + "/replays/two-tricks.pkreplay";

class StoredReplayTest : public TwoReplaysTest {
 protected:
  StoredReplayTest() : TwoReplaysTest("storedreplay") {}

  void SetUp() override {
    saved = {Settings::DeckLength, Settings::DeckWidth, Settings::WheelSize, Settings::PopForce, Settings::MaxSpeed};
    Settings::DeckLength = 1.1f;
    Settings::DeckWidth = 0.9f;
    Settings::WheelSize = 1.25f;
    Settings::PopForce = 240;
    Settings::MaxSpeed = 7.5f;
    TwoReplaysTest::SetUp();
  }
  void TearDown() override {
    std::tie(Settings::DeckLength, Settings::DeckWidth, Settings::WheelSize, Settings::PopForce, Settings::MaxSpeed) =
        saved;
    TwoReplaysTest::TearDown();
  }

  // The stored run: 36 frames in which every channel and every flag changes on its own
  // rhythm, two trick names beside "none", and two camera key frames.
  void RecordTheStoredRun() {
    for (int i = 0; i < 36; ++i) {
      const float f = float(i);
      const char* trigger = i == 5 || i == 29 ? "Kickflip" : i == 17 ? "Fs Shove-it" : "none";
      replay->SetNextThumbs({{float(i % 9) / 4 - 1, -0.5f}, {0.25f, float(i % 3) - 1}, uint8_t(i % 8)});
      replay->SaveValue(10 + f * 0.05f, {f, 0.1f * f, -2 * f}, Quat::Euler(0, 10 * f, 0), i % 2 == 0, trigger,
                        Quat::Euler(3 * f, 0, 0), i % 4 == 0 ? 0.0f : 1.0f, i % 3 == 0, i % 5 == 0,
                        Quat::Euler(0, 0, f), Quat::Euler(0, 0, -f), i % 7 == 0, {0.1f * f, 0.2f, 0.3f},
                        {-0.1f * f, 0.2f, -0.3f});
    }
    AddKeyFrame(10.25f, {1, 2, 3}, 68);
    AddKeyFrame(11.5f, {-4, 5, 6}, 90);
  }
  static std::string StoredBytes() {
    auto bytes = engine::files::ReadAllBytes(kStoredRun);
    EXPECT_TRUE(bytes) << kStoredRun;
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }

  std::tuple<float, float, float, float, float> saved;
};

TEST_F(StoredReplayTest, RecordingTheSameRunWritesTheStoredBytes) {
  RecordTheStoredRun();
  const std::string written = ReplayFile::Encode(ReplayFile::Capture(*replay, park));
  const std::string stored = StoredBytes();
  ASSERT_EQ(written.size(), stored.size());
  for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(written[i], stored[i]) << "first difference at byte " << i;
}

// Read, put into a replay, taken out again and written: nothing is lost or reordered.
TEST_F(StoredReplayTest, TheStoredFileOpensAndIsWrittenBackUnchanged) {
  const std::string stored = StoredBytes();
  ReplayFileData data;
  std::string problem;
  ASSERT_TRUE(ReplayFile::Decode(stored, data, problem)) << problem;
  EXPECT_EQ(data.parkFile, "plaza.json");
  EXPECT_EQ(data.frameCount(), 36);
  EXPECT_EQ(data.tricks(), (std::vector<std::string>{"Kickflip", "Fs Shove-it", "Kickflip"}));
  EXPECT_FLOAT_EQ(data.popForce, 240);
  ASSERT_EQ(data.keyFrames.size(), 2u);
  EXPECT_FLOAT_EQ(data.keyFrames[1].fov, 90);

  ReplayFile::RestoreChannels(data, *opened);
  ASSERT_EQ(opened->frameCount(), 36);
  EXPECT_EQ(opened->positions[35], Vec3(35, 3.5f, -70));
  EXPECT_TRUE(opened->isgrinding[28]);
  EXPECT_FALSE(opened->isgrinding[29]);
  EXPECT_EQ(opened->triggers[17], "Fs Shove-it");
  EXPECT_EQ(opened->thumbs[6].buttons, 6);
  for (const ReplayKeyFrame& k : data.keyFrames) AddKeyFrame(*opened, k.time, k.pos, k.fov, k.rot);
  EXPECT_EQ(ReplayFile::Encode(ReplayFile::Capture(*opened, park)), stored);
}

}  // namespace
