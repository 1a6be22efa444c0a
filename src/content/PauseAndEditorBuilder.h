#pragma once
// The park's replay editor and pause overlay, with their widgets by name:
//   pause button "Pause" (in the park's HUD, top right); overlay "Resume", "ReplayEditor",
//   "Respawn", "MainMenu";
//   editor: "Timeline", "Play", "ShowUI" (under "HideUI", so it shows once the controls are
//   hidden), "FreeCamDrag"; its controls "SpeedSlider", "AddKeyframe", "Preview", "FovSlider",
//   "Fisheye", "HideUI", "ExitEditor", "FreeCamStick", "FreeCamUp", "FreeCamDown", the replay
//   files "SaveReplay", "ReplayList", "OpenReplay" with the one-line "EditorMessage", the
//   "InputOverlay" toggle (its display "InputOverlayDisplay" stays while the controls are
//   hidden), "SkateOn" and "ExportFilm"; while a film is made "ExportProgress",
//   "ExportProgressText" and "CancelExport".
#include <memory>
#include <string>

namespace engine {
class Camera;
class GameObject;
class Scene;
}  // namespace engine
class LoadSettings;
class PauseMenu;
class Replay;
class SkController;
struct SessionParks;

// The pause button in `hud` and the hidden overlay.
PauseMenu* BuildPauseMenu(engine::Scene& scene, Replay& replay, SkController& skater, engine::GameObject* hud);
// The free camera ("FreeCam", inactive until the editor opens), the key-frame template, the
// marker icon template and every editor widget, wired into `replay`; its exit goes through
// the pause menu, which brings the park's controls back.
// `parkPath` is the scene's park file and `parks` the session's parks (replay files of another
// park open there).
void BuildReplayEditor(engine::Scene& scene, Replay& replay, LoadSettings& settings, PauseMenu& pauseMenu,
                       const std::string& parkPath = "", std::shared_ptr<SessionParks> parks = nullptr);
