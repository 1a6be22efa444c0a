#pragma once
// PCM sound: mono 16-bit samples at a sample rate. The game's clips are synthesised by its
// own code. The sound device makes its buffer from the samples on first play; change the
// samples of a clip only before it is played.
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
  int sampleRate;  // samples per second
  std::vector<int16_t> samples;
  // Seconds at pitch 1.
  float length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
