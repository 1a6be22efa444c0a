/*
 * Records a camera placement at a time stamp; Clone copies the time, position, rotation and field
 * of view, but not the icon.
 */
#include "replay/CameraKeyFrame.h"

#include "engine/Transform.h"

void CameraKeyFrame::Set(float t, float fv) {
  time = t;
  pos = transform().position();
  rot = transform().rotation();
  fov = fv;
}

std::unique_ptr<engine::Component> CameraKeyFrame::Clone() const {
  auto copy = std::make_unique<CameraKeyFrame>();
  copy->time = time;
  copy->pos = pos;
  copy->rot = rot;
  copy->fov = fov;
  return copy;
}
