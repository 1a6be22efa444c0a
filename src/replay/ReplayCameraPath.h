#pragma once
// The replay editor's camera path: camera key frames kept sorted by time, each with a marker
// icon on the timeline. The replay creates their scene objects (AddCameraKeyFrame) and
// removes them here.
#include <vector>

#include "engine/Ref.h"
#include "engine/ui/Widget.h"

class CameraKeyFrame;

namespace engine {
class Scene;
}

class ReplayCameraPath {
 public:
  engine::Ref<CameraKeyFrame> key;          // template copied for each new key frame
  engine::Ref<engine::Image> keyFrameIcon;  // template copied for each marker icon
  std::vector<engine::Ref<CameraKeyFrame>> CameraKeyFrames;
  int currentCameraKeyFrame = 0;  // the key frame the camera path is at
  bool PreviewMode = false;       // scrubbing moves the free camera along the key frames

  // Sorts the key frames by time; equal times keep their order.
  void ReorganizeCamFrames();
  bool hasNextCamKeyFrame() const;
  // Read-only view of the marker icons for the headless trace and tests.
  const std::vector<engine::Ref<engine::Image>>& KeyFrameIcons() const { return kficons; }

 protected:
  // Destroys every marker icon and key frame object and empties both lists.
  void RemoveKeyFrames(engine::Scene& scene);
  // Removes the key frames (and their icons) later than `last`.
  void RemoveKeyFramesAfter(float last, engine::Scene& scene);
  // Moves every key frame's time by the same amount.
  void ShiftKeyFrames(float by);

  std::vector<engine::Ref<engine::Image>> kficons;  // the marker icons placed since the last Reset
  float lastCamKeyFrameChange = 0;                  // game clock of the last key-frame advance during playback
};
