#include "engine/audio/SilentAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"

namespace engine {

struct SilentAudioDevice::Voice : AudioVoice {
  bool playing = false;
  bool pending = true;  // started since the last Update: its clock starts at the next one
  double mark = 0;      // game clock from which `rate` applies
  double played = 0;    // clip seconds played up to `mark`
  double rate = 1;      // clip seconds per game second (the pitch)
};

SilentAudioDevice::Voice* SilentAudioDevice::Find(const AudioSource& source) const {
  auto* v = static_cast<Voice*>(source.voice_.get());
  return v && v->device == this ? v : nullptr;
}

double SilentAudioDevice::ClipSecondsPlayed(const Voice& v, double now) {
  return v.pending ? v.played : v.played + (now - v.mark) * v.rate;
}

void SilentAudioDevice::Play(AudioSource& source) {
  Voice* v = Find(source);
  if (!v) {
    auto made = std::make_unique<Voice>();
    v = made.get();
    Track(source, std::move(made));
  }
  v->playing = source.clip() && source.clip()->length() > 0;
  v->pending = true;
  v->played = 0;
  v->rate = std::max(0.0f, source.pitch());
}

void SilentAudioDevice::Stop(AudioSource& source) {
  if (Voice* v = Find(source)) v->playing = false;
}

bool SilentAudioDevice::IsPlaying(const AudioSource& source) const {
  const Voice* v = Find(source);
  if (!v || !v->playing || !source.clip()) return false;
  return source.loop || ClipSecondsPlayed(*v, now_) < source.clip()->length();
}

void SilentAudioDevice::SetPitch(AudioSource& source, float pitch) {
  Voice* v = Find(source);
  if (!v) return;
  if (!v->pending) {
    v->played = ClipSecondsPlayed(*v, now_);
    v->mark = now_;
  }
  v->rate = std::max(0.0f, pitch);
}

void SilentAudioDevice::Update(double gameTime) {
  now_ = gameTime;
  for (AudioSource* s : sources_) {
    Voice* v = Find(*s);
    if (!v) continue;
    if (v->pending) {
      v->pending = false;
      v->mark = now_;
    } else if (v->playing && s->loop && s->clip() && s->clip()->length() > 0) {
      // A loop keeps only its place in the current pass, so turning loop off ends that pass.
      v->played = std::fmod(ClipSecondsPlayed(*v, now_), double(s->clip()->length()));
      v->mark = now_;
    }
  }
}

}  // namespace engine
