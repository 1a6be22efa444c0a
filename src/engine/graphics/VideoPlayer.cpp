/*
 * Keeps a playback clock for a clip and has the clip paint the frame for that time into the target
 * texture. Update moves the clock only while playing, restarts it for a replaced clip, then
 * repaints through ShowFrame.
 */
#include "engine/graphics/VideoPlayer.h"

#include <cmath>

#include "engine/Engine.h"

namespace engine {

void VideoPlayer::Awake() {
  if (!targetTexture) {
    targetTexture = std::make_shared<Texture>(256, 144, Color::Black());
    targetTexture->name = "VideoPlayer";
  }
  shownClip_ = clip.get();
  if (playOnAwake) Play();
}

void VideoPlayer::Play() {
  playing_ = true;
  ShowFrame();
}

void VideoPlayer::Stop() {
  playing_ = false;
  time_ = 0;
  ShowFrame();
}

void VideoPlayer::Update() {
  if (clip.get() != shownClip_) {  // a replaced clip starts from its beginning
    shownClip_ = clip.get();
    time_ = 0;
  } else if (!playing_) {
    return;  // a stopped or paused player keeps its last frame
  } else if (clip) {
    time_ += unscaledTime ? engine().time().unscaledDeltaTime : engine().time().deltaTime;
    float length = std::max(clip->length, 1e-3f);
    if (time_ >= length) {
      if (loop) {
        // Keeps the overshoot: 10.3 s into a 10 s clip goes on at 0.3 s.
        time_ = std::fmod(time_, length);
      } else {
        time_ = length;
        playing_ = false;
      }
    }
  }
  ShowFrame();
}

void VideoPlayer::ShowFrame() {
  if (clip && clip->renderFrame && targetTexture) clip->renderFrame(*targetTexture, time_);
}

}  // namespace engine
