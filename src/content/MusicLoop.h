#pragma once
// The game's own music: an eight-bar loop played by a small synthesizer in code (drums, a bass,
// a soft chord pad and a plucked lead over A minor, at 96 beats a minute), made the first time
// music is turned on. The music setting turns it on ("Music" in "sound.data"); the music volume
// scales it. It plays in the menu and in the parks, not in exported films.
#include <cstdint>
#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace engine {
class Scene;
}

namespace music {

constexpr float kBeatsPerMinute = 96;
constexpr int kBars = 8, kBeatsPerBar = 4;
// Seconds of the whole loop.
constexpr float LoopSeconds() { return float(kBars * kBeatsPerBar) * 60.0f / kBeatsPerMinute; }

// The loop, made once per process on first use.
engine::AudioClipPtr Loop();
engine::AudioClipPtr Make(uint32_t seed);

}  // namespace music

// Plays the music loop on its object's source while the music setting is on.
class MusicPlayer : public engine::Behaviour {
 public:
  engine::Ref<engine::AudioSource> audioSource;
  bool inFilm = false;  // a film's scene stays without music

  void Start() override;
  // Starts or stops the loop to match the setting (the settings page's toggle calls it).
  void Apply();
  std::unique_ptr<engine::Component> Clone() const override;

  // An object "Music" with a looping music source and this behaviour.
  static MusicPlayer* AddTo(engine::Scene& scene);
};
