#include "replay/Replay.h"

#include "engine/Scene.h"
#include "profile/Settings.h"
#include "replay/CameraKeyFrame.h"

using engine::Quat;
using engine::Vec3;

void Replay::Start() {
  audioSource.Reset(gameObject()->GetComponent<engine::AudioSource>());
  Frequency = Settings::ReplayFreq;
}

float Replay::SamplingInterval() const {
  return 0.5f + static_cast<float>(Frequency) * -0.01f;
}

const std::string* Replay::InternTrigger(const std::string& trigger) {
  // Most samples repeat the previous name ("none"), so that case skips the hash look-up.
  if (!lastTrigger_ || *lastTrigger_ != trigger) lastTrigger_ = &*triggerNames_.insert(trigger).first;
  return lastTrigger_;
}

void Replay::SaveValue(float time, Vec3 pos, Quat rot, bool ground, const std::string& trigger, Quat board_rot,
                       float foot_ik, bool sw, bool cr, Quat ftruckRot, Quat btruckRot, bool grind, Vec3 frontfoot,
                       Vec3 backfoot) {
  // Every channel appends one element and, once full, overwrites its oldest one, so the
  // channels stay parallel and frame 0 is always the oldest kept frame.
  timeStamps.Append(time);
  positions.Append(pos);
  rotations.Append(rot);
  isgrounded.Append(ground);
  triggers.names_.Append(InternTrigger(trigger));
  boardrotation.Append(board_rot);
  footik.Append(foot_ik);
  switchStance.Append(sw);
  crouch.Append(cr);
  ftruckrotation.Append(ftruckRot);
  btruckrotation.Append(btruckRot);
  isgrinding.Append(grind);
  frontfootpos.Append(frontfoot);
  backfootpos.Append(backfoot);
}

void Replay::Reset() {
  timeStamps.Clear();
  currentCameraKeyFrame = 0;
  currentFrame = 0;
  PreviewMode = false;

  positions.Clear();
  rotations.Clear();
  isgrounded.Clear();
  switchStance.Clear();
  crouch.Clear();
  triggers.names_.Clear();
  boardrotation.Clear();
  footik.Clear();
  ftruckrotation.Clear();
  btruckrotation.Clear();
  isgrinding.Clear();
  frontfootpos.Clear();
  backfootpos.Clear();
  // No frame refers to a name any more.
  triggerNames_.clear();
  lastTrigger_ = nullptr;

  for (auto& icon : kficons)
    if (engine::Image* image = icon.Get()) scene().Destroy(image->gameObject());
  for (auto& frame : CameraKeyFrames)
    if (CameraKeyFrame* keyFrame = frame.Get()) scene().Destroy(keyFrame->gameObject());
  CameraKeyFrames.clear();
  kficons.clear();
}

size_t Replay::RecordingBytes() const {
  size_t bytes = timeStamps.capacityBytes() + positions.capacityBytes() + rotations.capacityBytes() +
                 isgrounded.capacityBytes() + switchStance.capacityBytes() + crouch.capacityBytes() +
                 triggers.capacityBytes() + boardrotation.capacityBytes() + footik.capacityBytes() +
                 ftruckrotation.capacityBytes() + btruckrotation.capacityBytes() + isgrinding.capacityBytes() +
                 frontfootpos.capacityBytes() + backfootpos.capacityBytes();
  for (const std::string& name : triggerNames_) bytes += sizeof(std::string) + name.capacity() + 2 * sizeof(void*);
  return bytes;
}
