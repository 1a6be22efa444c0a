#pragma once
// A camera key frame of the replay editor: where the free camera stood, how it looked and its
// field of view at one time stamp of the recording. Lives on its own object, copied from the
// replay's template.
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

class CameraKeyFrame : public engine::Behaviour {
 public:
  float time = 0;  // a time stamp of the recording
  engine::Vec3 pos{};
  engine::Quat rot{};
  float fov = 0;                    // degrees
  engine::Ref<engine::Image> icon;  // its marker on the editor's timeline

  // Takes the time stamp and field of view given and its own object's world placement.
  void Set(float t, float fv);

  std::unique_ptr<engine::Component> Clone() const override;
};
