#pragma once
// An audio source on its object: a current clip that plays, loops and stops, one-shots over it,
// and a pitch factor. Without a sound device the source keeps the same clip and playing state
// (advancing with the clip's length on the game clock), so game logic behaves the same.
// A disabled source, or one on an inactive object, does not play and stops when it turns so.
#include <memory>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

namespace engine {

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  AudioClipPtr clip() const { return clip_; }
  void SetClip(AudioClipPtr clip);  // stops the current sound when the clip changes
  bool loop = false;                // read while playing
  float volume = 1;                 // 0..1, read while playing
  bool music = false;               // scaled by the music master volume instead of the effects one
  float pitch() const { return pitch_; }
  // Playback rate factor (1 = normal; 2 = twice as fast and an octave up); below 0 counts as 0.
  void SetPitch(float p);

  // Starts the current clip from its beginning; nothing without a clip.
  void Play();
  // Stops the current clip and this source's one-shots.
  void Stop();
  // Plays a clip once over the current sound; does not change the current clip.
  void PlayOneShot(AudioClipPtr clip, float volumeScale = 1);
  // True while the current clip plays (not counting one-shots).
  bool isPlaying() const;

  std::unique_ptr<Component> Clone() const override;
  void OnAttach() override;
  void OnDetach() override;
  void OnHierarchyActiveChanged() override;
  void OnEnabledChanged() override;

  using Voice = AudioVoice;
  std::unique_ptr<Voice> voice_;  // device-side state, owned here, made and dropped by the device

 private:
  AudioDevice* device() const;
  bool CanPlay();

  AudioClipPtr clip_;
  float pitch_ = 1;
  bool warnedInactive_ = false;
};

}  // namespace engine
