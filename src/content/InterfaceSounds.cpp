/*
 * Synthesizes the interface's clips in memory and plays the one that matches each widget use. The
 * clips are made on the first use and shared by the listeners, while each listener keeps its own
 * volume and slider timing. AddTo puts the listener and its audio source on one object and links
 * them; without that link OnWidgetUsed stays silent.
 */
#include "content/InterfaceSounds.h"

#include "content/SynthParts.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

using engine::AudioClipPtr;
using namespace synth;

namespace {

// A plucked note: a sine with a little of its octave, a fast attack and a short fade.
AudioClipPtr Blip(const std::string& name, std::vector<float> notesHz, float noteSeconds, float decay) {
  const size_t perNote = size_t(noteSeconds * kRate);
  // The last note gets a tail of four decays: two notes of 0.05 s with a decay of 0.03 s give 0.1
  // + 0.12 = 0.22 s.
  std::vector<float> x(perNote * notesHz.size() + size_t(decay * 4 * kRate), 0.0f);
  for (size_t k = 0; k < notesHz.size(); ++k)
    for (size_t i = 0; i + k * perNote < x.size(); ++i) {
      const float t = float(i) / kRate;
      const float phase = kTwoPi * notesHz[k] * t;
      // Samples are added, not assigned, because an earlier note still rings when the next one
      // starts.
      x[i + k * perNote] += (std::sin(phase) + 0.25f * std::sin(2 * phase)) * Envelope(t, 0.002f, decay);
    }
  return Finish(name, x, 0.6f);
}

// A dry tick: a burst of noise through a resonance, like a plastic key.
AudioClipPtr Tick(const std::string& name, uint32_t seed, float hz, float seconds) {
  Noise rng(seed);
  Resonator body(hz, hz * 0.15f);
  std::vector<float> x(size_t(seconds * kRate), 0.0f);
  for (size_t i = 0; i < x.size(); ++i) {
    const float t = float(i) / kRate;
    // Noise feeds the resonance for the first 1.5 ms only; what follows is its ringing.
    const float burst = t < 0.0015f ? rng.White() : 0.0f;
    x[i] = (6 * body.Step(burst) + 0.3f * burst) * Envelope(t, 0.0003f, seconds / 5);
  }
  return Finish(name, x, 0.6f);
}

}  // namespace

InterfaceSounds::Clips InterfaceSounds::Make(uint32_t seed) {
  Clips c;
  // The differing second argument gives the two ticks separate noise seeds from one base seed.
  c.press = Tick("ui_press", Mix(seed, 1, 0), 1800, 0.06f);
  c.toggleOn = Blip("ui_toggle_on", {660, 990}, 0.05f, 0.03f);
  c.toggleOff = Blip("ui_toggle_off", {990, 660}, 0.05f, 0.03f);
  c.slide = Tick("ui_slide", Mix(seed, 2, 0), 2600, 0.03f);
  c.choose = Blip("ui_choose", {880}, 0.04f, 0.025f);
  return c;
}

const InterfaceSounds::Clips& InterfaceSounds::Shared() {
  static const Clips clips = Make(20240611u);
  return clips;
}

void InterfaceSounds::OnWidgetUsed(const engine::Widget& widget, engine::WidgetUse use) {
  engine::AudioSource* audio = audioSource.Get();
  if (!audio) return;
  const Clips& clips = Shared();
  // A slide leaves its pitch on the shared source, so the other sounds set it back first.
  if (use != engine::WidgetUse::Slide) audio->SetPitch(1);
  switch (use) {
    case engine::WidgetUse::Press: audio->PlayOneShot(clips.press, volume); break;
    case engine::WidgetUse::ToggleOn: audio->PlayOneShot(clips.toggleOn, volume); break;
    case engine::WidgetUse::ToggleOff: audio->PlayOneShot(clips.toggleOff, volume); break;
    case engine::WidgetUse::Choose: audio->PlayOneShot(clips.choose, volume); break;
    case engine::WidgetUse::Slide: {
      // A drag moves the value in every frame; a tick in each would buzz.
      const long frame = engine().time().frameCount;
      // After a tick in frame 100 the next can come in frame 104. The timer belongs to the
      // listener, so two sliders share it.
      if (frame - lastSlideFrame_ < kSlideFrames) return;
      lastSlideFrame_ = frame;
      const auto* slider = dynamic_cast<const engine::Slider*>(&widget);
      // A widget that is no slider counts as halfway, giving a pitch of 0.8 + 0.6 * 0.5 = 1.1.
      const float along = slider ? slider->normalizedValue() : 0.5f;
      // The tick rises with the value; a one-shot takes the source's pitch as it is played.
      audio->SetPitch(0.8f + 0.6f * along);
      audio->PlayOneShot(clips.slide, 0.7f * volume);
      break;
    }
  }
}

std::unique_ptr<engine::Component> InterfaceSounds::Clone() const {
  // The audio source is not carried over: the copy makes no sound until its reference is set.
  auto copy = std::make_unique<InterfaceSounds>();
  copy->volume = volume;
  return copy;
}

InterfaceSounds* InterfaceSounds::AddTo(engine::Scene& scene) {
  engine::GameObject* o = scene.CreateObject("InterfaceSounds");
  auto* audio = o->AddComponent<engine::AudioSource>();
  auto* sounds = o->AddComponent<InterfaceSounds>();
  sounds->audioSource.Reset(audio);
  return sounds;
}
