#pragma once
// Where a clip's energy lies: the shares below 250 Hz, from 250 Hz to 2 kHz and above, and the
// centroid of its frequencies, averaged over 2048-sample Hann windows (a clip shorter than a
// window is measured in one, padded with silence). The sound sheet prints it; tests hold clips
// to it.
#include "engine/audio/AudioClip.h"

namespace engine {

struct ClipBands {
  double low = 0, mid = 0, high = 0;  // shares of the energy, together 1 (all 0 for silence)
  double centroidHz = 0;
};

ClipBands MeasureBands(const AudioClip& clip);

}  // namespace engine
