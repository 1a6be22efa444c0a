#pragma once
// Video clips and the player that shows them. A clip is a frame generator: it paints the frame
// at a time into a texture (the game's clips are made by code, not decoded from files). The
// player paints the current frame into its target texture every frame tick, so a RawImage that
// shows the texture plays the video.
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/graphics/Texture.h"

namespace engine {

struct VideoClip {
  std::string name;
  float length = 1;  // seconds
  // Paints the frame at `t` seconds (0..length) into the texture.
  std::function<void(Texture&, float t)> renderFrame;
};

using VideoClipPtr = std::shared_ptr<VideoClip>;

class VideoPlayer : public Behaviour {
 public:
  // The clip to show; it can be replaced at any time and the new one starts from its beginning.
  VideoClipPtr clip;
  bool loop = true;
  bool playOnAwake = true;
  // Plays on in real time while game time stands still (an ad over a stopped game).
  bool unscaledTime = false;
  // Where the frames go; a 256 x 144 texture is made at creation when none is set.
  TexturePtr targetTexture;

  bool isPlaying() const { return playing_; }
  // Starts from the beginning (or goes on after a Pause).
  void Play();
  // Stops and rewinds to the first frame.
  void Stop();
  void Pause() { playing_ = false; }
  // Seconds into the current clip.
  float time() const { return time_; }

  void Awake() override;
  void Update() override;

 private:
  void ShowFrame();
  VideoClip* shownClip_ = nullptr;
  float time_ = 0;
  bool playing_ = false;
};

}  // namespace engine
