#pragma once
// A whole park scene: the park's geometry from its file, the live skater with its camera, the
// level's Arcade and Replay (its object the replay puppet's body), the level set-up, the pause
// menu and the replay editor (content/PauseAndEditorBuilder.h), and the on-screen controls
// ("LeftStick", "RightStick", "PushButton", "LeftButton", "RightButton") wired into the skater.
#include <memory>
#include <string>

class ParkFile;
struct SkaterTuning;
struct SessionParks;

namespace engine {
class Scene;
}

void BuildParkScene(engine::Scene& scene, const ParkFile& park);
void BuildParkScene(engine::Scene& scene, const ParkFile& park, const SkaterTuning& tuning);
// `parks`: every park of the session, where the replay editor's files of other parks open.
void BuildParkScene(engine::Scene& scene, const ParkFile& park, std::shared_ptr<SessionParks> parks);
