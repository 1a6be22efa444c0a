/*
 * Plays sounds through OpenAL sources and buffers, with the AL ids owned by this device. A play
 * call finds or makes the source's voice, gets the clip's buffer from the cache, binds it and
 * starts it; one-shots borrow a pool slot instead. Update then refreshes loop and gain, empties
 * finished slots and frees buffers whose clip is gone. AL does not delete a buffer that is still
 * bound to a source, so sources are unbound or deleted before their buffers throughout.
 */
#include "engine/audio/OpenALAudioDevice.h"

#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#endif

#include <algorithm>
#include <cstdio>

#include "engine/Log.h"
#include "engine/audio/AudioSource.h"

namespace engine {

// An id of 0 marks a voice whose AL source could not be made; the methods check for it and leave
// AL alone.
struct OpenALAudioDevice::Voice : AudioVoice {
  ALuint id = 0;
};

// A failed step undoes the earlier ones, the context before its device, so nothing stays open when
// null is returned.
std::unique_ptr<OpenALAudioDevice> OpenALAudioDevice::Open() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::unique_ptr<OpenALAudioDevice>(new OpenALAudioDevice(device, context));
}

#ifdef __EMSCRIPTEN__
// The browser's OpenAL plays through WebAudio and has no loopback device: films are made on
// the desktop.
std::unique_ptr<OpenALAudioDevice> OpenALAudioDevice::OpenLoopback(int) { return nullptr; }
bool OpenALAudioDevice::RenderSamples(int16_t*, int) { return false; }
#else
namespace {
// Extension functions are looked up by name at run time and may be null.
LPALCRENDERSAMPLESSOFT RenderSamplesFunction() {
  return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
}
}  // namespace

std::unique_ptr<OpenALAudioDevice> OpenALAudioDevice::OpenLoopback(int sampleRate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  auto openLoopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  if (!openLoopback || !supported || !RenderSamplesFunction()) return nullptr;
  ALCdevice* device = openLoopback(nullptr);
  if (!device) return nullptr;
  // Asked before the context is made, since a loopback device mixes only in formats it supports.
  if (!supported(device, sampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
    alcCloseDevice(device);
    return nullptr;
  }
  const ALCint attributes[] = {
      ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, sampleRate, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  auto made = std::unique_ptr<OpenALAudioDevice>(new OpenALAudioDevice(device, context));
  // Set only here, so RenderSamples turns away a device made by Open, which AL cannot render from.
  made->loopback_ = true;
  return made;
}

bool OpenALAudioDevice::RenderSamples(int16_t* out, int frames) {
  if (!loopback_ || frames < 0) return false;
  // The function pointer needs no null check, because OpenLoopback gives no device without it.
  RenderSamplesFunction()(device_, out, frames);
  return true;
}
#endif

OpenALAudioDevice::OpenALAudioDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
  const ALCchar* n = alcGetString(device_, ALC_DEVICE_SPECIFIER);
  name_ = n ? n : "";
  // AL keeps an error until it is read, so an old one would be blamed on the first one-shot
  // source.
  alGetError();
  alListener3f(AL_POSITION, 0, 0, 0);
  alListenerf(AL_GAIN, 1);
  for (int i = 0; i < kOneShotSources; ++i) {
    OneShot slot;
    alGenSources(1, &slot.id);
    // The pool keeps the slots made so far; it may be shorter than kOneShotSources or even empty.
    if (Failed("creating a one-shot source")) break;
    alSourcei(slot.id, AL_SOURCE_RELATIVE, AL_TRUE);
    oneShots_.push_back(std::move(slot));
  }
}

// Sources go first, then buffers, then the context. The voices hold the AL ids, so they are read
// before ForgetAll drops them.
OpenALAudioDevice::~OpenALAudioDevice() {
  for (AudioSource* s : sources_)
    if (Voice* v = Find(*s)) {
      alSourceStop(v->id);
      alDeleteSources(1, &v->id);
    }
  ForgetAll();
  for (auto& slot : oneShots_) {
    alSourceStop(slot.id);
    alDeleteSources(1, &slot.id);
  }
  oneShots_.clear();
  for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
  buffers_.clear();
  // A context must not be current when it is destroyed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

// Reading the error also clears it, so it may stem from any AL call since the last check, not just
// the latest. After 20 logged errors it still returns true but stays quiet.
bool OpenALAudioDevice::Failed(const char* what) const {
  ALenum err = alGetError();
  if (err == AL_NO_ERROR) return false;
  if (errorsLogged_ < 20) {
    ++errorsLogged_;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", unsigned(err));
    Log::Error(std::string("OpenAL: ") + what + " failed (" + code + ")");
  }
  return true;
}

// The cast is used only after the device check: a voice made by another device has a different
// type behind it.
OpenALAudioDevice::Voice* OpenALAudioDevice::Find(const AudioSource& source) const {
  auto* v = static_cast<Voice*>(source.voice_.get());
  return v && v->device == this ? v : nullptr;
}

// Tracks the voice even when AL gave no source, so later calls find it and do not try again.
OpenALAudioDevice::Voice& OpenALAudioDevice::VoiceFor(AudioSource& source) {
  if (Voice* v = Find(source)) return *v;
  auto made = std::make_unique<Voice>();
  Voice& v = *made;
  alGenSources(1, &v.id);
  if (!Failed("creating a source"))
    alSourcei(v.id, AL_SOURCE_RELATIVE, AL_TRUE);
  else
    v.id = 0;
  Track(source, std::move(made));
  return v;
}

// Returns 0 when the clip cannot be played. The cache key is a bare address, so the weak pointer
// decides whether an entry still belongs to this clip.
ALuint OpenALAudioDevice::BufferFor(const AudioClipPtr& clip) {
  auto it = buffers_.find(clip.get());
  if (it != buffers_.end()) {
    if (it->second.clip.lock() == clip) return it->second.id;
    // A freed clip's address came back for a new one.
    alDeleteBuffers(1, &it->second.id);
    buffers_.erase(it);
  }
  if (clip->samples.empty() || clip->sampleRate <= 0) {
    Log::Warning("Audio clip '" + clip->name + "' has no samples");
    return 0;
  }
  Buffer b;
  b.clip = clip;
  alGenBuffers(1, &b.id);
  if (Failed("creating a buffer")) return 0;
  alBufferData(b.id, AL_FORMAT_MONO16, clip->samples.data(), ALsizei(clip->samples.size() * sizeof(int16_t)),
               clip->sampleRate);
  if (Failed("filling a buffer")) {
    alDeleteBuffers(1, &b.id);
    return 0;
  }
  buffers_[clip.get()] = b;
  return b.id;
}

void OpenALAudioDevice::Play(AudioSource& source) {
  Voice& v = VoiceFor(source);
  if (!v.id || !source.clip()) return;
  alSourceStop(v.id);
  // Unbound before BufferFor, which may delete a stale buffer. If the new clip has no buffer, the
  // source stays silent.
  alSourcei(v.id, AL_BUFFER, 0);
  ALuint buffer = BufferFor(source.clip());
  if (!buffer) return;
  alSourcei(v.id, AL_BUFFER, ALint(buffer));
  alSourcei(v.id, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
  alSourcef(v.id, AL_PITCH, std::max(0.0f, source.pitch()));
  alSourcef(v.id, AL_GAIN, GainOf(source));
  alSourcePlay(v.id);
  Failed("playing a clip");
}

void OpenALAudioDevice::StopOneShots(const AudioSource& owner) {
  for (auto& slot : oneShots_)
    if (slot.owner == &owner) {
      alSourceStop(slot.id);
      alSourcei(slot.id, AL_BUFFER, 0);
      slot.owner = nullptr;
      slot.clip.reset();
    }
}

void OpenALAudioDevice::Stop(AudioSource& source) {
  if (Voice* v = Find(source); v && v->id) {
    alSourceStop(v->id);
    // Unbound so the buffer can go once the clip is dropped.
    alSourcei(v->id, AL_BUFFER, 0);
  }
  StopOneShots(source);
  Failed("stopping a source");
}

void OpenALAudioDevice::PlayOneShot(AudioSource& source, AudioClipPtr clip, float volume) {
  if (oneShots_.empty()) return;
  VoiceFor(source);  // so Release finds this source's one-shots
  ALuint buffer = BufferFor(clip);
  if (!buffer) return;
  OneShot* slot = nullptr;
  for (auto& s : oneShots_) {
    ALint state = AL_STOPPED;
    alGetSourcei(s.id, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
      slot = &s;
      break;
    }
    // Remembers the oldest slot in case none is free: with 16 playing slots started as 5 to 20,
    // number 5 is cut off. A free slot ends the search at once.
    if (!slot || s.started < slot->started) slot = &s;
  }
  alSourceStop(slot->id);
  alSourcei(slot->id, AL_BUFFER, ALint(buffer));
  alSourcef(slot->id, AL_PITCH, std::max(0.0f, source.pitch()));
  // Kept without the master volume, so Update can apply the current master each frame without
  // compounding it.
  slot->volume = std::max(0.0f, volume);
  alSourcef(slot->id, AL_GAIN, slot->volume * (source.music ? musicVolume : sfxVolume));
  alSourcePlay(slot->id);
  // From here the slot follows its new owner, and a Stop on the previous one no longer touches it.
  slot->owner = &source;
  slot->clip = std::move(clip);
  slot->started = ++oneShotCount_;
  Failed("playing a one-shot");
}

bool OpenALAudioDevice::IsPlaying(const AudioSource& source) const {
  const Voice* v = Find(source);
  if (!v || !v->id) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(v->id, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OpenALAudioDevice::SetPitch(AudioSource& source, float pitch) {
  float p = std::max(0.0f, pitch);
  if (Voice* v = Find(source); v && v->id) alSourcef(v->id, AL_PITCH, p);
  // One-shots share their owner's pitch, also while they play.
  for (auto& slot : oneShots_)
    if (slot.owner == &source) alSourcef(slot.id, AL_PITCH, p);
  Failed("setting the pitch");
}

void OpenALAudioDevice::Release(AudioSource& source) {
  // Slots point at their owner, so they are cleared before the source goes away; Update would
  // otherwise follow a dangling pointer.
  StopOneShots(source);
  if (Voice* v = Find(source); v && v->id) {
    alSourceStop(v->id);
    alDeleteSources(1, &v->id);
  }
  Forget(source);
  Failed("releasing a source");
}

void OpenALAudioDevice::FreeUnusedBuffers() {
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.id);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

// Refreshes what may have changed since the last frame. AL advances playback by itself, so
// gameTime is not read.
void OpenALAudioDevice::Update(double gameTime) {
  // Loop, volume and master volumes are read while playing.
  for (AudioSource* s : sources_)
    if (Voice* v = Find(*s); v && v->id) {
      alSourcei(v->id, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
      alSourcef(v->id, AL_GAIN, GainOf(*s));
    }
  for (auto& slot : oneShots_) {
    if (!slot.owner) continue;
    ALint state = AL_STOPPED;
    alGetSourcei(slot.id, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
      alSourcef(slot.id, AL_GAIN, slot.volume * (slot.owner->music ? musicVolume : sfxVolume));
    } else {
      // Unbinding and dropping the clip come before FreeUnusedBuffers, so a one-shot that held the
      // last reference has its buffer freed in the same update.
      alSourcei(slot.id, AL_BUFFER, 0);
      slot.owner = nullptr;
      slot.clip.reset();
    }
  }
  FreeUnusedBuffers();
  Failed("updating sources");
}

}  // namespace engine
