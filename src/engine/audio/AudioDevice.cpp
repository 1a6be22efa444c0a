/*
 * Keeps the link between audio sources and the voices a device plays them with, and chooses the
 * device at startup. Each tracked source owns its voice, while the device lists the source by raw
 * pointer, so both sides must be undone together.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALAudioDevice.h"
#include "engine/audio/SilentAudioDevice.h"

namespace engine {

AudioDevice::~AudioDevice() { ForgetAll(); }

void AudioDevice::Track(AudioSource& source, std::unique_ptr<AudioVoice> voice) {
  // The old voice may belong to another device, so that one releases it before the new voice
  // replaces it.
  if (source.voice_ && source.voice_->device) source.voice_->device->Release(source);
  voice->device = this;
  source.voice_ = std::move(voice);
  sources_.push_back(&source);
}

void AudioDevice::Forget(AudioSource& source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
  source.voice_.reset();
}

void AudioDevice::ForgetAll() {
  // Dropping the voices keeps sources that outlive the device from pointing back at it.
  for (AudioSource* s : sources_) s->voice_.reset();
  sources_.clear();
}

float AudioDevice::GainOf(const AudioSource& source) const {
  return std::max(0.0f, source.volume) * (source.music ? musicVolume : sfxVolume);
}

std::unique_ptr<AudioDevice> CreateAudioDevice(bool wantSound) {
  if (wantSound) {
    if (auto al = OpenALAudioDevice::Open()) {
      Log::Info("Audio: OpenAL device \"" + al->deviceName() + "\"");
      return al;
    }
    Log::Warning("Audio: no OpenAL device could be opened; using the silent device");
  } else {
    Log::Info("Audio: silent device");
  }
  return CreateSilentAudioDevice();
}

std::unique_ptr<AudioDevice> CreateSilentAudioDevice() { return std::make_unique<SilentAudioDevice>(); }

}  // namespace engine
