/*
 * Keeps the camera key frames in time order and removes, trims or shifts them, with their timeline
 * icons, as the recording changes. A reference may be empty, so it is looked up before its object
 * is used, and scene objects are destroyed before the references to them go.
 */
#include "replay/ReplayCameraPath.h"

#include "engine/Scene.h"
#include "replay/CameraKeyFrame.h"

void ReplayCameraPath::ReorganizeCamFrames() {
  std::vector<engine::Ref<CameraKeyFrame>> sorted;
  while (!CameraKeyFrames.empty()) {
    // Selection sort into a new list. An empty reference takes the current least and so is never
    // smaller: such entries go last.
    float least = 3.4028235e38f;
    size_t chosen = 0;
    for (size_t i = 0; i < CameraKeyFrames.size(); ++i) {
      const float time = CameraKeyFrames[i] ? CameraKeyFrames[i]->time : least;
      if (time < least) {
        least = time;
        chosen = i;
      }
    }
    sorted.push_back(CameraKeyFrames[chosen]);
    CameraKeyFrames.erase(CameraKeyFrames.begin() + static_cast<long>(chosen));
  }
  CameraKeyFrames = std::move(sorted);
}

bool ReplayCameraPath::hasNextCamKeyFrame() const {
  return currentCameraKeyFrame + 1 < static_cast<int>(CameraKeyFrames.size());
}

void ReplayCameraPath::RemoveKeyFrames(engine::Scene& scene) {
  for (auto& icon : kficons)
    if (engine::Image* image = icon.Get()) scene.Destroy(image->gameObject());
  for (auto& frame : CameraKeyFrames)
    if (CameraKeyFrame* keyFrame = frame.Get()) scene.Destroy(keyFrame->gameObject());
  CameraKeyFrames.clear();
  kficons.clear();
}

void ReplayCameraPath::RemoveKeyFramesAfter(float last, engine::Scene& scene) {
  for (auto it = CameraKeyFrames.begin(); it != CameraKeyFrames.end();) {
    CameraKeyFrame* k = it->Get();
    if (k && k->time <= last) {
      ++it;
      continue;
    }
    if (k) {
      if (engine::Image* icon = k->icon.Get()) scene.Destroy(icon->gameObject());
      scene.Destroy(k->gameObject());
    }
    it = CameraKeyFrames.erase(it);
  }
  // An index past the cut would read beyond the list, so the path starts over at 0.
  if (currentCameraKeyFrame >= static_cast<int>(CameraKeyFrames.size())) currentCameraKeyFrame = 0;
}

void ReplayCameraPath::ShiftKeyFrames(float by) {
  for (auto& ref : CameraKeyFrames)
    if (CameraKeyFrame* k = ref.Get()) k->time += by;
}
