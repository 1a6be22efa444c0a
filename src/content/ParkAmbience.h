#pragma once
// A park's quiet air, made by the game: a loop that plays under the board's sounds for as long
// as the park is open (and in its films). A park file names its kind ("ambience"):
//   "birds" - birdsong and a light breeze (the default),
//   "wind"  - wind over open ground, a bird now and then,
//   "city"  - the hum of a city, traffic passing in the distance, and wind,
//   "none"  - silence.
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace engine {
class Scene;
}

enum class Ambience { Birds, Wind, City, None };

// "birds", "wind", "city" or "none"; false for any other text.
bool ParseAmbience(const std::string& text, Ambience& out);
const char* AmbienceName(Ambience a);

class ParkAmbience : public engine::Behaviour {
 public:
  static constexpr float kLoopSeconds = 12;
  static constexpr float kVolume = 0.3f;  // quiet: the air, not a sound to listen to

  Ambience kind = Ambience::Birds;
  engine::Ref<engine::AudioSource> audioSource;

  // The loop of each kind (null for None), made once per process.
  static engine::AudioClipPtr Loop(Ambience kind);
  static engine::AudioClipPtr Make(Ambience kind, uint32_t seed);

  void Start() override;
  std::unique_ptr<engine::Component> Clone() const override;

  // An object "Ambience" with its looping source and this behaviour.
  static ParkAmbience* AddTo(engine::Scene& scene, Ambience kind);
};
