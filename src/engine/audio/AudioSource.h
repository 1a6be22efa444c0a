#pragma once
// An audio source on its object: a current clip that plays, loops and stops, one-shots over it,
// and a pitch factor. Without a sound device the source keeps the same clip and playing state
// (advancing with the clip's length), so game logic behaves the same.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  AudioClipPtr clip() const { return clip_; }
  void SetClip(AudioClipPtr clip);  // stops the current sound when the clip changes
  bool loop = false;
  float volume = 1;
  float pitch() const { return pitch_; }
  void SetPitch(float p);

  void Play();
  void Stop();
  // Plays a clip once over the current sound; does not change the current clip.
  void PlayOneShot(AudioClipPtr clip, float volumeScale = 1);
  // True while the current clip plays (not counting one-shots).
  bool isPlaying() const;

  std::unique_ptr<Component> Clone() const override;
  void OnAttach() override;
  void OnDetach() override;
  void OnHierarchyActiveChanged() override;

  struct Voice;
  std::unique_ptr<Voice> voice_;  // device-side state

 private:
  AudioClipPtr clip_;
  float pitch_ = 1;
};

// The sound device: OpenAL Soft, or a silent device when none can be opened (tests, CI).
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual bool isSilent() const = 0;
  virtual void Play(AudioSource& source) = 0;
  virtual void Stop(AudioSource& source) = 0;
  virtual void PlayOneShot(AudioSource& source, const AudioClip& clip, float volume) = 0;
  virtual bool IsPlaying(const AudioSource& source) const = 0;
  virtual void SetPitch(AudioSource& source, float pitch) = 0;
  virtual void Release(AudioSource& source) = 0;
  // Once per frame: advances silent playback, places the listener.
  virtual void Update(double gameTime) = 0;
  // Master volumes for effects and music (settings).
  float sfxVolume = 1, musicVolume = 1;
};

// Opens OpenAL Soft; falls back to the silent device when no device opens.
std::unique_ptr<AudioDevice> CreateAudioDevice(bool wantSound);
std::unique_ptr<AudioDevice> CreateSilentAudioDevice();

}  // namespace engine
