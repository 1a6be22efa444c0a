#pragma once
// A recorded run as a file that leaves the game: the recording's channels, the camera key frames,
// the park it was skated in (file name and a hash of its content) and the settings that shape
// the run. The byte layout is described in docs/replays.md.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "replay/ReplayChannels.h"

class Replay;

struct ReplayKeyFrame {
  float time = 0;
  engine::Vec3 pos{};
  engine::Quat rot{};
  float fov = 0;
};

template <class T>
using ReplayFileColumn = std::vector<T>;

// The channels (ReplayChannels.h) as plain vectors, oldest frame first, all of the same
// length; the thumbs' sticks are stored in steps of 1/127.
struct ReplayFileData : ReplayChannels<ReplayFileColumn> {
  // Raised whenever the list of channels or the bytes of one change.
  static constexpr uint16_t kVersion = 1;

  std::string parkFile;                // the park file's name, e.g. "plaza.json"
  std::array<uint8_t, 32> parkHash{};  // SHA-256 of the park file's bytes
  // Settings the run was skated with.
  float deckLength = 1, deckWidth = 1, wheelSize = 1, popForce = 220, maxSpeed = 6.5f;

  std::vector<ReplayKeyFrame> keyFrames;

  int frameCount() const { return static_cast<int>(timeStamps.size()); }
  // Frame f's values; f must lie in the file's frames.
  ReplayFrame FrameAt(int f) const;
  float duration() const { return timeStamps.empty() ? 0 : timeStamps.back() - timeStamps.front(); }
  // The trick names of the frames that popped a trick, in order.
  std::vector<std::string> tricks() const;
};

class ReplayFile {
 public:
  // What the game can write, so anything beyond is refused on reading.
  // The newest 10000 frames, at most half a second apart.
  static constexpr float kMaxDuration = 5000;
  // Game-clock seconds; beyond this a single-precision clock cannot tell frames apart.
  static constexpr float kMaxTimeStamp = 1e6f;
  // Metres from the park's origin, in any direction: far beyond the largest park.
  static constexpr float kMaxDistance = 1e5f;
  // Degrees; the camera's own limits.
  static constexpr float kMinFieldOfView = 1, kMaxFieldOfView = 179;
  // A full recording with a key frame on every frame stays well below this.
  static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

  // Bytes of the file; the channels must all have the same length.
  static std::string Encode(const ReplayFileData& data);
  // False, with `problem` saying what is wrong, for bytes that are not a whole replay file of
  // this version; `out` is only written on success.
  static bool Decode(const std::string& bytes, ReplayFileData& out, std::string& problem);

  // Writes atomically: an interrupted save leaves the old file. `error` names the file.
  static bool Save(const std::string& path, const ReplayFileData& data, std::string& error);
  // `error` is "<file>: <problem>". Only a regular file of at most kMaxFileBytes is read
  // (a folder, a device or a pipe is refused before anything is read from it).
  static bool Load(const std::string& path, ReplayFileData& out, std::string& error);

  // SHA-256 of a file's bytes, or nothing when it cannot be read.
  static std::optional<std::array<uint8_t, 32>> HashFile(const std::string& path);
  // Checks that the park the replay names is the park file given: the same name, and the same
  // content or an earlier version the file lists as riding the same ("earlierVersions").
  static bool MatchesPark(const ReplayFileData& data, const std::string& parkPath, std::string& problem);

  // The recording and key frames of a replay, with the park and the current settings.
  static ReplayFileData Capture(const Replay& replay, const std::string& parkPath);
  // Empties the replay's recording (and its key frames) and fills it with the file's frames.
  static void RestoreChannels(const ReplayFileData& data, Replay& replay);
  // Places the file's camera key frames through the editor's own path (free camera, frame,
  // AddCameraKeyFrame), so each gets its marker and timeline icon. A key frame whose time is
  // not a recorded time stamp is skipped with a warning. Returns how many were placed.
  static int PlaceKeyFrames(const ReplayFileData& data, Replay& replay);
  // Both of the above: the whole file into the replay.
  static void Restore(const ReplayFileData& data, Replay& replay);
};
