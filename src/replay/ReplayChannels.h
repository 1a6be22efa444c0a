#pragma once
// The channels of a replay recording, listed once. Frame k of a recording is element k of
// every channel. The same list is laid out three ways, by the kind of column it is given:
// - the live recording (ReplayRecording, ring buffers the replay puppet plays),
// - a replay file's data (ReplayFileData, plain vectors),
// - one frame's values (ReplayFrame, one value per channel).
// Everything that touches every channel (appending, emptying, cutting, counting bytes,
// copying a recording to and from a file, the file's bytes) walks the list with
// VisitReplayChannels, so a new channel is one line here and one in the visit below.
#include <string>

#include "engine/Math.h"
#include "replay/ThumbSample.h"

template <template <class> class Column>
struct ReplayChannels {
  Column<float> timeStamps;        // game clock of the sample, seconds; never decreases
  Column<engine::Vec3> positions;  // the skater's body, in the park
  Column<engine::Quat> rotations;
  Column<bool> isgrounded;
  Column<bool> switchStance;            // the character's "Switch" parameter
  Column<bool> crouch;                  // the character's "Crouch" parameter
  Column<std::string> triggers;         // "none", or the trick that started on this frame
  Column<engine::Quat> boardrotation;   // relative to the body; identity while a board trick plays
  Column<float> footik;                 // foot weight: 1 feet on the board, 0 feet free
  Column<engine::Quat> ftruckrotation;  // relative to the board
  Column<engine::Quat> btruckrotation;
  Column<bool> isgrinding;
  Column<engine::Vec3> frontfootpos;  // the foot target in use, relative to the board
  Column<engine::Vec3> backfootpos;
  // Beside the skater's state: the player's sticks and buttons (the editor's input overlay).
  Column<ThumbSample> thumbs;
};

// Calls visit(a.c, b.c, ...) for every channel c of the sets given, in the order above (the
// order of the file's channel runs). The sets may hold different kinds of columns: visiting a
// recording with a frame appends the frame, a file's data with a recording copies it.
template <class Visit, class... Sets>
constexpr void VisitReplayChannels(Visit&& visit, Sets&... sets) {
  visit(sets.timeStamps...);
  visit(sets.positions...);
  visit(sets.rotations...);
  visit(sets.isgrounded...);
  visit(sets.switchStance...);
  visit(sets.crouch...);
  visit(sets.triggers...);
  visit(sets.boardrotation...);
  visit(sets.footik...);
  visit(sets.ftruckrotation...);
  visit(sets.btruckrotation...);
  visit(sets.isgrinding...);
  visit(sets.frontfootpos...);
  visit(sets.backfootpos...);
  visit(sets.thumbs...);
}

// One frame: a value per channel.
template <class T>
using ReplayValue = T;
using ReplayFrame = ReplayChannels<ReplayValue>;

// A channel's element type without its values, for walking the list at compile time.
template <class T>
struct ReplayChannelKind {
  using Element = T;
};
using ReplayChannelKinds = ReplayChannels<ReplayChannelKind>;

namespace replay_channels {
constexpr int CountVisited() {
  ReplayChannelKinds kinds{};
  int n = 0;
  VisitReplayChannels([&n](const auto&) { ++n; }, kinds);
  return n;
}
}  // namespace replay_channels

// Each kind takes one byte, so this fails to compile when a channel is declared but not
// visited (or visited but not declared).
static_assert(replay_channels::CountVisited() == sizeof(ReplayChannelKinds),
              "every replay channel is declared in ReplayChannels and visited in VisitReplayChannels");
