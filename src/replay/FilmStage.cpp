#include "replay/FilmStage.h"

#include <algorithm>
#include <cmath>

#include "content/MusicLoop.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"
#include "replay/CameraKeyFrame.h"
#include "replay/Replay.h"

Replay* StageReplay(engine::Scene& scene, const ReplayFileData& data, const ReplayStaging& staging) {
  Replay* replay = scene.FindComponent<Replay>();
  if (!replay) return nullptr;
  ReplayFile::Restore(data, *replay);
  replay->EnterReplay();
  if (staging.film) {
    replay->HideUI();
    // A film carries the run's sounds and the park's air, not the music.
    if (MusicPlayer* music = scene.FindComponent<MusicPlayer>()) {
      music->inFilm = true;
      music->Apply();
    }
    // The path reads the key frames' own values; their markers are only the editor's view of them.
    for (const auto& ref : replay->CameraKeyFrames)
      if (CameraKeyFrame* k = ref.Get()) k->gameObject()->SetActive(false);
  }
  if (staging.inputOverlay) {
    engine::GameObject* toggleObject = scene.Find("InputOverlay");
    engine::Toggle* toggle = toggleObject ? toggleObject->GetComponent<engine::Toggle>() : nullptr;
    if (toggle)
      toggle->SetIsOn(true);
    else
      engine::Log::Warning("Replay: this park's editor has no input overlay");
  }
  replay->GoToFrame(0);
  if (!replay->isPlaying) replay->Play();
  return replay;
}

long FilmFrameCount(float duration, int fps) {
  const double longest = double(ReplayFile::kMaxDuration);
  const double seconds = std::isnan(duration) ? longest : std::clamp(double(duration), 0.0, longest);
  return long(std::ceil(seconds * fps)) + 2;
}
