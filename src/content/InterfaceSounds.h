#pragma once
// The menus' small sounds, made by the game: a short tick for a button, a rising pair of notes
// for a toggle turned on and a falling pair for off, a soft tick for a slider moving (higher as
// its value rises, at most one every few frames while it is dragged) and a blip for a list's
// entry. One listener per scene hears every control the player uses (menus, pause, editor).
#include <vector>

#include "engine/Ref.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Widget.h"

namespace engine {
class Scene;
}

class InterfaceSounds : public engine::WidgetListener {
 public:
  struct Clips {
    engine::AudioClipPtr press, toggleOn, toggleOff, slide, choose;
  };
  // Made once per process.
  static const Clips& Shared();
  static Clips Make(uint32_t seed);

  engine::Ref<engine::AudioSource> audioSource;
  float volume = 0.5f;                     // under the board's sounds
  static constexpr long kSlideFrames = 4;  // frames between two slider ticks

  void OnWidgetUsed(const engine::Widget& widget, engine::WidgetUse use) override;
  std::unique_ptr<engine::Component> Clone() const override;

  // An object "InterfaceSounds" with its audio source and the listener.
  static InterfaceSounds* AddTo(engine::Scene& scene);

 private:
  long lastSlideFrame_ = -1000;
};
