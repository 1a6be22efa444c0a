/*
 * Hands each playback request to the engine's audio device, which keeps its state for this source
 * in voice_. Starting a sound passes through CanPlay first, while Stop and isPlaying leave the
 * device alone until a voice exists. Disabling or deactivating the source stops it, and detaching
 * or destroying it releases the voice.
 */
#include "engine/audio/AudioSource.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() {
  // Reached through the voice, because device() gives null once there is no game object.
  if (voice_ && voice_->device) voice_->device->Release(*this);
}

AudioDevice* AudioSource::device() const { return gameObject() ? &engine().audio() : nullptr; }

bool AudioSource::CanPlay() {
  if (!gameObject()) return false;
  if (enabled() && gameObject()->activeInHierarchy()) return true;
  if (!warnedInactive_) {
    warnedInactive_ = true;
    Log::Warning("Can not play a disabled audio source on '" + gameObject()->name + "'");
  }
  return false;
}

void AudioSource::SetClip(AudioClipPtr clip) {
  if (clip == clip_) return;
  // Ends the one-shots too; setting the same clip again returned above and lets the sound run on.
  if (AudioDevice* d = device(); d && voice_) d->Stop(*this);
  clip_ = std::move(clip);
}

void AudioSource::SetPitch(float p) {
  pitch_ = p;
  if (AudioDevice* d = device()) d->SetPitch(*this, p);
}

void AudioSource::Play() {
  if (!clip_ || !CanPlay()) return;
  device()->Play(*this);
}

void AudioSource::Stop() {
  if (AudioDevice* d = device(); d && voice_) d->Stop(*this);
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
  if (!clip) {
    Log::Warning("PlayOneShot without a clip on '" + (gameObject() ? gameObject()->name : std::string()) + "'");
    return;
  }
  if (!CanPlay()) return;
  // The volume is fixed at this call: 0.5 with a scale of 0.5 passes 0.25, and later changes to
  // volume do not reach this one-shot.
  device()->PlayOneShot(*this, std::move(clip), volume * volumeScale);
}

bool AudioSource::isPlaying() const {
  AudioDevice* d = device();
  return d && voice_ && d->IsPlaying(*this);
}

std::unique_ptr<Component> AudioSource::Clone() const {
  auto copy = std::make_unique<AudioSource>();
  copy->clip_ = clip_;
  copy->loop = loop;
  copy->volume = volume;
  copy->music = music;
  copy->pitch_ = pitch_;
  return copy;
}

void AudioSource::OnAttach() {}

void AudioSource::OnDetach() {
  if (voice_ && voice_->device) voice_->device->Release(*this);
}

void AudioSource::OnHierarchyActiveChanged() {
  if (gameObject() && !gameObject()->activeInHierarchy()) Stop();
}

void AudioSource::OnEnabledChanged() {
  if (!enabled()) Stop();
}

}  // namespace engine
