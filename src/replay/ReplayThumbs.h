#pragma once
// The input overlay in the replay editor: the player's thumbs on the frame shown, and their
// trail over the moments before it.
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

class ReplayRecording;

struct ReplayThumbs {
  // How far back the overlay's trail reaches, in seconds of the recording.
  static constexpr float kThumbTrailSeconds = 0.5f;

  engine::Ref<engine::InputOverlay> inputOverlay;  // the thumbs of the frame shown, when switched on

  // Fills the overlay, when it is shown, from frame f and the trail before it.
  void ShowThumbsOf(const ReplayRecording& recording, int f) const;
};
