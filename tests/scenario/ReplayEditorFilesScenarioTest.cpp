// The replay editor's own buttons in whole runs: a film saved from the editor opens in another
// session with its key frames (and before a run with --replay), and skating on from a frame
// carries on with the recorded speed and direction.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "SimRunner.h"
#include "engine/Files.h"
#include "replay/ReplayFile.h"

namespace {

using nlohmann::json;

TEST(ReplayEditorFilesScenario, AFilmSavedInTheEditorOpensInAnotherSessionWithItsKeyFrames) {
  const std::string dir = MakeTempDir("editorfiles");
  const std::string env = "XDG_DOCUMENTS_DIR=" + dir + "/docs";
  const std::string film =
      "{\"frames\": 120, \"push\": true}\n"
      "{\"frames\": 1, \"click\": [\"Pause\", \"ReplayEditor\"]}\n"
      "{\"frames\": 1, \"set\": {\"Timeline\": 2}}\n"
      "{\"frames\": 1, \"click\": \"AddKeyframe\"}\n"
      "{\"frames\": 1, \"set\": {\"Timeline\": 5}, \"drag\": {\"FreeCamDrag\": [40, 0]}}\n"
      "{\"frames\": 1, \"click\": \"AddKeyframe\"}\n"
      "{\"frames\": 1, \"click\": \"SaveReplay\"}\n";
  std::ofstream(dir + "/film.jsonl") << film;
  SimResult first =
      RunPlankrunner("sim --scene 1 --frames 126 --data-dir " + dir + "/d1 --input " + dir + "/film.jsonl", env);
  ASSERT_EQ(first.status, 0) << first.err;
  const int frames = first.summary()["replay_frames"].get<int>();
  std::vector<std::string> files = engine::files::ListFiles(dir + "/docs/Plankrunner/Replays");
  ASSERT_EQ(files.size(), 1u);
  ReplayFileData data;
  std::string error;
  ASSERT_TRUE(ReplayFile::Load(files[0], data, error)) << error;
  EXPECT_EQ(data.frameCount(), frames);
  ASSERT_EQ(data.keyFrames.size(), 2u);

  // Another session skates a little, opens the editor and picks the file from the list.
  const std::string open =
      "{\"frames\": 60, \"push\": true}\n"
      "{\"frames\": 1, \"click\": [\"Pause\", \"ReplayEditor\"]}\n"
      "{\"frames\": 1, \"set\": {\"ReplayList\": 0}}\n"
      "{\"frames\": 1, \"click\": \"OpenReplay\"}\n";
  std::ofstream(dir + "/open.jsonl") << open;
  SimResult second =
      RunPlankrunner("sim --scene 1 --frames 64 --trace - --data-dir " + dir + "/d2 --input " + dir + "/open.jsonl",
                     env);
  ASSERT_EQ(second.status, 0) << second.err;
  const json& last = second.lines[second.lines.size() - 2];
  EXPECT_TRUE(last["editor"].get<bool>());
  EXPECT_EQ(last["replay_frames"], frames);
  EXPECT_EQ(last["keyframes"], 2);
  EXPECT_EQ(last["replay_frame"], 0);

  // Loaded before a run, the key frames are placed as well.
  SimResult before =
      RunPlankrunner("sim --scene 1 --frames 1 --trace - --data-dir " + dir + "/d3 --replay " + files[0]);
  ASSERT_EQ(before.status, 0) << before.err;
  EXPECT_EQ(before.lines[0]["keyframes"], 2);
  std::filesystem::remove_all(dir);
}

TEST(ReplayEditorFilesScenario, SkatingOnFromAFrameCarriesOnWithTheRecordedSpeedAndDirection) {
  const std::string dir = MakeTempDir("skateon");
  // Pushing from rest: the speed still grows at the frame picked, so a skater given the
  // speed at the moment of pausing (or none) is told apart.
  const std::string ride = "{\"frames\": 240, \"push\": true, \"rx\": 0.3}\n";
  std::ofstream(dir + "/ride.jsonl") << ride;
  SimResult recorded = RunPlankrunner("sim --scene 1 --frames 240 --data-dir " + dir + "/d1 --input " + dir +
                                      "/ride.jsonl --save-replay " + dir + "/ride.pkreplay");
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  ReplayFileData data;
  std::string error;
  ASSERT_TRUE(ReplayFile::Load(dir + "/ride.pkreplay", data, error)) << error;
  const int n = 4;
  ASSERT_GT(data.frameCount(), n + 4);
  const auto& p = data.positions;
  const float dt = data.timeStamps[n + 1] - data.timeStamps[n - 1];
  const engine::Vec3 v = (p[n + 1] - p[n - 1]) * (1 / dt);

  const std::string skateOn = ride +
                              "{\"frames\": 1, \"click\": [\"Pause\", \"ReplayEditor\"]}\n"
                              "{\"frames\": 1, \"set\": {\"Timeline\": " +
                              std::to_string(n) +
                              "}}\n"
                              "{\"frames\": 30}\n"
                              "{\"frames\": 1, \"click\": \"SkateOn\"}\n"
                              "{\"frames\": 6}\n";
  std::ofstream(dir + "/skateon.jsonl") << skateOn;
  SimResult run = RunPlankrunner("sim --scene 1 --frames 279 --trace - --data-dir " + dir + "/d2 --input " + dir +
                                 "/skateon.jsonl");
  ASSERT_EQ(run.status, 0) << run.err;
  const json& onFrame = run.lines[272];  // the frame of the click
  ASSERT_FALSE(onFrame["editor"].get<bool>());
  auto at = [](const json& j) {
    return engine::Vec3(j["pos"][0].get<float>(), j["pos"][1].get<float>(), j["pos"][2].get<float>());
  };
  // Where the frame was and a little further along the recorded direction.
  EXPECT_LT((at(onFrame) - p[n]).Length(), 0.15f);
  const json& later = run.lines[278];
  const engine::Vec3 moved = at(later) - at(onFrame);
  const float seconds = float(later["time"].get<double>() - onFrame["time"].get<double>());
  const engine::Vec3 flatV(v.x, 0, v.z), flatMoved(moved.x, 0, moved.z);
  EXPECT_NEAR(flatMoved.Length() / seconds, flatV.Length(), 0.25f);
  EXPECT_GT(engine::Vec3::Dot(flatMoved.Normalized(), flatV.Normalized()), std::cos(5 * 3.14159265f / 180));
  EXPECT_LT(flatV.Length(), run.lines[239]["speed"].get<float>() - 1) << "the frame picked is slower than the end";
  // The frames after it are gone; the run records on from there.
  EXPECT_LE(run.summary()["replay_frames"].get<int>(), n + 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
