/*
 * Synthesizes a seeded loop of drums, bass, pad and lead, and plays it through a component. Make
 * walks the bars and has the voice functions add their samples into one Track per part, then sums
 * the tracks into a clip. Loop keeps that clip for the whole process, and MusicPlayer asks for it
 * only when Apply finds music wanted and its source idle. One noise generator feeds snare, hat and
 * lead in turn, so adding, moving or dropping a hit changes the later draws, the melody included.
 */
#include "content/MusicLoop.h"

#include <mutex>

#include "content/SynthParts.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "profile/Settings.h"

using engine::AudioClipPtr;
using namespace synth;

namespace {

// Equal temperament from MIDI note 69 at 440 Hz: twelve steps double the frequency, so note 45
// gives 440 * 2^-2 = 110 Hz.
float NoteHz(int midi) { return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f); }

// Everything is written round the loop: a note that rings past the end goes on at the start,
// so the loop has no seam to hide.
struct Track {
  std::vector<float> x;
  // The track must be given its full length before the first Add: an empty one would make this a
  // remainder by zero.
  void Add(size_t at, float v) { x[at % x.size()] += v; }
};

void Kick(Track& t, size_t at, float level) {
  float phase = 0;
  for (size_t i = 0; i < size_t(0.35f * kRate); ++i) {
    const float s = float(i) / kRate;
    // The pitch falls from 130 Hz towards 45; after 0.03 s it is 45 + 85 / e, about 76 Hz. Summing
    // the phase step by step keeps the wave continuous while the pitch moves.
    const float hz = 45 + 85 * std::exp(-s / 0.03f);
    phase += kTwoPi * hz / kRate;
    t.Add(at + i, level * std::sin(phase) * std::exp(-s / 0.12f));
  }
}

void Snare(Track& t, Noise& rng, size_t at, float level) {
  Resonator body(190, 40);
  OnePole bright(5000), low(400);
  for (size_t i = 0; i < size_t(0.25f * kRate); ++i) {
    const float s = float(i) / kRate;
    const float w = rng.White();
    // Just the first 40 samples strike the resonator, which then rings on by itself under the
    // fading noise.
    const float hit = i < 40 ? w : 0.0f;
    t.Add(at + i, level * (low.High(bright.Low(w)) * 0.6f * std::exp(-s / 0.06f) + 4 * body.Step(hit)));
  }
}

void Hat(Track& t, Noise& rng, size_t at, float level, float decay) {
  OnePole cut(7000);
  // Six decay times bring the level down to e^-6, about 0.25%, so stopping there leaves no click.
  for (size_t i = 0; i < size_t(decay * 6 * kRate); ++i) {
    const float s = float(i) / kRate;
    t.Add(at + i, level * cut.High(rng.White()) * std::exp(-s / decay));
  }
}

// A round bass note: a sine with a touch of its second and third harmonics, plucked.
void Bass(Track& t, size_t at, int midi, float seconds, float level) {
  const float hz = NoteHz(midi);
  const size_t len = size_t(seconds * kRate);
  for (size_t i = 0; i < len; ++i) {
    const float s = float(i) / kRate;
    const float p = kTwoPi * hz * s;
    // The last 0.02 s ramp down so the note ends without a click. The release is added to i, not
    // taken from len, because an unsigned len shorter than it would wrap round.
    const float release = i + size_t(0.02f * kRate) > len ? float(len - i) / (0.02f * kRate) : 1.0f;
    t.Add(at + i, level * release * (std::sin(p) + 0.3f * std::sin(2 * p) + 0.1f * std::sin(3 * p)) *
                      Envelope(s, 0.005f, 0.5f));
  }
}

// A soft pad chord: two slightly detuned, filtered saws per note, swelling in and fading.
void Pad(Track& t, size_t at, const std::vector<int>& notes, float seconds, float level) {
  const size_t len = size_t(seconds * kRate), tail = size_t(0.4f * kRate);
  for (int midi : notes) {
    for (float detune : {0.997f, 1.003f}) {
      const float hz = NoteHz(midi) * detune;
      OnePole warm(1100), warm2(1400);
      float phase = 0;
      for (size_t i = 0; i < len + tail; ++i) {
        phase += hz / kRate;
        phase -= std::floor(phase);
        const float saw = 2 * phase - 1;
        const float s = float(i) / kRate;
        const float in = std::min(1.0f, s / 0.25f);
        // The tail runs past the chord's length, so each bar's pad fades out under the next one's
        // swell, and the last bar's under the first.
        const float out = i < len ? 1.0f : 1.0f - float(i - len) / float(tail);
        t.Add(at + i, level * in * out * warm2.Low(warm.Low(saw)));
      }
    }
  }
}

// A plucked string (a short delay line that loses its brightness): the lead.
void Pluck(Track& t, Noise& rng, size_t at, int midi, float level) {
  const size_t period = std::max<size_t>(2, size_t(kRate / NoteHz(midi)));
  std::vector<float> line(period);
  for (float& v : line) v = rng.White();
  const size_t len = size_t(0.9f * kRate);
  for (size_t i = 0; i < len; ++i) {
    const size_t k = i % period;
    const float out = line[k];
    // Averaging neighbours dulls the noise on each pass and 0.996 drains it, while the repeat
    // every `period` samples gives the pitch.
    line[k] = 0.5f * (line[k] + line[(k + 1) % period]) * 0.996f;
    t.Add(at + i, level * out);
  }
}

}  // namespace

namespace music {

AudioClipPtr Make(uint32_t seed) {
  Noise rng(Mix(seed, 30, 0));
  const float beat = 60.0f / kBeatsPerMinute;
  const size_t n = size_t(LoopSeconds() * kRate);
  auto at = [&](float beats) { return size_t(beats * beat * kRate); };
  Track drums{std::vector<float>(n, 0.0f)}, bass{std::vector<float>(n, 0.0f)}, pad{std::vector<float>(n, 0.0f)},
      lead{std::vector<float>(n, 0.0f)};

  // A minor: Am7, Fmaj7, Cmaj7, G, twice; roots for the bass.
  const std::vector<std::vector<int>> chords = {{57, 60, 64, 67}, {53, 57, 60, 64}, {48, 52, 55, 59}, {55, 59, 62, 67}};
  const int roots[] = {45, 41, 48, 43};
  // The lead's notes: A minor pentatonic over two octaves.
  const int scale[] = {69, 72, 74, 76, 79, 81, 84};

  for (int bar = 0; bar < kBars; ++bar) {
    const float b0 = float(bar * kBeatsPerBar);
    const int c = bar % 4;
    for (int beatInBar = 0; beatInBar < kBeatsPerBar; ++beatInBar) {
      const float b = b0 + float(beatInBar);
      if (beatInBar == 0 || beatInBar == 2) Kick(drums, at(b), 0.7f);
      if (beatInBar == 2 && bar % 2 == 1) Kick(drums, at(b + 0.5f), 0.6f);
      if (beatInBar == 1 || beatInBar == 3) Snare(drums, rng, at(b), 0.55f);
      // Swung eighths on the hat, the off-beat one softer.
      Hat(drums, rng, at(b), 0.35f, 0.03f);
      Hat(drums, rng, at(b + 0.58f), 0.22f, 0.02f);
    }
    // The four notes start at beats 0, 1.5, 2 and 3.5 and end by 1.4, 1.95, 2.9 and 3.95, so none
    // overlaps the next.
    Bass(bass, at(b0), roots[c], beat * 1.4f, 0.5f);
    Bass(bass, at(b0 + 1.5f), roots[c], beat * 0.45f, 0.35f);
    Bass(bass, at(b0 + 2), roots[c] + 12, beat * 0.9f, 0.35f);
    Bass(bass, at(b0 + 3.5f), roots[c] + 7, beat * 0.45f, 0.3f);
    Pad(pad, at(b0), chords[size_t(c)], beat * 4, 0.1f);
    // The lead plays in the second half, a seeded phrase of eighths with rests.
    if (bar >= 4) {
      for (int e = 0; e < 8; ++e) {
        if (rng.White() < -0.2f) continue;
        // The clamp keeps the index within the seven notes even if the draw returns its upper end,
        // 7.
        const int note = scale[size_t(std::clamp(int(rng.Range(0, 7)), 0, 6))];
        Pluck(lead, rng, at(b0 + 0.5f * float(e)), note, 0.6f);
      }
    }
  }
  std::vector<float> mix(n);
  for (size_t i = 0; i < n; ++i) mix[i] = drums.x[i] + bass.x[i] + pad.x[i] + lead.x[i];
  StartAtZeroCrossing(mix);
  return Finish("music_loop", mix, 0.7f);
}

AudioClipPtr Loop() {
  static AudioClipPtr made;
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  // The lock is held while the loop is made, so a second caller waits for the clip instead of
  // making another.
  if (!made) made = Make(20240611u);
  return made;
}

}  // namespace music

void MusicPlayer::Start() { Apply(); }

void MusicPlayer::Apply() {
  engine::AudioSource* audio = audioSource.Get();
  if (!audio) return;
  if (!Settings::Music || inFilm) {
    audio->Stop();
    return;
  }
  // Calling Apply again while the loop plays leaves it running instead of starting it over.
  if (audio->isPlaying()) return;
  audio->SetClip(music::Loop());
  audio->Play();
}

std::unique_ptr<engine::Component> MusicPlayer::Clone() const {
  auto copy = std::make_unique<MusicPlayer>();
  copy->inFilm = inFilm;
  return copy;
}

MusicPlayer* MusicPlayer::AddTo(engine::Scene& scene) {
  engine::GameObject* o = scene.CreateObject("Music");
  auto* audio = o->AddComponent<engine::AudioSource>();
  audio->loop = true;
  audio->music = true;
  auto* player = o->AddComponent<MusicPlayer>();
  player->audioSource.Reset(audio);
  return player;
}
