#pragma once
// A park scene made ready to show a replay file from its start: the file's frames and key
// frames on the puppet, the editor open on the first frame and playing, the free camera on the
// key-frame path. A film shows the park, the rider and (when asked for) the input overlay
// only: the editing controls and the key frames' camera markers are hidden for it.
#include "replay/ReplayFile.h"

namespace engine {
class Scene;
}

struct ReplayStaging {
  bool film = false;          // hide the editing controls and the key-frame markers
  bool inputOverlay = false;  // switch the editor's input overlay on
};

// The scene's replay, playing; null (nothing changed) when the scene has no replay puppet.
Replay* StageReplay(engine::Scene& scene, const ReplayFileData& data, const ReplayStaging& staging);

// The pictures of a film of a recording `duration` seconds long: its length at `fps` and two
// more for the last pose to settle. Worked out in double precision; a duration beyond what a
// replay file can hold (or not a number) counts as the longest one.
long FilmFrameCount(float duration, int fps);
