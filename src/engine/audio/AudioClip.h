#pragma once
// PCM sound: mono 16-bit samples at a sample rate. The game's clips are synthesised by its
// own code.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, std::vector<int16_t> samples)
      : name(std::move(name)), sampleRate(sampleRate), samples(std::move(samples)) {}
  std::string name;
  int sampleRate;
  std::vector<int16_t> samples;
  float length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
  // Device-side buffer handle, created on first play by the audio device.
  mutable unsigned bufferId = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
