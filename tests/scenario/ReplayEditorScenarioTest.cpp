// A run filmed in the replay editor through the widgets a player presses: ride and kickflip,
// pause, open the editor, place two camera key frames, play at half speed. The puppet must
// retrace the live run and the camera must travel the key-frame path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SimRunner.h"
#include "engine/Files.h"
#include "profile/Settings.h"

namespace {

using nlohmann::json;

// A point in metres read from the trace, kept in doubles so that the small tolerances below are
// not lost to rounding.
struct P3 {
  double x, y, z;
};
// Expects a JSON array of at least three numbers in the order x, y, z, as the trace writes "pos",
// "puppet" and the camera's "pos".
P3 At(const json& v) { return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()}; }
double Distance(P3 a, P3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
// Straight-line blend: t 0 gives a, t 1 gives b. Nothing is clamped here, so callers keep t
// between 0 and 1.
P3 Mix(P3 a, P3 b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}; }
// Projects p onto the line through a and b and holds the result within the segment. With a
// (0,0,0), b (4,0,0) and p (1,3,0) the dot product is 4 and len2 is 16, so t is 0.25, the nearest
// point is (1,0,0) and the distance is 3. The share t also goes to along, which may be null.
double DistanceToSegment(P3 p, P3 a, P3 b, double* along) {
  const P3 ab{b.x - a.x, b.y - a.y, b.z - a.z};
  const double len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
  // When a and b coincide there is no direction to project on; t stays 0 and the result is the
  // distance to a, with no division by zero.
  const double t =
      len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y + (p.z - a.z) * ab.z) / len2, 0.0, 1.0) : 0;
  if (along) *along = t;
  return Distance(p, Mix(a, b, t));
}

const char* const kFilmARun =
    "{\"frames\": 90, \"push\": true}\n"
    "{\"frames\": 10, \"ry\": -1}\n"
    "{\"frames\": 3, \"lx\": -0.6}\n"  // kickflip
    "{\"frames\": 100}\n"
    "{\"frames\": 1, \"click\": \"Pause\"}\n"
    "{\"frames\": 5}\n"
    "{\"frames\": 1, \"click\": \"ReplayEditor\"}\n"
    "{\"frames\": 2}\n"
    "{\"frames\": 1, \"set\": {\"Timeline\": 2}}\n"
    "{\"frames\": 1, \"click\": \"AddKeyframe\"}\n"
    "{\"frames\": 30, \"stick\": {\"FreeCamStick\": [0.5, 0]}, \"hold\": \"FreeCamUp\"}\n"
    "{\"frames\": 1, \"set\": {\"Timeline\": 12}}\n"
    "{\"frames\": 1, \"click\": \"AddKeyframe\"}\n"
    "{\"frames\": 1, \"set\": {\"Timeline\": 0, \"SpeedSlider\": 0.5}}\n"
    "{\"frames\": 1, \"click\": \"Play\"}\n"
    "{\"frames\": 420}\n";

// Matches three clocks: the game time of the live run, the time within the recording, and playback
// at half speed. The live positions serve as the reference for the puppet, and the camera's
// positions when the key frames were placed serve as the reference for its path.
TEST(ReplayEditorScenario, ThePuppetRetracesTheRunAndTheCameraTravelsTheKeyFramePath) {
  SimResult r = RunSim("--scene 1 --frames 640 --trace -", kFilmARun);
  ASSERT_EQ(r.status, 0) << r.err;
  // 640 trace lines and the summary, which comes last.
  ASSERT_EQ(r.lines.size(), 641u);
  EXPECT_EQ(r.summary()["tricks"], json::array({"Kickflip"}));
  // Without the summary, an index into frames is the number of the simulated frame.
  const std::vector<json> frames(r.lines.begin(), r.lines.end() - 1);

  // Paused: the clock stands still until the editor opens, and then runs again.
  const size_t paused = 203, opened = 209;  // the lines of the two clicks
  // Compares the last frame before the Pause click (202) with the last one before the editor opens
  // (208).
  EXPECT_EQ(frames[paused - 1]["time"], frames[opened - 1]["time"]);
  ASSERT_TRUE(frames[opened]["editor"].get<bool>());
  EXPECT_FALSE(frames[opened - 1]["editor"].get<bool>());
  EXPECT_GT(frames[opened]["time"].get<double>(), frames[opened - 1]["time"].get<double>());
  EXPECT_EQ(frames.back()["keyframes"], 2);

  // The live run, by game clock.
  std::vector<std::pair<double, P3>> live;
  // Stops before the pause click, so the times rise and liveAt can search them by halving.
  for (size_t i = 0; i < paused; ++i) live.push_back({frames[i]["time"].get<double>(), At(frames[i]["pos"])});
  // The skater's position at game time t, blended between the two live frames around it. Times
  // before the first or after the last frame give that end's position, so prev exists whenever the
  // blend is reached.
  auto liveAt = [&](double t) {
    auto it = std::lower_bound(live.begin(), live.end(), t, [](const auto& e, double v) { return e.first < v; });
    if (it == live.begin()) return it->second;
    if (it == live.end()) return live.back().second;
    auto prev = it - 1;
    return Mix(prev->second, it->second, (t - prev->first) / (it->first - prev->first));
  };
  // The editor opens on the oldest frame: it names the time the recording starts at.
  const P3 first = At(frames[opened]["puppet"]);
  // The trace has no start time for the recording, so it is found by position: the live frame
  // closest to where the puppet first stands. The strict comparison keeps the earliest frame on a
  // tie.
  double recordingStart = live.front().first, best = 1e9;
  for (const auto& [t, p] : live)
    if (Distance(p, first) < best) best = Distance(p, first), recordingStart = t;
  // The oldest recorded frame must be practically one of the live frames; a looser match would
  // shift every time compared below.
  ASSERT_LT(best, 1e-4);

  // play is the first frame with playback running, and end is the first one after it where it has
  // stopped, so the checks below run over play up to but not including end.
  size_t play = 0;
  while (play < frames.size() && !frames[play]["playing"].get<bool>()) ++play;
  ASSERT_LT(play, frames.size());
  const double playedAt = frames[play - 1]["time"].get<double>();  // the click ran before this frame
  size_t end = play;
  while (end < frames.size() && frames[end]["playing"].get<bool>()) ++end;
  ASSERT_LT(end, frames.size()) << "playback reaches the end of the recording";
  // Also the frame the second camera key was placed on, so the camera's path ends together with
  // the playback.
  EXPECT_EQ(frames[end]["replay_frame"], 12);
  // Half speed: each second of play shows half a second of the run. Whenever a frame is reached
  // the puppet stands where the skater stood at that moment of the run (up to a tick late);
  // between samples it glides straight, which cuts the arc of the jump and its landing.
  int reached = 0;
  for (size_t i = play; i < end; ++i) {
    // Two seconds of game time after the click, for example, should show the run one second after
    // recordingStart.
    const double shown = recordingStart + (frames[i]["time"].get<double>() - playedAt) * 0.5;
    const double off = Distance(At(frames[i]["puppet"]), liveAt(shown));
    // The shown frame number has just changed, so the puppet is at a recorded sample and the
    // tighter limit applies.
    if (frames[i]["replay_frame"] != frames[i - 1]["replay_frame"]) {
      ++reached;
      EXPECT_LT(off, 0.08) << "frame " << i << " reaches recorded frame " << frames[i]["replay_frame"];
    }
    EXPECT_LT(off, 0.3) << "frame " << i << " shows time " << shown;
  }
  // Going from frame 0 to 12 takes twelve changes; a skipped frame would leave fewer.
  EXPECT_EQ(reached, 12);
  // The stretch played, converted back to run time, must reach to within half a second of the
  // pause, so the recording does not lose the end of the ride.
  EXPECT_GT((frames[end]["time"].get<double>() - playedAt) * 0.5,
            frames[paused]["time"].get<double>() - 0.5 - recordingStart);

  // The key frames hold where the camera stood when each was placed.
  size_t firstKey = opened, secondKey = opened;
  while (frames[firstKey]["keyframes"] != 1) ++firstKey;
  while (frames[secondKey]["keyframes"] != 2) ++secondKey;
  // Taken from the trace where the key-frame count first becomes 1 and then 2.
  const P3 a = At(frames[firstKey]["camera"]["pos"]), b = At(frames[secondKey]["camera"]["pos"]);
  // The 30 frames of stick and FreeCamUp between the two key frames move the camera. If a and b
  // were the same point, along would stay 0 and the path checks would show nothing.
  ASSERT_GT(Distance(a, b), 1.0);
  double progress = 0;
  for (size_t i = play; i < end; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const P3 camera = At(frames[i]["camera"]["pos"]);
    double along = 0;
    EXPECT_LT(DistanceToSegment(camera, a, b, &along), 1e-3);
    // The camera may rest but must not move backwards; the small allowance is for rounding.
    EXPECT_GE(along, progress - 1e-6);
    progress = along;
    EXPECT_NEAR(frames[i]["camera"]["fov"].get<double>(), 68, 1e-4);
    const int shown = frames[i]["replay_frame"].get<int>();
    // Before the first key frame the camera waits at a, and from the second one on it stands at b.
    if (shown < 2) {
      EXPECT_LT(Distance(camera, a), 1e-3);
    }
    if (shown >= 12) {
      EXPECT_LT(Distance(camera, b), 1e-3);
    }
    // Frames 2 and 11 are left out, so the camera has to be strictly between the keys only well
    // inside the stretch.
    if (shown > 2 && shown < 11) {
      EXPECT_GT(along, 0);
      EXPECT_LT(along, 1);
    }
  }
  // The camera stays at the last key frame when playback stops.
  EXPECT_LT(Distance(At(frames[end]["camera"]["pos"]), b), 1e-3);
}

TEST(ReplayEditorScenario, ThePauseOverlayRespawnsTheSkaterAndEmptiesTheRecording) {
  SimResult r = RunSim("--scene 1 --frames 140 --trace -",
                       "{\"frames\": 100, \"push\": true}\n{\"frames\": 1, \"click\": \"Pause\"}\n"
                       "{\"frames\": 2}\n{\"frames\": 1, \"click\": \"Respawn\"}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const json& before = r.lines[100];
  const json& after = r.lines[103];
  EXPECT_GT(before["replay_frames"].get<int>(), 3);
  // One frame is allowed, as the recording may already have begun again.
  EXPECT_LE(after["replay_frames"].get<int>(), 1);
  EXPECT_LT(Distance(At(after["pos"]), At(r.lines[0]["pos"])), 0.1);
  EXPECT_GT(r.lines[104]["time"].get<double>(), after["time"].get<double>());  // time runs again
}

// The idle frames between the presses release the key, so that the next press counts as a new one.
TEST(ReplayEditorScenario, FrameKeysStepTheTimelineAndTheSkateOnKeySkatesOn) {
  SimResult r = RunSim("--scene 1 --frames 386 --trace -",
                       "{\"frames\": 300, \"push\": true}\n"
                       "{\"frames\": 1, \"click\": [\"Pause\", \"ReplayEditor\"]}\n"
                       "{\"frames\": 1, \"set\": {\"Timeline\": 5}}\n"
                       "{\"frames\": 3, \"buttons\": [\"FrameForward\"]}\n"  // one press, one frame
                       "{\"frames\": 1}\n"
                       "{\"frames\": 1, \"buttons\": [\"FrameBack\"]}\n"
                       "{\"frames\": 1}\n"
                       "{\"frames\": 60, \"buttons\": [\"FrameBack\", \"FrameForward\"]}\n"  // both: no step
                       "{\"frames\": 1}\n"
                       "{\"frames\": 6, \"buttons\": [\"FrameForward\"]}\n"  // a tenth of a second
                       "{\"frames\": 1, \"buttons\": [\"SkateOn\"]}\n"
                       "{\"frames\": 10}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto frameAt = [&](size_t line) { return r.lines[300 + line]["replay_frame"].get<int>(); };
  ASSERT_TRUE(r.lines[301]["editor"].get<bool>());
  EXPECT_EQ(frameAt(1), 5);
  EXPECT_EQ(frameAt(4), 6);
  EXPECT_EQ(frameAt(6), 5);
  // A full second of both keys, long enough for a repeat, leaves the frame where it was.
  EXPECT_EQ(frameAt(68), 5);
  EXPECT_EQ(frameAt(74), 6) << "six frames held is a press, not yet a repeat";
  EXPECT_TRUE(r.lines[374]["editor"].get<bool>());
  EXPECT_FALSE(r.lines[375]["editor"].get<bool>()) << "the skate-on key leaves the editor";
  // The same 300-frame ride holds more than 16 recorded frames, as the next test asserts, so 8 or
  // fewer means those after frame 6 were dropped.
  EXPECT_LE(r.summary()["replay_frames"].get<int>(), 8) << "the run goes on from the frame shown";
}

// The key is held for 60 frames, one second: a step at the press, then 0.65 s at 20 a second makes
// 13 more, about 14 in all. The limits of 12 and 16 leave room for a couple of steps either way.
TEST(ReplayEditorScenario, AHeldFrameKeyRepeats) {
  SimResult r = RunSim("--scene 1 --frames 362 --trace -",
                       "{\"frames\": 300, \"push\": true}\n"
                       "{\"frames\": 1, \"click\": [\"Pause\", \"ReplayEditor\"]}\n"
                       "{\"frames\": 1, \"set\": {\"Timeline\": 0}}\n"
                       "{\"frames\": 60, \"buttons\": [\"FrameForward\"]}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // One step at the press, then 20 a second after the first 0.35 s.
  ASSERT_GT(r.lines[300]["replay_frames"].get<int>(), 16);
  const int reached = r.lines[361]["replay_frame"].get<int>();
  EXPECT_GE(reached, 12);
  EXPECT_LE(reached, 16);
}

// The first run ends still paused, after exactly 121 frames. The second resumes and pops once
// more; a single Ollie shows that the two pops made during the pause were not saved up.
TEST(ReplayEditorScenario, GesturesWhilePausedScoreNothingAndTheSkaterRidesOnAfter) {
  const std::string popTwice =
      "{\"frames\": 60, \"push\": true}\n"
      "{\"frames\": 1, \"click\": \"Pause\"}\n"
      "{\"frames\": 10, \"ry\": -1}\n{\"frames\": 20}\n"
      "{\"frames\": 10, \"ry\": -1}\n{\"frames\": 20}\n";
  SimResult paused = RunSim("--scene 1 --frames 121", popTwice);
  ASSERT_EQ(paused.status, 0) << paused.err;
  EXPECT_TRUE(paused.summary()["tricks"].empty()) << paused.summary()["tricks"].dump();
  EXPECT_EQ(paused.summary()["points"].get<int>(), 0);

  SimResult resumed = RunSim("--scene 1 --frames 222", popTwice +
                                                           "{\"frames\": 1, \"click\": \"Resume\"}\n"
                                                           "{\"frames\": 10, \"ry\": -1}\n{\"frames\": 90}\n");
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.summary()["tricks"], json::array({"Ollie"}));
}

TEST(ReplayEditorScenario, AParkStartedDirectlyTakesItsTopSpeedFromTheSettingsFile) {
  const std::string dir = MakeTempDir("settings");
  // Settings are static, so they are reset first to write a file that differs from the defaults in
  // the top speed alone, and reset again afterwards so that the 3 is left in the file and does not
  // carry over into other tests.
  Settings::ResetToDefaults();
  Settings::MaxSpeed = 3;
  ASSERT_TRUE(Settings::WriteSettings(dir));
  Settings::ResetToDefaults();
  SimResult r = RunSim("--scene 1 --frames 240 --trace - --data-dir " + dir, "{\"frames\": 240, \"push\": true}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  double fastest = 0;
  // Leaves out the last line, the summary.
  for (size_t i = 0; i + 1 < r.lines.size(); ++i) fastest = std::max(fastest, r.lines[i]["speed"].get<double>());
  // The lower limit shows that the skater got close to the top speed, without which the upper one
  // would prove little.
  EXPECT_GT(fastest, 2.5);
  EXPECT_LT(fastest, 3.1);
  std::filesystem::remove_all(dir);
}

// A misspelt widget in a script must stop the run with status 2 and be named in the error output,
// or a scripted test could pass without pressing anything.
TEST(ReplayEditorScenario, AWidgetNameThatIsNotInTheParkIsAnError) {
  SimResult r = RunSim("--scene 1 --frames 10", "{\"frames\": 1, \"click\": \"Rewind\"}\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Rewind"), std::string::npos) << r.err;
}

TEST(ReplayEditorScenario, SpaceOrPadAPlaysAndPausesWithTheControlsBackAndMOrXAddsAKeyFrame) {
  // Keys held for six frames, as a player's press lasts.
  SimResult r = RunSim("--scene 1 --frames 350 --trace -",
                       "{\"frames\": 300, \"push\": true}\n"
                       "{\"frames\": 1, \"click\": [\"Pause\", \"ReplayEditor\"]}\n"
                       "{\"frames\": 6, \"buttons\": [\"Push\"]}\n"  // plays: lines 301-306
                       "{\"frames\": 20}\n"
                       "{\"frames\": 6, \"buttons\": [\"Push\"]}\n"  // pauses: lines 327-332
                       "{\"frames\": 2}\n"
                       "{\"frames\": 6, \"buttons\": [\"Marker\"]}\n"  // a key frame: lines 335-340
                       "{\"frames\": 2}\n"
                       "{\"frames\": 1, \"click\": \"ExitEditor\"}\n"  // line 343, an editing control
                       "{\"frames\": 6}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.lines[300]["editor"].get<bool>());
  EXPECT_FALSE(r.lines[300]["playing"].get<bool>());
  for (size_t i = 301; i <= 326; ++i) EXPECT_TRUE(r.lines[i]["playing"].get<bool>()) << i;
  EXPECT_GT(r.lines[326]["replay_frame"].get<int>(), r.lines[301]["replay_frame"].get<int>());
  for (size_t i = 327; i <= 342; ++i) EXPECT_FALSE(r.lines[i]["playing"].get<bool>()) << i;
  EXPECT_EQ(r.lines[334]["keyframes"], 0);
  for (size_t i = 335; i <= 342; ++i) EXPECT_EQ(r.lines[i]["keyframes"], 1) << i;
  // Still in the editor one line before the click, so it is ExitEditor that leaves it.
  EXPECT_TRUE(r.lines[342]["editor"].get<bool>());
  EXPECT_FALSE(r.lines[343]["editor"].get<bool>()) << "pausing with a key brings Exit back";
}

}  // namespace

namespace {

// Some widgets, such as HideUI, ShowUI and Preview, have no check of their own; an unknown name
// ends a run with status 2, so the status of 0 covers them.
TEST(ReplayEditorScenario, EveryWidgetOfTheOverlayAndTheEditorAnswersToItsName) {
  SimResult r = RunSim("--scene 1 --frames 40 --trace -",
                       "{\"frames\": 20, \"push\": true}\n"
                       "{\"frames\": 1, \"click\": \"Pause\"}\n"
                       "{\"frames\": 1, \"click\": \"Resume\"}\n"
                       "{\"frames\": 1, \"click\": [\"Pause\", \"ReplayEditor\"]}\n"
                       "{\"frames\": 1, \"set\": {\"FovSlider\": 90, \"Preview\": true}}\n"
                       "{\"frames\": 1, \"click\": \"Fisheye\"}\n"
                       "{\"frames\": 2, \"drag\": {\"FreeCamDrag\": [5, 0]}, \"hold\": \"FreeCamDown\"}\n"
                       "{\"frames\": 1, \"click\": \"HideUI\"}\n"
                       "{\"frames\": 1}\n"
                       "{\"frames\": 1, \"click\": \"ShowUI\"}\n"
                       "{\"frames\": 1, \"click\": \"ExitEditor\"}\n"
                       "{\"frames\": 2}\n"
                       "{\"frames\": 1, \"click\": [\"Pause\", \"MainMenu\"]}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.lines[20]["time"], r.lines[19]["time"]);  // paused
  EXPECT_GT(r.lines[21]["time"].get<double>(), r.lines[20]["time"].get<double>());
  EXPECT_TRUE(r.lines[22]["editor"].get<bool>());
  EXPECT_EQ(r.lines[23]["camera"]["fov"], 90);
  EXPECT_EQ(r.lines[24]["camera"]["fov"], 120);  // fisheye
  EXPECT_LT(r.lines[26]["camera"]["pos"][1].get<double>(), r.lines[24]["camera"]["pos"][1].get<double>());
  EXPECT_FALSE(r.lines[31]["editor"].get<bool>());
  EXPECT_EQ(r.lines[32]["scene"], 1);
  EXPECT_EQ(r.lines[33]["scene"], 0);  // the main menu, loaded at the end of the click's frame
}

}  // namespace
