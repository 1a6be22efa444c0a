/*
 * Turns a recording into one checksummed string of bytes and back. Saving runs Capture, Encode and
 * Save; loading runs Load, which reads the bytes and passes them to Decode, and then Restore puts
 * the result into a Replay. Encode and Decode must agree byte for byte: both write or read the
 * header by hand and walk the channels with VisitReplayChannels, so a change on one side needs the
 * same change on the other. MatchesPark is a separate question the caller asks, since Load and
 * Restore do not look at the park. Refusals are worded to follow the file's path in a sentence.
 */
#include "replay/ReplayFile.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <type_traits>

#include "content/ParkFile.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/graphics/Camera.h"
#include "engine/ui/Widget.h"
#include "profile/SettingRanges.h"
#include "profile/Settings.h"
#include "replay/CameraKeyFrame.h"
#include "replay/Replay.h"

using engine::Quat;
using engine::Vec3;

namespace {

constexpr char kMagic[4] = {'P', 'K', 'R', 'P'};
// In order: magic, version, two zero bytes, frame count, key frame count, name count, five
// settings, park hash and the length of the park's file name, 70 bytes in all. It only sizes the
// reservation in Encode.
constexpr size_t kFixedHeader = 4 + 2 + 2 + 4 + 2 + 2 + 5 * 4 + 32 + 2;
// Time, position, rotation and field of view, 36 bytes. Decode works out the expected file length
// from this, so it must match what Encode writes for a key frame.
constexpr size_t kBytesPerKeyFrame = 4 + 12 + 16 + 4;
constexpr size_t kChecksumSize = 32;

std::array<uint8_t, 32> Sha256(const void* data, size_t size) {
  std::array<uint8_t, 32> out{};
  unsigned int length = 0;
  EVP_Digest(data, size, out.data(), &length, EVP_sha256(), nullptr);
  return out;
}

// Little-endian writing, whatever the machine.
class Writer {
 public:
  void U8(uint8_t v) { bytes.push_back(char(v)); }
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
  }
  // The float's bits are copied unchanged, so a time stamp reads back exactly equal;
  // PlaceKeyFrames relies on that when it compares stamps.
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  void V3(Vec3 v) {
    F32(v.x);
    F32(v.y);
    F32(v.z);
  }
  void Q(Quat q) {
    F32(q.x);
    F32(q.y);
    F32(q.z);
    F32(q.w);
  }
  // The length goes first in two bytes, which is how Reader::Text knows where the text ends.
  void Text(const std::string& s) {
    U16(uint16_t(s.size()));
    bytes.append(s);
  }
  std::string bytes;
};

// Reading that never runs past the end; the first problem sticks.
class Reader {
 public:
  // Keeps a reference to the bytes, so the string must outlive the reader.
  Reader(const std::string& bytes, size_t end) : bytes_(bytes), end_(end) {}
  bool ok() const { return ok_; }
  const std::string& problem() const { return problem_; }
  // Later failures do not replace the first reason. Once failed, integer reads return 0 and no
  // longer move on, so a caller can read a whole group of values and check ok() once at the end.
  void Fail(const std::string& why) {
    if (ok_) problem_ = why;
    ok_ = false;
  }
  uint8_t U8() {
    if (!ok_ || pos_ + 1 > end_) return Fail("is cut short"), 0;
    return uint8_t(bytes_[pos_++]);
  }
  uint16_t U16() {
    // The low byte is read in a statement of its own because C++ does not fix which side of | runs
    // first. The bytes 34 12 (hex) give 0x1234.
    uint16_t lo = U8();
    return uint16_t(lo | (U8() << 8));
  }
  uint32_t U32() {
    uint32_t lo = U16();
    return lo | (uint32_t(U16()) << 16);
  }
  float F32() {
    uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, 4);
    // Infinities and NaN stop here, so the range checks made after decoding compare finite numbers
    // only.
    if (ok_ && !std::isfinite(f)) Fail("holds a value that is not a number");
    return f;
  }
  Vec3 V3() {
    // Each declarator is finished before the next begins, and a braced list runs left to right, so
    // x, y and z come in file order.
    float x = F32(), y = F32();
    return {x, y, F32()};
  }
  Quat Q() {
    float x = F32(), y = F32(), z = F32();
    return {x, y, z, F32()};
  }
  std::string Text() {
    size_t n = U16();
    if (!ok_ || pos_ + n > end_) return Fail("is cut short"), std::string();
    std::string s = bytes_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  // Does not check the end itself; a skip past it makes the next read fail.
  void Skip(size_t n) { pos_ += n; }
  size_t position() const { return pos_; }

 private:
  const std::string& bytes_;
  size_t end_;
  size_t pos_ = 0;
  bool ok_ = true;
  std::string problem_;
};

// How each kind of channel is stored: one run of values per channel, oldest frame first.
// Flags share one byte a frame, bit k for the k-th flag channel of the list, in the run of
// the first flag channel; a trigger is a 16-bit index into the file's names; the thumbs are
// four signed bytes (value x 127) and the buttons.
template <class T>
constexpr size_t kStoredBytes = sizeof(T);
template <>
constexpr size_t kStoredBytes<bool> = 0;  // counted once for all flags, below
template <>
constexpr size_t kStoredBytes<std::string> = 2;
template <>
constexpr size_t kStoredBytes<ThumbSample> = 5;
static_assert(sizeof(Vec3) == 12 && sizeof(Quat) == 16, "vectors and rotations are stored as their floats");

template <class Column>
using ElementOf = typename Column::value_type;

// Adds up the stored size of each channel at compile time: 115 bytes for the channels that are not
// flags and one byte for all the flags together, so 116 a frame. A new channel changes this sum by
// itself, and with it the length Decode expects.
constexpr size_t BytesPerFrame() {
  ReplayChannelKinds kinds{};
  size_t bytes = 0, flags = 0;
  VisitReplayChannels(
      [&](const auto& kind) {
        using T = typename std::decay_t<decltype(kind)>::Element;
        bytes += kStoredBytes<T>;
        if (std::is_same_v<T, bool>) ++flags;
      },
      kinds);
  return bytes + (flags > 0 ? 1 : 0);
}
constexpr size_t kBytesPerFrame = BytesPerFrame();

constexpr int FlagChannels() {
  ReplayChannelKinds kinds{};
  int flags = 0;
  VisitReplayChannels(
      [&](const auto& kind) { flags += std::is_same_v<typename std::decay_t<decltype(kind)>::Element, bool>; }, kinds);
  return flags;
}
static_assert(FlagChannels() <= 8, "the flags of a frame share one byte");

void Put(Writer& w, float v) { w.F32(v); }
void Put(Writer& w, Vec3 v) { w.V3(v); }
void Put(Writer& w, Quat q) { w.Q(q); }
void Put(Writer& w, const ThumbSample& t) {
  // Clamped first so the result fits a signed byte. A stick at 0.5 gives 63.5, is rounded to 64
  // and reads back as about 0.504; -1 and 1 come back exactly.
  for (float v : {t.left.x, t.left.y, t.right.x, t.right.y})
    w.U8(uint8_t(int8_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 127))));
  w.U8(t.buttons);
}
void Get(Reader& r, float& v) { v = r.F32(); }
void Get(Reader& r, Vec3& v) { v = r.V3(); }
void Get(Reader& r, Quat& q) { q = r.Q(); }
void Get(Reader& r, ThumbSample& t) {
  auto stick = [&r] { return float(int8_t(r.U8())) / 127; };
  // One stick() call for each value, in the order Put wrote them: left x, left y, right x, then
  // right y below.
  float lx = stick(), ly = stick(), rx = stick();
  t.left = {lx, ly};
  t.right = {rx, stick()};
  t.buttons = r.U8();
}

// The flag channels of a set, in list order.
template <class Set>
auto FlagColumns(Set& d) {
  // A const set yields pointers to const columns, so Encode and Decode share this function. The
  // first entry also marks the channel at whose place the shared flag bytes are stored.
  std::vector<std::conditional_t<std::is_const_v<Set>, const std::vector<bool>*, std::vector<bool>*>> flags;
  VisitReplayChannels(
      [&flags](auto& column) {
        if constexpr (std::is_same_v<ElementOf<std::decay_t<decltype(column)>>, bool>) flags.push_back(&column);
      },
      d);
  return flags;
}

}  // namespace

ReplayFrame ReplayFileData::FrameAt(int f) const {
  ReplayFrame frame;
  // The index is not checked: f must be from 0 to one less than the number of frames.
  VisitReplayChannels([f](auto& value, const auto& column) { value = column[size_t(f)]; }, frame, *this);
  return frame;
}

std::vector<std::string> ReplayFileData::tricks() const {
  // Oldest first, and a trick done twice is listed twice.
  std::vector<std::string> out;
  for (const std::string& t : triggers)
    if (t != "none" && !t.empty()) out.push_back(t);
  return out;
}

std::string ReplayFile::Encode(const ReplayFileData& d) {
  // The count comes from the time stamps and stands for every channel, so all channels of d must
  // have this many values; otherwise the runs would not line up when read back.
  const size_t n = d.timeStamps.size();
  std::vector<std::string> names;
  std::map<std::string, uint16_t> index;
  std::vector<uint16_t> triggerIndex(n);
  for (size_t i = 0; i < n; ++i) {
    // emplace adds a name only at its first use and otherwise returns the index it already has.
    // The triggers none, ollie, none give the names none, ollie and the indices 0, 1, 0. There are
    // thus never more names than frames, which Decode checks.
    auto [it, added] = index.emplace(d.triggers[i], uint16_t(names.size()));
    if (added) names.push_back(d.triggers[i]);
    triggerIndex[i] = it->second;
  }

  Writer w;
  w.bytes.reserve(kFixedHeader + d.parkFile.size() + n * kBytesPerFrame + d.keyFrames.size() * kBytesPerKeyFrame +
                  kChecksumSize + 256);
  w.bytes.append(kMagic, 4);
  w.U16(ReplayFileData::kVersion);
  // Two zero bytes that Decode passes over together with the magic and the version.
  w.U16(0);
  w.U32(uint32_t(n));
  w.U16(uint16_t(d.keyFrames.size()));
  w.U16(uint16_t(names.size()));
  for (float f : {d.deckLength, d.deckWidth, d.wheelSize, d.popForce, d.maxSpeed}) w.F32(f);
  w.bytes.append(reinterpret_cast<const char*>(d.parkHash.data()), d.parkHash.size());
  w.Text(d.parkFile);
  for (const std::string& name : names) w.Text(name);

  // Channel by channel, so each one reads back as one run of values.
  const auto flags = FlagColumns(d);
  VisitReplayChannels(
      [&](const auto& column) {
        using T = ElementOf<std::decay_t<decltype(column)>>;
        if constexpr (std::is_same_v<T, bool>) {
          // The first flag channel writes the bytes for all of them; the others add nothing, or
          // the flags would be stored more than once.
          if (&column != flags.front()) return;
          for (size_t i = 0; i < n; ++i) {
            uint8_t byte = 0;
            // Bit k belongs to flag k. A frame that is grounded (bit 0) and crouched (bit 2) with
            // the other flags off is stored as 5.
            for (size_t k = 0; k < flags.size(); ++k) byte |= uint8_t((*flags[k])[i] ? 1u << k : 0u);
            w.U8(byte);
          }
        } else if constexpr (std::is_same_v<T, std::string>) {
          // Written from the indices built above, not from the column, since the names themselves
          // are in the header.
          for (uint16_t t : triggerIndex) w.U16(t);
        } else {
          for (const T& v : column) Put(w, v);
        }
      },
      d);
  for (const ReplayKeyFrame& k : d.keyFrames) {
    w.F32(k.time);
    w.V3(k.pos);
    w.Q(k.rot);
    w.F32(k.fov);
  }
  // Must come last: the sum covers every byte before it, and Decode takes the final 32 bytes to be
  // the sum.
  std::array<uint8_t, 32> sum = Sha256(w.bytes.data(), w.bytes.size());
  w.bytes.append(reinterpret_cast<const char*>(sum.data()), sum.size());
  return w.bytes;
}

namespace {

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The squared length may be off by 0.01, which lets lengths from about 0.995 to 1.005 pass and so
// leaves room for rounding in recorded rotations.
bool IsUnit(Quat q) {
  const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  return std::fabs(lengthSquared - 1) <= 1e-2f;
}

// Each axis is tested by itself, so the allowed space is a cube around the origin and not a ball.
bool WithinReach(Vec3 p) {
  return std::fabs(p.x) <= ReplayFile::kMaxDistance && std::fabs(p.y) <= ReplayFile::kMaxDistance &&
         std::fabs(p.z) <= ReplayFile::kMaxDistance;
}

// The first value of a decoded file that the game never writes, as the refusal's words; empty
// when every value is one the game could have recorded.
std::string ImplausibleValue(const ReplayFileData& d) {
  const struct {
    const char* name;
    float value;
    SettingRange range;
  } settings[] = {
      {"deck length", d.deckLength, setting_ranges::kDeckLength},
      {"deck width", d.deckWidth, setting_ranges::kDeckWidth},
      {"wheel size", d.wheelSize, setting_ranges::kWheelSize},
      {"pop force", d.popForce, setting_ranges::kPopForce},
      {"top speed", d.maxSpeed, setting_ranges::kMaxSpeed},
  };
  // Settings, then frames, then key frames: the first value out of range ends the search and is
  // the one reported.
  for (const auto& s : settings)
    if (!s.range.Holds(s.value))
      return std::string("has a ") + s.name + " of " + Number(s.value) + ", outside the setting's " +
             Number(s.range.min) + " to " + Number(s.range.max);

  const int n = d.frameCount();
  for (int i = 0; i < n; ++i) {
    const float t = d.timeStamps[size_t(i)];
    const std::string at = " at frame " + std::to_string(i);
    if (std::fabs(t) > ReplayFile::kMaxTimeStamp)
      return "has a time stamp of " + Number(t) + " s" + at + ", beyond the game's clock";
    // Equal stamps on neighbouring frames are accepted; only a smaller one is refused.
    if (i > 0 && t < d.timeStamps[size_t(i) - 1])
      return "goes back in time" + at + " (" + Number(t) + " s after " + Number(d.timeStamps[size_t(i) - 1]) + " s)";
    // Every position of the frame first, then every rotation.
    bool far = false, unit = true;
    // The visit only collects the two results, so a bad position is reported before a bad rotation
    // whatever the order of the channels.
    VisitReplayChannels(
        [&](const auto& column) {
          using T = ElementOf<std::decay_t<decltype(column)>>;
          if constexpr (std::is_same_v<T, Vec3>) far = far || !WithinReach(column[size_t(i)]);
          if constexpr (std::is_same_v<T, Quat>) unit = unit && IsUnit(column[size_t(i)]);
        },
        d);
    if (far) return "has a position beyond " + Number(ReplayFile::kMaxDistance) + " m" + at;
    if (!unit) return "has a rotation that is not a unit quaternion" + at;
  }
  if (d.duration() > ReplayFile::kMaxDuration)
    return "spans " + Number(d.duration()) + " s, longer than a recording can (" + Number(ReplayFile::kMaxDuration) +
           " s)";

  for (const ReplayKeyFrame& k : d.keyFrames) {
    // A key frame whose frame has since left the recording is kept: opening leaves it out.
    const std::string which = "has a key frame at " + Number(k.time) + " s ";
    // Written as a negated comparison so that a value that is not a number would be refused as
    // well.
    if (!(std::fabs(k.time) <= ReplayFile::kMaxTimeStamp)) return which + "beyond the game's clock";
    if (!WithinReach(k.pos)) return which + "beyond " + Number(ReplayFile::kMaxDistance) + " m";
    if (!IsUnit(k.rot)) return which + "whose rotation is not a unit quaternion";
    if (!(k.fov >= ReplayFile::kMinFieldOfView && k.fov <= ReplayFile::kMaxFieldOfView))
      return which + "with a field of view of " + Number(k.fov) + " degrees, outside " +
             Number(ReplayFile::kMinFieldOfView) + " to " + Number(ReplayFile::kMaxFieldOfView);
  }
  return "";
}

}  // namespace

// Checks in stages, each relying on the one before: magic and version, header, counts against the
// file's length, checksum, and last the values. Everything is built in a local d and moved to out
// at the end, so a refused file leaves out as it was.
bool ReplayFile::Decode(const std::string& bytes, ReplayFileData& out, std::string& problem) {
  // Six bytes hold the magic and the version, which is all that is read before the version is
  // known.
  if (bytes.size() < 6 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    problem = "is not a replay file";
    return false;
  }
  Reader header(bytes, bytes.size());
  header.Skip(4);
  const uint16_t version = header.U16();
  // Tested before anything else is read, because the layout below is known for this one version
  // only.
  if (version != ReplayFileData::kVersion) {
    problem = version > ReplayFileData::kVersion
                  ? "was made by a newer version of the game (replay version " + std::to_string(version) +
                        ", this game reads version " + std::to_string(ReplayFileData::kVersion) + ")"
                  : "has an unknown replay version " + std::to_string(version);
    return false;
  }
  // The header says how long the whole file must be; the checksum then covers everything
  // before it, so a cut or damaged file is refused whole.
  Reader r(bytes, bytes.size());
  // Passes the magic, the version and the two zero bytes. In a file that ends sooner the next read
  // fails and is reported at the check below.
  r.Skip(8);
  const uint32_t n = r.U32();
  const uint16_t keyCount = r.U16();
  const uint16_t nameCount = r.U16();
  ReplayFileData d;
  d.deckLength = r.F32();
  d.deckWidth = r.F32();
  d.wheelSize = r.F32();
  d.popForce = r.F32();
  d.maxSpeed = r.F32();
  for (uint8_t& b : d.parkHash) b = r.U8();
  d.parkFile = r.Text();
  if (!r.ok()) {
    problem = r.problem();
    return false;
  }
  // Bounds n before it is used for sizes, so the header cannot ask for more memory than a full
  // recording needs.
  if (n > uint32_t(Replay::kMaxFrames)) {
    problem = "holds " + std::to_string(n) + " frames, more than a recording keeps (" +
              std::to_string(Replay::kMaxFrames) + ")";
    return false;
  }
  // Nothing is built for what the header promises before the bytes are known to be there: the
  // names are only those the frames use, each takes at least its two-byte length, and the
  // channels' size is fixed by the counts.
  if (nameCount > n) {
    problem = "lists " + std::to_string(nameCount) + " trigger names for " + std::to_string(n) + " frames";
    return false;
  }
  // For 600 frames and 2 key frames: 600 x 116 + 2 x 36 = 69672 bytes. Widened to size_t first so
  // that the product is not worked in 32 bits.
  const size_t channels = size_t(n) * kBytesPerFrame + size_t(keyCount) * kBytesPerKeyFrame;
  // A lower limit only, as the lengths of the names are not known yet. The exact length is
  // compared once the names have been read.
  if (bytes.size() < r.position() + size_t(nameCount) * 2 + channels + kChecksumSize) {
    problem = "is cut short";
    return false;
  }
  std::vector<std::string> names(nameCount);
  for (std::string& name : names) name = r.Text();
  if (!r.ok()) {
    problem = r.problem();
    return false;
  }
  // The end of the content and the start of the checksum, exact now that the reader stands after
  // the last name.
  const size_t body = r.position() + channels;
  if (bytes.size() != body + kChecksumSize) {
    problem = bytes.size() < body + kChecksumSize ? "is cut short" : "has unexpected bytes after its end";
    return false;
  }
  // The channels are read only after the sum matches, so a problem found from here on was in the
  // file when it was written.
  std::array<uint8_t, 32> sum = Sha256(bytes.data(), body);
  if (std::memcmp(sum.data(), bytes.data() + body, kChecksumSize) != 0) {
    problem = "is damaged (its checksum does not match)";
    return false;
  }

  const auto flags = FlagColumns(d);
  VisitReplayChannels(
      [&](auto& column) {
        using T = ElementOf<std::decay_t<decltype(column)>>;
        if constexpr (std::is_same_v<T, bool>) {
          if (&column != flags.front()) return;
          // All flag columns get their size here, while the first is visited, because the loop
          // fills them together and the visits to the others return at once.
          for (std::vector<bool>* flag : flags) flag->resize(n);
          for (uint32_t i = 0; i < n; ++i) {
            const uint8_t byte = r.U8();
            for (size_t k = 0; k < flags.size(); ++k) (*flags[k])[i] = (byte >> k) & 1;
          }
        } else if constexpr (std::is_same_v<T, std::string>) {
          column.resize(n);
          for (std::string& t : column) {
            uint16_t i = r.U16();
            // The index is checked before it is used. After a failure the remaining reads give 0
            // and the ok() test below keeps names, which may be empty, from being indexed.
            if (r.ok() && i >= names.size()) r.Fail("names a trick that is not in its list");
            if (r.ok()) t = names[i];
          }
        } else {
          column.resize(n);
          for (T& v : column) Get(r, v);
        }
      },
      d);
  d.keyFrames.resize(keyCount);
  for (ReplayKeyFrame& k : d.keyFrames) {
    k.time = r.F32();
    k.pos = r.V3();
    k.rot = r.Q();
    k.fov = r.F32();
  }
  // One check for all the channel and key frame reads above, since the reader keeps its first
  // problem.
  if (!r.ok()) {
    problem = r.problem();
    return false;
  }
  if (std::string why = ImplausibleValue(d); !why.empty()) {
    problem = why;
    return false;
  }
  out = std::move(d);
  return true;
}

namespace {

// The bytes of a replay file, looked at before they are read: only a regular file no larger
// than a replay can be. Opened without waiting, so a pipe with no writer is refused at once.
bool ReadReplayBytes(const std::string& path, std::string& bytes, std::string& problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = "cannot be read";
    return false;
  }
  struct stat info {};
  // Asks about the open descriptor and not the path, so the file that is checked is the one that
  // is read even if the path is replaced in between.
  bool ok = ::fstat(fd, &info) == 0;
  if (!ok) {
    problem = "cannot be read";
  } else if (S_ISDIR(info.st_mode)) {
    problem = "is a folder, not a replay file";
    ok = false;
  } else if (!S_ISREG(info.st_mode)) {
    problem = "is not a file (a device or a pipe), not a replay file";
    ok = false;
  } else if (size_t(info.st_size) > ReplayFile::kMaxFileBytes) {
    problem = "is " + std::to_string(info.st_size / (1024 * 1024)) + " MB, larger than a replay file can be (" +
              std::to_string(ReplayFile::kMaxFileBytes / (1024 * 1024)) + " MB)";
    ok = false;
  }
  if (ok) {
    // A file that grows while it is read is cut at the limit and then refused as too long.
    bytes.resize(ReplayFile::kMaxFileBytes + 1);
    size_t got = 0;
    while (got < bytes.size()) {
      // One read may return less than was asked for, so the loop goes on until the end of the file
      // or a full buffer.
      const ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
      // A signal interrupted the call before any data came; this is no failure and the read is
      // tried again.
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        ok = false;
        break;
      }
      if (r == 0) break;
      got += size_t(r);
    }
    // Cuts the buffer to what was really read. Decode compares the size exactly and would take the
    // unused rest for extra bytes.
    bytes.resize(got);
    if (ok && got > ReplayFile::kMaxFileBytes) {
      problem = "is larger than a replay file can be";
      ok = false;
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool ReplayFile::Save(const std::string& path, const ReplayFileData& data, std::string& error) {
  std::string why;
  // The whole file is encoded in memory and handed over in one atomic write, so that a failed save
  // does not leave half a replay at the path.
  if (!engine::files::WriteAllTextAtomic(path, Encode(data), &why)) {
    error = path + ": cannot be written" + (why.empty() ? "" : " (" + why + ")");
    return false;
  }
  return true;
}

// On failure, error starts with the path and goes on with the reason from reading or decoding, and
// out keeps its old value.
bool ReplayFile::Load(const std::string& path, ReplayFileData& out, std::string& error) {
  std::string bytes, problem;
  if (!ReadReplayBytes(path, bytes, problem)) {
    error = path + ": " + problem;
    return false;
  }
  if (!Decode(bytes, out, problem)) {
    error = path + ": " + problem;
    return false;
  }
  return true;
}

// Covers the whole content of the file, so any changed byte gives another hash; nothing is
// returned when the file cannot be read.
std::optional<std::array<uint8_t, 32>> ReplayFile::HashFile(const std::string& path) {
  auto bytes = engine::files::ReadAllBytes(path);
  if (!bytes) return std::nullopt;
  return Sha256(bytes->data(), bytes->size());
}

bool ReplayFile::MatchesPark(const ReplayFileData& data, const std::string& parkPath, std::string& problem) {
  // Only the file name is compared, without its folder, so a park directory may be moved. The name
  // comes first since it is cheap and gives the clearer answer.
  if (engine::files::FileName(parkPath) != data.parkFile) {
    problem = "was skated in park \"" + data.parkFile + "\", not in \"" + engine::files::FileName(parkPath) + "\"";
    return false;
  }
  auto hash = HashFile(parkPath);
  if (!hash) {
    problem = "was skated in park \"" + data.parkFile + "\", which is missing";
    return false;
  }
  // The common case: the park is unchanged and need not be parsed.
  if (*hash == data.parkHash) return true;
  // The file may list its earlier versions that ride the same (a new sky, a texture, another
  // sound): a replay of one of those still plays. A file that cannot be read as a park lists
  // none (opening the park says what is wrong).
  ParkFile park;
  std::string error;
  if (ParkFile::Load(parkPath, park, error))
    for (const auto& earlier : park.earlierVersions)
      if (earlier == data.parkHash) return true;
  problem = "was skated in park \"" + data.parkFile + "\", which has changed since";
  return false;
}

ReplayFileData ReplayFile::Capture(const Replay& replay, const std::string& parkPath) {
  ReplayFileData d;
  d.parkFile = engine::files::FileName(parkPath);
  // A park that cannot be read does not stop the capture; parkHash then keeps its initial value.
  if (auto hash = HashFile(parkPath)) d.parkHash = *hash;
  d.deckLength = Settings::DeckLength;
  d.deckWidth = Settings::DeckWidth;
  d.wheelSize = Settings::WheelSize;
  d.popForce = Settings::PopForce;
  d.maxSpeed = Settings::MaxSpeed;
  const int n = replay.frameCount();
  VisitReplayChannels(
      [n](auto& column, const auto& channel) {
        column.reserve(size_t(n));
        // Copied by index from the recording's ring buffers, oldest first, so element i of the
        // plain vector is frame i.
        for (int i = 0; i < n; ++i) column.push_back(channel[i]);
      },
      d, replay);
  // A reference whose key frame object is gone is left out.
  for (const auto& ref : replay.CameraKeyFrames)
    if (const CameraKeyFrame* k = ref.Get()) d.keyFrames.push_back({k->time, k->pos, k->rot, k->fov});
  return d;
}

void ReplayFile::RestoreChannels(const ReplayFileData& d, Replay& replay) {
  // Reset also removes the camera key frames, so any that are wanted must be placed after this
  // function, as Restore does.
  replay.Reset();
  for (int i = 0; i < d.frameCount(); ++i) replay.AppendFrame(d.FrameAt(i));
  // The file's stamps stay as they are; the run recorded next continues from them.
  replay.ContinueFromLastStamp();
}

// Goes through the editor's own AddCameraKeyFrame, which takes the current frame's time stamp, so
// the replay and its free camera are set up for each key frame in turn and put back afterwards.
// Returns how many were placed; a missing free camera or template gives 0.
int ReplayFile::PlaceKeyFrames(const ReplayFileData& d, Replay& replay) {
  engine::GameObject* freeCam = replay.FreeCam.Get();
  engine::Camera* camera = freeCam ? freeCam->GetComponent<engine::Camera>() : nullptr;
  if (!freeCam || !camera || !replay.key) {
    if (!d.keyFrames.empty()) engine::Log::Warning("Replay: no free camera to place the key frames with");
    return 0;
  }
  // The editor's camera is put back where it was once the key frames stand.
  const Vec3 position = freeCam->transform().position();
  const Quat rotation = freeCam->transform().rotation();
  const float fov = camera->fieldOfView;
  const int frame = replay.currentFrame;
  int placed = 0;
  for (const ReplayKeyFrame& k : d.keyFrames) {
    int at = -1;
    // Finds the first frame with exactly this stamp. Comparing floats for equality works because
    // both were stored with their bits unchanged.
    for (int i = 0; i < replay.frameCount() && at < 0; ++i)
      if (replay.timeStamps[i] == k.time) at = i;
    if (at < 0) {
      engine::Log::Warning("Replay: a key frame at " + engine::FormatFloat(k.time) + " s is not on a recorded frame");
      continue;
    }
    // Must come before the camera is set: in preview mode GoToFrame moves the free camera and
    // would overwrite the key frame's pose.
    replay.GoToFrame(at);
    freeCam->transform().SetPosition(k.pos);
    freeCam->transform().SetRotation(k.rot);
    camera->fieldOfView = k.fov;
    replay.AddCameraKeyFrame();
    ++placed;
  }
  freeCam->transform().SetPosition(position);
  freeCam->transform().SetRotation(rotation);
  camera->fieldOfView = fov;
  // The frame shown before may lie beyond a shorter or empty recording; then the replay stays on
  // the frame it is at.
  if (frame < replay.frameCount()) replay.GoToFrame(frame);
  return placed;
}

void ReplayFile::Restore(const ReplayFileData& d, Replay& replay) {
  // First, because it empties the old recording and its markers, and both the timeline's length
  // and the search for key frame stamps need the new frames.
  RestoreChannels(d, replay);
  // Markers stand where the timeline puts their frames once the editor shows the recording.
  if (engine::Slider* timeline = replay.slider.Get()) timeline->SetMax(static_cast<float>(replay.frameCount()));
  PlaceKeyFrames(d, replay);
}
