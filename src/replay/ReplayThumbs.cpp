/*
 * Rebuilds the overlay from the recording on each call, so jumping to another frame leaves no old
 * trail behind.
 */
#include "replay/ReplayThumbs.h"

#include <algorithm>

#include "replay/ReplayRecording.h"

void ReplayThumbs::ShowThumbsOf(const ReplayRecording& recording, int f) const {
  engine::InputOverlay* overlay = inputOverlay.Get();
  if (!overlay || !overlay->visible() || recording.thumbs.empty()) return;
  const int c = std::clamp(f, 0, recording.frameCount() - 1);
  // Walks back while frames are within the trail time: with stamps 1.0, 1.4, 1.6, 1.8 and c = 3,
  // first stops at 1, so the trail gets frames 1 and 2 and frame 3 becomes the value.
  int first = c;
  while (first > 0 && recording.timeStamps[c] - recording.timeStamps[first - 1] <= kThumbTrailSeconds) --first;
  overlay->left.trail.clear();
  overlay->right.trail.clear();
  for (int i = first; i < c; ++i) {
    overlay->left.trail.push_back(recording.thumbs[i].left);
    overlay->right.trail.push_back(recording.thumbs[i].right);
  }
  const ThumbSample now = recording.thumbs[c];
  overlay->left.value = now.left;
  overlay->right.value = now.right;
  if (overlay->buttons.size() != 3) overlay->buttons = {{"Push"}, {"Left"}, {"Right"}};
  overlay->buttons[0].held = now.held(ThumbSample::Push);
  overlay->buttons[1].held = now.held(ThumbSample::TurnLeft);
  overlay->buttons[2].held = now.held(ThumbSample::TurnRight);
}
