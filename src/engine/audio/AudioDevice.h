#pragma once
// The sound device behind every AudioSource: OpenAL Soft, or a silent device when none can be
// opened (tests, CI). Both keep the same clip and playing state, so game logic behaves the same.
// The device outlives the scenes (the Engine ends its scene first); a device that goes earlier
// drops the state of every source it still knows.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSource;
class AudioDevice;

// What a device keeps for one source; each device derives its own.
struct AudioVoice {
  virtual ~AudioVoice() = default;
  AudioDevice* device = nullptr;
};

class AudioDevice {
 public:
  AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  virtual ~AudioDevice();

  virtual bool isSilent() const = 0;
  // Starts the source's current clip from its beginning, with its loop, pitch and volume.
  virtual void Play(AudioSource& source) = 0;
  // Stops the current clip and the source's one-shots.
  virtual void Stop(AudioSource& source) = 0;
  virtual void PlayOneShot(AudioSource& source, AudioClipPtr clip, float volume) = 0;
  virtual bool IsPlaying(const AudioSource& source) const = 0;
  virtual void SetPitch(AudioSource& source, float pitch) = 0;
  // Frees everything the device holds for the source (it is being removed).
  virtual void Release(AudioSource& source) = 0;
  // Once per frame with the game clock in seconds: advances silent playback, tidies buffers.
  virtual void Update(double gameTime) = 0;

  // Master volumes (settings): music for sources marked as music, effects for the rest.
  float sfxVolume = 1, musicVolume = 1;

 protected:
  // Device-side state of sources: made on first use, dropped on Release or with the device.
  void Track(AudioSource& source, std::unique_ptr<AudioVoice> voice);
  void Forget(AudioSource& source);
  void ForgetAll();
  float GainOf(const AudioSource& source) const;
  std::vector<AudioSource*> sources_;
};

// Opens OpenAL Soft when wantSound; falls back to the silent device when no device opens.
// Logs which one it made.
std::unique_ptr<AudioDevice> CreateAudioDevice(bool wantSound);
std::unique_ptr<AudioDevice> CreateSilentAudioDevice();

}  // namespace engine
