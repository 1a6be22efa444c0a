#pragma once
// The sound device on OpenAL Soft: one AL source per AudioSource for its current clip, a small
// shared pool of AL sources for one-shots (the oldest is taken over when all are busy), and one
// AL buffer per clip, made on first play and freed once no one holds the clip. Sounds are not
// positioned: every source plays relative to the listener.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class OpenALAudioDevice : public AudioDevice {
 public:
  // Null when no device or context can be made.
  static std::unique_ptr<OpenALAudioDevice> Open();
  // A device that plays into memory instead of a sound card: the mix of every source comes out
  // of RenderSamples, as 16-bit stereo at `sampleRate`, as fast or slow as the caller asks (film
  // export at a fixed step). Null when OpenAL Soft lacks its loopback extension.
  static std::unique_ptr<OpenALAudioDevice> OpenLoopback(int sampleRate);
  // Mixes the next `frames` stereo sample frames into `out` (2 * frames values). Only for a
  // loopback device; false otherwise.
  bool RenderSamples(int16_t* out, int frames);
  ~OpenALAudioDevice() override;

  const std::string& deviceName() const { return name_; }
  bool isSilent() const override { return false; }
  void Play(AudioSource& source) override;
  void Stop(AudioSource& source) override;
  void PlayOneShot(AudioSource& source, AudioClipPtr clip, float volume) override;
  bool IsPlaying(const AudioSource& source) const override;
  void SetPitch(AudioSource& source, float pitch) override;
  void Release(AudioSource& source) override;
  void Update(double gameTime) override;

  static constexpr int kOneShotSources = 16;

 private:
  struct Voice;
  struct Buffer {
    ALuint id = 0;
    std::weak_ptr<const AudioClip> clip;
  };
  struct OneShot {
    ALuint id = 0;
    AudioSource* owner = nullptr;
    AudioClipPtr clip;  // kept alive while it plays
    float volume = 1;
    long started = 0;
  };

  OpenALAudioDevice(ALCdevice* device, ALCcontext* context);
  Voice* Find(const AudioSource& source) const;
  Voice& VoiceFor(AudioSource& source);
  ALuint BufferFor(const AudioClipPtr& clip);
  void FreeUnusedBuffers();
  void StopOneShots(const AudioSource& owner);
  // Logs AL errors (the first few of them) and tells whether there was one.
  bool Failed(const char* what) const;

  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_ = false;
  std::string name_;
  std::map<const AudioClip*, Buffer> buffers_;
  std::vector<OneShot> oneShots_;
  long oneShotCount_ = 0;
  mutable int errorsLogged_ = 0;
};

}  // namespace engine
