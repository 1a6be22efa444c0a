#pragma once
// The device without sound: each source's current clip "plays" for its length divided by the
// pitch on the game clock given to Update (for ever when looping). A clip started during a
// frame counts from that frame's clock. One-shots make no state.
#include "engine/audio/AudioDevice.h"

namespace engine {

class SilentAudioDevice : public AudioDevice {
 public:
  bool isSilent() const override { return true; }
  void Play(AudioSource& source) override;
  void Stop(AudioSource& source) override;
  void PlayOneShot(AudioSource& source, AudioClipPtr clip, float volume) override {}
  bool IsPlaying(const AudioSource& source) const override;
  void SetPitch(AudioSource& source, float pitch) override;
  void Release(AudioSource& source) override { Forget(source); }
  void Update(double gameTime) override;

 private:
  struct Voice;
  Voice* Find(const AudioSource& source) const;
  static double ClipSecondsPlayed(const Voice& v, double now);
  double now_ = 0;
};

}  // namespace engine
