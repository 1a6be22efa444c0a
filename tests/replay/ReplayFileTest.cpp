/*
 * Checks that a recording survives the trip through a replay file and that unusable files are
 * refused with a clear reason. The path is the same throughout: Record fills one replay, Capture
 * turns it and its park into plain data, Save or Encode makes the bytes, Load or Decode reads them
 * back, and Restore or RestoreChannels fills a second replay. The refusal tests start from a good
 * recording and change one thing, so the expected message can have only that cause. Load puts the
 * path before the problem, while Decode reports the problem alone.
 */
#include "replay/ReplayFile.h"

#include <gtest/gtest.h>

#include <openssl/sha.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TwoReplaysRig.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Scene.h"
#include "replay/CameraKeyFrame.h"
#include "replay/Replay.h"
#include "scenario/SimRunner.h"

using engine::Quat;
using engine::Vec3;

namespace {

// The base fixture supplies the two replays, the park file and the working folder; this class adds
// a recording with known content and a way to save it.
class ReplayFileTest : public TwoReplaysTest {
 protected:
  ReplayFileTest() : TwoReplaysTest("replayfile") {}

  // Every channel gets values derived from the frame, so a mix-up of channels or frames shows.
  void Record(int frames) {
    // The four flags repeat every 2, 3, 5 and 7 frames, so two swapped flags soon disagree. Stamps
    // are 0.02 s apart.
    for (int i = 0; i < frames; ++i) {
      const float f = float(i);
      // Frames 7, 57 and 107 pop a Kickflip, frames 31 and 81 a Fs Shove-it, and the rest carry
      // "none".
      const char* trigger = i % 50 == 7 ? "Kickflip" : i % 50 == 31 ? "Fs Shove-it" : "none";
      // Has to come before SaveValue, which stores the pending thumbs with the frame it appends.
      // Left x climbs from -1 to 1 in steps of 0.1, and the buttons run through 0 to 7.
      replay->SetNextThumbs({{float(i % 21) / 10 - 1, -0.5f}, {0.25f, float(i % 3) - 1}, uint8_t(i % 8)});
      replay->SaveValue(f * 0.02f, {f, -f, 0.5f * f}, Quat::Euler(0, float(i % 360), 0), i % 2 == 0, trigger,
                        Quat::Euler(float(i % 90), 0, 0), f * 0.25f, i % 3 == 0, i % 5 == 0,
                        Quat::Euler(0, 0, float(i % 45)), Quat::Euler(0, 0, -float(i % 45)), i % 7 == 0, {f, 0, 1},
                        {f, 0, -1});
    }
  }
  std::string SavedFile(const std::string& name) {
    std::string path = dir + "/" + name;
    std::string error;
    // A failed save marks the test as failed, but the path is still returned and the caller goes
    // on.
    EXPECT_TRUE(ReplayFile::Save(path, ReplayFile::Capture(*replay, park), error)) << error;
    return path;
  }
};

TEST_F(ReplayFileTest, EveryChannelKeyFrameAndNameComesBack) {
  // 120 frames are enough to repeat both tricks, so several frames share one entry in the list of
  // names.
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
  // Exact comparison on purpose: the value must come back bit for bit, not merely close.
  EXPECT_EQ(data.keyFrames[1].time, 1.2f);
  EXPECT_EQ(data.keyFrames[1].pos, Vec3(-4, 5, 6));
  EXPECT_EQ(data.keyFrames[1].fov, 90);
  // AddKeyFrame takes no rotation here; the expected one is the helper's own.
  EXPECT_EQ(data.keyFrames[0].rot, Quat::Euler(10, 20, 0));

  // Fills only the channels, which is why the key frames were checked on the loaded data above.
  ReplayFile::RestoreChannels(data, *opened);
  ASSERT_EQ(opened->frameCount(), 120);
  for (int i = 0; i < 120; ++i) {
    EXPECT_EQ(opened->timeStamps[i], replay->timeStamps[i]);
    EXPECT_EQ(opened->positions[i], replay->positions[i]);
    EXPECT_EQ(opened->rotations[i], replay->rotations[i]);
    EXPECT_EQ(opened->isgrounded[i], replay->isgrounded[i]);
    EXPECT_EQ(opened->switchStance[i], replay->switchStance[i]);
    EXPECT_EQ(opened->crouch[i], replay->crouch[i]);
    EXPECT_EQ(opened->triggers[i], replay->triggers[i]);
    EXPECT_EQ(opened->boardrotation[i], replay->boardrotation[i]);
    EXPECT_EQ(opened->footik[i], replay->footik[i]);
    EXPECT_EQ(opened->ftruckrotation[i], replay->ftruckrotation[i]);
    EXPECT_EQ(opened->btruckrotation[i], replay->btruckrotation[i]);
    EXPECT_EQ(opened->isgrinding[i], replay->isgrinding[i]);
    EXPECT_EQ(opened->frontfootpos[i], replay->frontfootpos[i]);
    EXPECT_EQ(opened->backfootpos[i], replay->backfootpos[i]);
    const ThumbSample a = opened->thumbs[i], b = replay->thumbs[i];
    // Thumb positions may come back rounded to steps of 1/127, so they can be off by half a step,
    // about 0.004. For example 0.25 is 31.75 steps and returns as 32 steps, or 0.252.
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
  // Sixty frames reach the pops at 7, 31 and 57. The list keeps recording order and repeats, so
  // Kickflip appears twice.
  EXPECT_EQ(data.tricks(), (std::vector<std::string>{"Kickflip", "Fs Shove-it", "Kickflip"}));
  // The duration runs from the first stamp to the last, so 60 frames make 59 gaps, or 1.18 s.
  EXPECT_FLOAT_EQ(data.duration(), 59 * 0.02f);
}

TEST_F(ReplayFileTest, AFullRecordingWithTwentyKeyFramesStaysUnderOneAndAHalfMegabytes) {
  // The longest recording the game keeps, so loading it again also shows that the reader's frame
  // limit includes that count.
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
  // Changes one byte in a copy and leaves the length as it was.
  auto withByte = [&](size_t at, char value) {
    std::string s = good;
    s[at] = value;
    return s;
  };
  // The version starts at byte 4, behind the four-byte file mark. The cuts end in the header, in
  // the channels and one byte short of the checksum's end, and all must read as cut short. The
  // damaged case flips a single bit in the middle and keeps the length, which leaves the checksum
  // to notice it.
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
    // A refused load must leave the caller's data as it was; this value shows whether it did.
    untouched.parkFile = "kept";
    std::string error;
    EXPECT_FALSE(ReplayFile::Load(path, untouched, error)) << c.name;
    // Rebuilding the message from its own tail reduces this to a check of the start: the path, a
    // colon and a space.
    EXPECT_EQ(error, path + ": " + error.substr(path.size() + 2)) << c.name;
    EXPECT_NE(error.find(c.problem), std::string::npos) << c.name << " -> " << error;
    EXPECT_EQ(untouched.parkFile, "kept") << c.name;
  }
  std::string error;
  ReplayFileData data;
  // A missing file gets its own message instead of being taken for an empty one.
  EXPECT_FALSE(ReplayFile::Load(dir + "/missing.pkreplay", data, error));
  EXPECT_NE(error.find("missing.pkreplay: cannot be read"), std::string::npos) << error;
}

// A file of the game's own layout and checksum holding one value the game never writes.
TEST_F(ReplayFileTest, ValuesTheGameNeverWritesAreRefusedWithTheFileAndTheValue) {
  Record(40);
  AddKeyFrame(0.4f, {1, 2, 3}, 68);
  const ReplayFileData good = ReplayFile::Capture(*replay, park);
  // Each change is made to a copy of the good data. In the first, frame 20 moves from 0.4 s to 0.1
  // s while frame 19 stays at 0.38 s. A last stamp of 100000 s passes as a stamp and is refused
  // for the span it creates, while 3e38 s is refused as a stamp.
  const struct {
    const char* name;
    std::function<void(ReplayFileData&)> change;
    const char* problem;
  } cases[] = {
      {"back-in-time", [](ReplayFileData& d) { d.timeStamps[20] = 0.1f; },
       "goes back in time at frame 20 (0.1 s after 0.38 s)"},
      {"far-stamp", [](ReplayFileData& d) { d.timeStamps.back() = 3e38f; }, "has a time stamp of 3e+38 s at frame 39"},
      {"long-span", [](ReplayFileData& d) { d.timeStamps.back() = 1e5f; },
       "spans 100000 s, longer than a recording can (5000 s)"},
      {"far-body",
       [](ReplayFileData& d) {
         d.positions[3] = {1e30f, 0, 0};
       },
       "has a position beyond 100000 m at frame 3"},
      {"far-foot", [](ReplayFileData& d) { d.backfootpos[5].y = -2e5f; }, "has a position beyond 100000 m at frame 5"},
      {"long-rotation",
       [](ReplayFileData& d) {
         // Length 3 instead of 1. Scaled back it would be a plain identity, but the reader refuses
         // it and does not normalize.
         d.boardrotation[7] = {0, 0, 0, 3};
       },
       "has a rotation that is not a unit quaternion at frame 7"},
      {"far-key-frame",
       [](ReplayFileData& d) {
         d.keyFrames[0].pos = {0, 1e30f, 0};
       },
       "has a key frame at 0.4 s beyond 100000 m"},
      {"narrow-view", [](ReplayFileData& d) { d.keyFrames[0].fov = 0.5f; },
       "with a field of view of 0.5 degrees, outside 1 to 179"},
      {"wide-view", [](ReplayFileData& d) { d.keyFrames[0].fov = 180; }, "field of view of 180 degrees"},
      {"far-key-time", [](ReplayFileData& d) { d.keyFrames[0].time = 2e6f; }, "has a key frame at 2e+06 s beyond"},
      {"long-deck", [](ReplayFileData& d) { d.deckLength = 5; },
       "has a deck length of 5, outside the setting's 0.8 to 1.2"},
      {"strong-pop", [](ReplayFileData& d) { d.popForce = 1000; },
       "has a pop force of 1000, outside the setting's 150 to 300"},
      {"slow-top", [](ReplayFileData& d) { d.maxSpeed = 1; }, "has a top speed of 1, outside the setting's 4 to 10"},
      // Not a number anywhere, even in a channel no range covers.
      {"nan-stamp", [](ReplayFileData& d) { d.timeStamps[20] = std::nanf(""); }, "holds a value that is not a number"},
      {"infinite-foot-weight", [](ReplayFileData& d) { d.footik[3] = INFINITY; }, "holds a value that is not a number"},
      {"nan-body", [](ReplayFileData& d) { d.positions[2].y = std::nanf(""); }, "holds a value that is not a number"},
      {"minus-infinite-view", [](ReplayFileData& d) { d.keyFrames[0].fov = -INFINITY; },
       "holds a value that is not a number"},
  };
  for (const auto& c : cases) {
    ReplayFileData bad = good;
    c.change(bad);
    const std::string path = dir + "/" + c.name + ".pkreplay";
    // Encode writes the changed value as it is and computes the checksum over it, so the refusal
    // has to come from the check of the value itself.
    std::ofstream(path, std::ios::binary) << ReplayFile::Encode(bad);
    ReplayFileData out;
    std::string error;
    EXPECT_FALSE(ReplayFile::Load(path, out, error)) << c.name;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the path.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.name << " -> " << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << c.name << " -> " << error;
  }
  // What the game does write reads back: two frames of one tick share a stamp, the settings'
  // ends are theirs, a recording may start before the clock's zero after skating on.
  ReplayFileData edge = good;
  // Equal stamps are in order; only a step backwards is refused.
  edge.timeStamps[11] = edge.timeStamps[10];
  // Moves the recording to start at -50 s with its span unchanged. The key frames move along, from
  // 0.4 s to -49.6 s, to stay within it.
  for (float& t : edge.timeStamps) t -= 50;
  for (ReplayKeyFrame& k : edge.keyFrames) k.time -= 50;
  edge.deckLength = 0.8f;
  edge.wheelSize = 1.5f;
  // The upper limit itself is allowed, where 180 was refused above.
  edge.keyFrames[0].fov = 179;
  ReplayFileData out;
  std::string problem;
  EXPECT_TRUE(ReplayFile::Decode(ReplayFile::Encode(edge), out, problem)) << problem;
}

// A header promises no more than its bytes hold, so a short refused file costs little.
TEST_F(ReplayFileTest, AHeaderThatPromisesMoreThanItsFramesIsRefusedBeforeTheNamesAreRead) {
  Record(3);
  std::string bytes = ReplayFile::Encode(ReplayFile::Capture(*replay, park));
  // Writes the low byte first, the order in which the file keeps its numbers.
  const auto with16 = [&bytes](size_t at, uint16_t v) {
    std::string s = bytes;
    s[at] = char(v & 0xff);
    s[at + 1] = char(v >> 8);
    return s;
  };
  ReplayFileData out;
  std::string problem;
  // Offset 14 holds the number of trigger names. Three frames can use at most three names, so
  // 65535 cannot be true. The checksum is not made again here, so getting this message and not the
  // one for damage shows that the count is checked earlier.
  EXPECT_FALSE(ReplayFile::Decode(with16(14, 65535), out, problem));
  EXPECT_EQ(problem, "lists 65535 trigger names for 3 frames");

  // The frame count at offset 8: one frame over what a recording keeps is refused for that,
  // the most it keeps gets as far as the missing bytes.
  const auto withFrames = [&bytes](uint32_t n) {
    std::string s = bytes;
    // Spreads the count over four bytes, lowest first.
    for (int i = 0; i < 4; ++i) s[8 + i] = char((n >> (8 * i)) & 0xff);
    return s;
  };
  EXPECT_FALSE(ReplayFile::Decode(withFrames(Replay::kMaxFrames + 1), out, problem));
  EXPECT_EQ(problem, "holds " + std::to_string(Replay::kMaxFrames + 1) + " frames, more than a recording keeps (" +
                         std::to_string(Replay::kMaxFrames) + ")");
  EXPECT_FALSE(ReplayFile::Decode(withFrames(Replay::kMaxFrames), out, problem));
  EXPECT_EQ(problem, "is cut short");
}

// Each frame's trick is an index into the file's list of names, counted from 0.
TEST_F(ReplayFileTest, ATrickIndexPastTheListOfNamesIsRefused) {
  Record(10);  // frame 7 pops a Kickflip: the names are "none" and "Kickflip"
  const ReplayFileData data = ReplayFile::Capture(*replay, park);
  const std::string good = ReplayFile::Encode(data);
  // Where the trick channel starts (docs/replays.md): the header, the park's name, the names,
  // then the time stamps, positions, rotations and flags.
  const size_t n = 10;
  // The fixed part is 68 bytes: the mark, the version and the counts take 16, five four-byte
  // values take 20, and the park's hash takes 32.
  const size_t header = 4 + 2 + 2 + 4 + 2 + 2 + 5 * 4 + 32;
  // Every text has a two-byte length in front. With "plaza.json" the names start at 80, and "none"
  // and "Kickflip" take 6 and 10 bytes, which leads to 96.
  size_t at = header + 2 + data.parkFile.size();
  for (const char* name : {"none", "Kickflip"}) at += 2 + std::strlen(name);
  // Each frame has 4 bytes of stamp, 12 of position, 16 of rotation and 1 of flags. Ten frames
  // take 330, so the tricks start at 426 and frame 7's index is at 440.
  at += n * (4 + 12 + 16 + 1);
  // Guards the arithmetic above: if the layout changes, the test stops here instead of altering
  // some other byte. The explicit length of 2 is needed because the second byte is zero and would
  // otherwise end the text.
  ASSERT_EQ(good.substr(at + 2 * 7, 2), std::string("\x01\x00", 2)) << "frame 7 names the second trick";
  const auto withTrick = [&](uint16_t index) {
    std::string s = good;
    s[at + 2 * 7] = char(index & 0xff);
    s[at + 2 * 7 + 1] = char(index >> 8);
    // The file stays whole: its checksum is made again.
    const size_t body = s.size() - SHA256_DIGEST_LENGTH;
    // Covers everything in front of the checksum and overwrites the old sum in place. Without this
    // the file would be refused as damaged before the index mattered.
    SHA256(reinterpret_cast<const unsigned char*>(s.data()), body, reinterpret_cast<unsigned char*>(&s[body]));
    return s;
  };
  ReplayFileData out;
  std::string problem;
  // Two names allow the indices 0 and 1, so 2 is the first one past the end.
  EXPECT_FALSE(ReplayFile::Decode(withTrick(2), out, problem));
  EXPECT_EQ(problem, "names a trick that is not in its list");
  // The counter-check: the same edit with a valid index loads and turns frame 7 into "none", which
  // shows that the right bytes were changed and the new checksum is accepted.
  ASSERT_TRUE(ReplayFile::Decode(withTrick(0), out, problem)) << problem;
  EXPECT_EQ(out.triggers[7], "none");
}

TEST_F(ReplayFileTest, ThingsThatAreNotFilesAreRefusedBeforeTheyAreRead) {
  const std::string folder = dir + "/folder.pkreplay";
  std::filesystem::create_directory(folder);
  const std::string fifo = dir + "/pipe.pkreplay";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = dir + "/huge.pkreplay";
  // Begins with the mark of a replay file, so its size is the reason left to refuse it.
  std::ofstream(huge, std::ios::binary) << "PKRP";
  std::filesystem::resize_file(huge, 300u * 1024 * 1024);  // sparse: takes no room on the disk
  const std::pair<std::string, const char*> cases[] = {
      {folder, "is a folder, not a replay file"},
      {fifo, "is not a file (a device or a pipe)"},  // a pipe with no writer: refused, not waited on
      {"/dev/zero", "is not a file (a device or a pipe)"},
      {huge, "is 300 MB, larger than a replay file can be (4 MB)"},
  };
  for (const auto& [path, problem] : cases) {
    ReplayFileData out;
    std::string error;
    // The pipe and /dev/zero have no end to read to, so this call returns only if the kind of file
    // is checked first.
    EXPECT_FALSE(ReplayFile::Load(path, out, error)) << path;
    EXPECT_EQ(error, path + ": " + error.substr(path.size() + 2)) << path;
    EXPECT_NE(error.find(problem), std::string::npos) << path << " -> " << error;
  }
}

TEST_F(ReplayFileTest, AnOpenedRecordingKeepsItsStampsAndWhatIsRecordedNextFollowsThem) {
  for (int i = 0; i < 50; ++i) {
    replay->SetNextThumbs({});
    replay->SaveValue(100 + float(i) * 0.1f, {}, Quat::Identity(), true, "none", Quat::Identity(), 1, false, false,
                      Quat::Identity(), Quat::Identity(), false, {}, {});
  }
  const ReplayFileData earlierRun = ReplayFile::Capture(*replay, park);
  // This run's clock is far behind the file's.
  engine.time().time = 0.57;
  ReplayFile::Restore(earlierRun, *opened);
  EXPECT_FLOAT_EQ(opened->timeStamps.front(), 100);
  EXPECT_FLOAT_EQ(opened->timeStamps.back(), 104.9f);
  // Right after opening, the recording clock stands at the last stamp, not at the game's 0.57 s.
  EXPECT_FLOAT_EQ(opened->RecordingClock(), 104.9f);
  engine.time().time = 0.82;
  // The game clock has moved 0.25 s since opening, so the recording clock has too: 104.9 + 0.25 =
  // 105.15.
  EXPECT_NEAR(opened->RecordingClock(), 105.15f, 1e-4f);
}

TEST_F(ReplayFileTest, AReplayBelongsToItsParkAsItWas) {
  Record(10);
  ReplayFileData data = ReplayFile::Capture(*replay, park);
  std::string problem;
  // No street.json is written here, yet the answer concerns the name and not a missing file, so
  // the name is compared first.
  EXPECT_FALSE(ReplayFile::MatchesPark(data, dir + "/street.json", problem));
  EXPECT_NE(problem.find("not in \"street.json\""), std::string::npos) << problem;

  // The temporary stream closes at the end of the statement, so the new content is on disk before
  // the park is compared.
  std::ofstream(park) << "{\"name\": \"Plaza\", \"changed\": true}";
  EXPECT_FALSE(ReplayFile::MatchesPark(data, park, problem));
  EXPECT_NE(problem.find("has changed since"), std::string::npos) << problem;

  std::filesystem::remove(park);
  EXPECT_FALSE(ReplayFile::MatchesPark(data, park, problem));
  EXPECT_NE(problem.find("which is missing"), std::string::npos) << problem;
}

std::string Hex(const std::array<uint8_t, 32>& sum) {
  static const char* kDigits = "0123456789abcdef";
  std::string hex;
  // High half of the byte first, and always two digits, so 32 bytes give 64 characters.
  for (uint8_t b : sum) hex += {kDigits[b >> 4], kDigits[b & 15]};
  return hex;
}

TEST_F(ReplayFileTest, AParkKeepsTheReplaysOfTheEarlierVersionsItListsAsRidingTheSame) {
  const std::string elements = R"("elements": [{"kind": "spawn", "position": [0, 0, 0]}])";
  // Written before Capture, so the recorded hash belongs to this version of the park.
  std::ofstream(park) << "{\"name\": \"Plaza\", " << elements << "}";
  Record(10);
  const ReplayFileData data = ReplayFile::Capture(*replay, park);
  const std::string skatedIn = Hex(data.parkHash), another(64, 'e');
  // The same sum in capitals; the digits stay as they are. A listed sum must match whatever its
  // case.
  std::string upper = skatedIn;
  for (char& c : upper) c = char(std::toupper(c));
  struct Case {
    const char* what;
    std::string list;  // the new version's "earlierVersions"
    bool plays;
  };
  // In the last case the right sum is listed, but one malformed entry beside it makes the park
  // refuse the whole list, so the replay does not play.
  const Case cases[] = {
      {"lists the version it was skated in", "[\"" + another + "\", \"" + skatedIn + "\"]", true},
      {"in capitals", "[\"" + upper + "\"]", true},
      {"lists another version only", "[\"" + another + "\"]", false},
      {"lists none", "[]", false},
      {"a list the park refuses", "[\"" + skatedIn + "\", \"not a sum\"]", false},
  };
  // Each round rewrites the park while the recording keeps its old hash, so the file itself never
  // matches and the list alone decides.
  for (const Case& c : cases) {
    // The new version looks different and lists what it lists.
    std::ofstream(park) << "{\"name\": \"Plaza\", \"sky\": {\"skyline\": \"city\"}, \"earlierVersions\": " << c.list
                        << ", " << elements << "}";
    std::string problem;
    EXPECT_EQ(ReplayFile::MatchesPark(data, park, problem), c.plays) << c.what;
    if (!c.plays) {
      EXPECT_NE(problem.find("has changed since"), std::string::npos) << c.what << ": " << problem;
    }
  }
}

TEST_F(ReplayFileTest, ASaveThatCannotBeWrittenSaysSo) {
  Record(10);
  std::string error;
  // Save does not create the folders on the way; it returns false and names the file in the error.
  EXPECT_FALSE(ReplayFile::Save(dir + "/no/such/folder/run.pkreplay", ReplayFile::Capture(*replay, park), error));
  EXPECT_NE(error.find("run.pkreplay: cannot be written"), std::string::npos) << error;
}

}  // namespace
