#pragma once
// The live recording: the channels of ReplayChannels.h as ring buffers, frame 0 the oldest
// kept frame. The recording keeps the newest kMaxFrames frames; once full, a new frame
// overwrites the oldest, so dropping it costs nothing. The channels are read-only for
// everyone but the recording itself, which appends, empties and cuts whole frames only, so
// every channel always has the same length.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "replay/ReplayChannels.h"

class ReplayRecording;

inline constexpr int kReplayMaxFrames = 10000;

template <class T>
class ReplayChannel {
  // std::vector<bool> packs bits behind proxies; one byte per flag keeps plain element access.
  using Stored = std::conditional_t<std::is_same_v<T, bool>, unsigned char, T>;

 public:
  int size() const { return count_; }
  bool empty() const { return count_ == 0; }
  T operator[](int frame) const {
    assert(frame >= 0 && frame < count_ && "replay channel read outside the recording");
    return static_cast<T>(data_[Slot(frame)]);
  }
  T front() const { return (*this)[0]; }
  T back() const { return (*this)[count_ - 1]; }
  // Bytes held by the channel's storage.
  size_t capacityBytes() const { return data_.capacity() * sizeof(Stored); }

 private:
  friend class ReplayRecording;
  template <class>
  friend class ReplayChannel;

  size_t Slot(int frame) const {
    size_t i = head_ + static_cast<size_t>(frame);
    return i >= data_.size() ? i - data_.size() : i;
  }
  // Appends; once the channel holds kReplayMaxFrames the oldest element is overwritten,
  // which moves frame 0 on to the next oldest.
  void Append(T v) {
    if (count_ < kReplayMaxFrames) {
      // Grow by doubling but never beyond the cap, so a full channel holds exactly the cap.
      if (data_.size() == data_.capacity()) {
        size_t want = data_.capacity() < 64 ? 64 : data_.capacity() * 2;
        data_.reserve(want > kReplayMaxFrames ? kReplayMaxFrames : want);
      }
      data_.push_back(static_cast<Stored>(v));
      ++count_;
      return;
    }
    data_[head_] = static_cast<Stored>(v);
    head_ = head_ + 1 == data_.size() ? 0 : head_ + 1;
  }
  // Keeps the oldest n frames.
  void Truncate(int n) {
    if (n >= count_) return;
    // A wrapped ring is laid out oldest first again, so later appends grow it in order.
    if (head_ != 0) std::rotate(data_.begin(), data_.begin() + static_cast<long>(head_), data_.end());
    head_ = 0;
    data_.resize(static_cast<size_t>(n < 0 ? 0 : n));
    count_ = n < 0 ? 0 : n;
  }
  void Clear() {
    data_.clear();
    head_ = 0;
    count_ = 0;
  }
  // Changes every kept element in place (the order of storage does not matter to it).
  template <class Change>
  void ChangeEach(Change change) {
    for (Stored& v : data_) change(v);
  }

  std::vector<Stored> data_;
  size_t head_ = 0;  // storage slot of frame 0 (stays 0 until the channel is full)
  int count_ = 0;
};

// The trigger channel stores each distinct name once and a pointer to it per frame.
template <>
class ReplayChannel<std::string> {
 public:
  ReplayChannel() = default;
  // Frames point into this channel's own names, so a copy would point into another's.
  ReplayChannel(const ReplayChannel&) = delete;
  ReplayChannel& operator=(const ReplayChannel&) = delete;

  int size() const { return frames_.size(); }
  bool empty() const { return frames_.empty(); }
  const std::string& operator[](int frame) const { return *frames_[frame]; }  // checked by the channel
  const std::string& front() const { return *frames_.front(); }
  const std::string& back() const { return *frames_.back(); }
  // The frames' pointers and the distinct names they point to.
  size_t capacityBytes() const {
    size_t bytes = frames_.capacityBytes();
    for (const std::string& name : names_) bytes += sizeof(std::string) + name.capacity() + 2 * sizeof(void*);
    return bytes;
  }

 private:
  friend class ReplayRecording;

  void Append(const std::string& name) {
    // Most samples repeat the previous name ("none"), so that case skips the hash look-up.
    if (!last_ || *last_ != name) last_ = &*names_.insert(name).first;
    frames_.Append(last_);
  }
  void Truncate(int n) { frames_.Truncate(n); }
  void Clear() {
    frames_.Clear();
    // No frame refers to a name any more.
    names_.clear();
    last_ = nullptr;
  }

  ReplayChannel<const std::string*> frames_;
  std::unordered_set<std::string> names_;  // trick names and "none"; nodes never move
  const std::string* last_ = nullptr;
};

class ReplayRecording : public ReplayChannels<ReplayChannel> {
 public:
  static constexpr int kMaxFrames = kReplayMaxFrames;

  // Number of frames recorded (the length of every channel).
  int frameCount() const { return timeStamps.size(); }
  // Frame f's values; f must lie in the recording.
  ReplayFrame FrameAt(int f) const {
    ReplayFrame frame;
    VisitReplayChannels([f](auto& value, const auto& channel) { value = channel[f]; }, frame, *this);
    return frame;
  }
  // Bytes held by the recording's storage (all channels and the trigger names).
  size_t RecordingBytes() const {
    size_t bytes = 0;
    VisitReplayChannels([&bytes](const auto& channel) { bytes += channel.capacityBytes(); }, *this);
    return bytes;
  }
  // Appends a frame to every channel; the frame after the cap drops the oldest.
  void AppendFrame(const ReplayFrame& frame) {
    VisitReplayChannels([](auto& channel, const auto& value) { channel.Append(value); }, *this, frame);
  }

 protected:
  // Emptying and cutting also concern what the owner keeps beside the frames (key frames).
  void ClearFrames() {
    VisitReplayChannels([](auto& channel) { channel.Clear(); }, *this);
  }
  // Keeps the oldest n frames.
  void KeepFrames(int n) {
    VisitReplayChannels([n](auto& channel) { channel.Truncate(n); }, *this);
  }
  // Moves every time stamp by the same amount (the order of the stamps stays).
  void ShiftTimeStamps(float by) {
    timeStamps.ChangeEach([by](float& t) { t += by; });
  }
};
