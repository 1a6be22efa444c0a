#include "replay/Replay.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "menus/LoadSettings.h"
#include "profile/Settings.h"
#include "replay/CameraKeyFrame.h"
#include "skater/IKFootPlacement.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "grind/Spline.h"
#include "grind/SplineFollow.h"
#include "skater/SkController.h"

using engine::Quat;
using engine::Vec3;

void Replay::Start() {
  audioSource.Reset(gameObject()->GetComponent<engine::AudioSource>());
  Frequency = Settings::ReplayFreq;
}

float Replay::SamplingInterval() const { return 0.5f + static_cast<float>(Frequency) * -0.01f; }

void Replay::SaveValue(float time, Vec3 pos, Quat rot, bool ground, const std::string& trigger, Quat board_rot,
                       float foot_ik, bool sw, bool cr, Quat ftruckRot, Quat btruckRot, bool grind, Vec3 frontfoot,
                       Vec3 backfoot) {
  const ThumbSample thumbsNow = hasNextThumbs_ ? nextThumbs_ : ThumbSample::Read(Skater.Get());
  hasNextThumbs_ = false;
  AppendFrame({.timeStamps = time,
               .positions = pos,
               .rotations = rot,
               .isgrounded = ground,
               .switchStance = sw,
               .crouch = cr,
               .triggers = trigger,
               .boardrotation = board_rot,
               .footik = foot_ik,
               .ftruckrotation = ftruckRot,
               .btruckrotation = btruckRot,
               .isgrinding = grind,
               .frontfootpos = frontfoot,
               .backfootpos = backfoot,
               .thumbs = thumbsNow});
}

void Replay::ContinueFromLastStamp() {
  if (!timeStamps.empty()) stampOffset_ = timeStamps.back() - Now();
}

void Replay::Reset() {
  ClearFrames();
  stampOffset_ = 0;
  currentCameraKeyFrame = 0;
  currentFrame = 0;
  PreviewMode = false;

  RemoveKeyFrames(scene());
}

// ---------------------------------------------------------------------------------------------
// Playback

float Replay::Now() const { return engine().time().Now(); }

float Replay::TimeFactor(float timeStartedLerping, float lerpTime) const {
  // Two frames (or key frames) on one time stamp: the later one is reached at once.
  if (!(lerpTime > 0)) return 1;
  return engine::mathf::Clamp01((Now() - timeStartedLerping) / lerpTime);
}

Vec3 Replay::Percent(Vec3 start, Vec3 end, float p) { return start + (end - start) * p; }
Quat Replay::Percent(Quat start, Quat end, float p) { return Quat::Lerp(start, end, p); }
float Replay::Percent(float start, float end, float p) { return start + (end - start) * p; }

Vec3 Replay::Lerp(Vec3 start, Vec3 end, float timeStartedLerping, float lerpTime) const {
  return start + (end - start) * TimeFactor(timeStartedLerping, lerpTime);
}

float Replay::LerpValue(float start, float end, float timeStartedLerping, float lerpTime) const {
  return start + (end - start) * TimeFactor(timeStartedLerping, lerpTime);
}

Quat Replay::Slerp(Quat start, Quat end, float timeStartedLerping, float lerpTime) const {
  return Quat::Lerp(start, end, TimeFactor(timeStartedLerping, lerpTime));
}

void Replay::PlayRandomClip(const std::vector<engine::AudioClipPtr>& source, float volume) {
  engine::AudioSource* audio = audioSource.Get();
  if (!audio || source.empty()) return;
  audio->PlayOneShot(source[engine().random().Range(0, static_cast<int>(source.size()))], volume);
}

Surface Replay::GroundSurfaceAt(int f) const {
  if (f < 0 || f >= frameCount()) return Surface::Concrete;
  // The same probe as the live skater's: down from just above the wheels along the rider's up.
  const Vec3 up = rotations[f] * Vec3::Up();
  const engine::RaycastHit hit =
      scene().physics().Raycast(positions[f] + up * kGroundProbeLift, -up, kGroundProbeReach,
                                engine::kDefaultRaycastLayers & ~engine::LayerBit(kSkaterLayer));
  return hit.collider ? SurfaceFromNumber(hit.collider->material.surface) : Surface::Concrete;
}

const std::vector<engine::AudioClipPtr>& Replay::RollingClipsAt(int f) const {
  if (rollings.empty()) return rolling;
  return rollings.For(GroundSurfaceAt(f));
}

const std::vector<engine::AudioClipPtr>& Replay::GrindClipsAt(int f, bool& metalStrike) const {
  metalStrike = false;
  if (grinds.empty() || f < 0 || f >= frameCount()) return grind;
  const Spline* path = Spline::Nearest(scene(), positions[f], kGrindPathReach);
  if (!path) return grind;
  int first = 0;
  Vec3 along{};
  path->NearestSegment(positions[f], first, along);
  const bool sliding = SplineFollow::MeetsAcross(rotations[f] * Vec3::Forward(), along);
  const Surface surface = path->GrindSurface();
  metalStrike = surface == Surface::Metal && !sliding;
  if (sliding && !slides.For(surface).empty()) return slides.For(surface);
  return grinds.For(surface);
}

void Replay::PlayRollingAt(int f) {
  engine::AudioSource* audio = audioSource.Get();
  if (!audio) return;
  const std::vector<engine::AudioClipPtr>& clips = RollingClipsAt(f);
  if (!(audio->isPlaying() && std::find(clips.begin(), clips.end(), audio->clip()) != clips.end())) {
    SetRandomClip(clips);
    audio->Play();
  }
  const float speed = RecordedVelocity(f).Length();
  audio->SetPitch(playSpeed * SkController::RollingPitch(speed));
  audio->volume = SkController::RollingVolume(speed);
}

void Replay::SetRandomClip(const std::vector<engine::AudioClipPtr>& source) {
  engine::AudioSource* audio = audioSource.Get();
  if (!audio || source.empty()) return;
  audio->SetClip(source[engine().random().Range(0, static_cast<int>(source.size()))]);
}

void Replay::Play() {
  if (timeStamps.empty()) return;
  GoToFrame(currentFrame);
  StartedPlaying = Now() - timeStamps[currentFrame] / playSpeed;
  if (guiControls) guiControls->SetActive(false);
  isPlaying = !isPlaying;
  // Every way of pausing (the button, Space, the pad's A) gives the editing controls back.
  if (!isPlaying) ShowEditingControls();
  if (isPlaying) {
    // The frame shown glides from this moment on, and the camera segment it lies in is placed
    // where the playback clock stands, so neither jumps on the first tick.
    lastFrameChangeTime = Now();
    if (hasNextCamKeyFrame())
      if (CameraKeyFrame* a = CameraKeyFrames[currentCameraKeyFrame].Get())
        lastCamKeyFrameChange = StartedPlaying + a->time / playSpeed;
  }
  if (anim) anim->speed = playSpeed;
  if (engine::AudioSource* audio = audioSource.Get()) audio->SetPitch(playSpeed);
  if (SkaterAnim) SkaterAnim->speed = playSpeed;
  if (isgrounded[currentFrame]) {
    SetRandomClip(RollingClipsAt(currentFrame));
    if (engine::AudioSource* audio = audioSource.Get()) audio->Play();
  }
}

void Replay::Update() {
  const int count = frameCount();
  if (currentFrame + 1 >= count) {
    // Playback that runs into the end stops like a pause; later ticks leave the controls as
    // the player puts them.
    if (isPlaying) ShowEditingControls();
    isPlaying = false;
    if (engine::AudioSource* audio = audioSource.Get()) audio->Stop();
    if (inInReplayEditor && gui) gui->SetActive(true);
    return;
  }
  if (!isPlaying) return;
  const int k = currentFrame;
  const float next = timeStamps[k + 1];
  const float s = playSpeed;
  if (slider) slider->SetValue(static_cast<float>(k));

  const float duration = timeStamps[k + 1] / s - timeStamps[k] / s;
  transform().SetPosition(Lerp(positions[k], positions[k + 1], lastFrameChangeTime, duration));
  transform().SetRotation(Slerp(rotations[k], rotations[k + 1], lastFrameChangeTime, duration));
  PoseTrucks(*this, k);
  PoseFeet(*this, k);
  PoseBoardAndCharacter(*this, k);
  bursts_.Tick(scene(), *this, k, transform().position(), Now(), s);
  const bool wasGrounded = isgrounded[k];
  const bool wasGrinding = isgrinding[k];

  if (Now() - StartedPlaying < next / s) return;
  const int n = k + 1;
  currentFrame = n;
  lastFrameChangeTime = Now();
  bursts_.FrameReached(scene(), *this, n);
  ShowOnTimeline();
  ShowThumbs();
  IKFootPlacement* feet = FootPlacement.Get();
  if (feet) feet->FootWeight = footik[n] >= 1 ? 1.0f : 0.0f;
  if (anim) {
    anim->SetBool("IsGrounded", isgrounded[n]);
    anim->SetBool("Switch", switchStance[n]);
    anim->SetBool("Crouch", crouch[n]);
    anim->SetBool("IsGrinding", isgrinding[n]);
  }
  engine::AudioSource* audio = audioSource.Get();
  if (!wasGrounded && isgrounded[n]) {
    // As hard as the board came down from the flight's top: the same measure as the dust's, so a
    // landing that throws dust also slams.
    const float gravity = std::fabs(scene().physics().gravity().y);
    const float impact = replay_feedback::LandingImpact(*this, n, gravity);
    PlayRandomClip(land, SkController::LandingVolume(impact));
    if (impact >= SkController::kHardLandingSpeed) PlayRandomClip(slam, 0.5f * SkController::LandingVolume(impact));
    SetRandomClip(RollingClipsAt(n));
    if (audio) audio->Play();
  }
  if (wasGrinding) {
    // Leaving a grind onto the ground keeps the sound that plays.
    if (!isgrinding[n] && !isgrounded[n] && audio) audio->Stop();
  } else if (isgrinding[n]) {
    bool strike = false;
    SetRandomClip(GrindClipsAt(n, strike));
    if (strike) PlayRandomClip(grindStrike);
    if (audio) {
      audio->SetPitch(playSpeed);
      audio->volume = 1;
      audio->Play();
    }
  }
  // Rolling on follows the ground and the speed, as the live skater's does (a grind left onto
  // the ground keeps its sound for that frame).
  if (isgrounded[n] && !isgrinding[n] && !wasGrinding) PlayRollingAt(n);
  const std::string& trigger = triggers[n];
  if (trigger != "none") {
    const float strength = SkController::PopStrength(wasGrinding ? 0.5f : 1.0f, RecordedVelocity(k).Length());
    PlayRandomClip(pop, SkController::PopVolume(strength));
    if (strength >= SkController::kSnappyPop) PlayRandomClip(popSnap, strength);
    if (anim) anim->SetTrigger(SkController::PopAnimation(trigger));
    if (SkaterAnim) SkaterAnim->SetTrigger(trigger);
    if (feet) feet->FootWeight = 0;
  }
}

void Replay::GoToFrame(int f) {
  if (timeStamps.empty()) return;
  // Requests before the first frame are refused like those past the last.
  if (f >= 0 && f < frameCount()) currentFrame = f;
  const int c = currentFrame;
  SetAnimSpeeds(100);
  if (anim) {
    anim->SetBool("IsGrounded", isgrounded[c]);
    anim->SetBool("Crouch", crouch[c]);
  }
  if (triggers[c] != "none" && SkaterAnim) SkaterAnim->SetTrigger(triggers[c]);
  PoseFeet(*this, c);
  PoseTrucks(*this, c);
  transform().SetPositionAndRotation(positions[c], rotations[c]);
  PoseBoardAndCharacter(*this, c);
  ShowOnTimeline();
  ShowThumbs();
  KeyFrameSteps();
}

void Replay::ShowOnTimeline() {
  // Also on entering the editor, whose handle may stand where the last visit left it. Quietly:
  // the slider's own change would come back here as a scrub.
  if (slider && !timeStamps.empty()) slider->SetValueWithoutNotify(static_cast<float>(currentFrame));
}

void Replay::ShowEditingControls() {
  if (inInReplayEditor && guiControls) guiControls->SetActive(true);
}

void Replay::OnSliderChange() {
  if (isPlaying || !slider) return;
  GoToFrame(static_cast<int>(std::trunc(slider->value())));
}

void Replay::OnSpeedValueChange() {
  if (!speedSlider) return;
  const float value = speedSlider->value();
  // Every time stamp is divided by the speed: a slider that reaches 0 must not stop the clock.
  if (!(value > 0)) {
    engine::Log::Warning("Replay speed must be above 0; keeping " + engine::FormatFloat(playSpeed));
    return;
  }
  const float before = playSpeed;
  playSpeed = value;
  if (isPlaying) RebasePlayback(before);
  const float shown = static_cast<float>(engine::mathf::Nearest(playSpeed * 100.0f)) / 100.0f;
  if (speedText) speedText->text = "Speed: " + engine::FormatFloat(shown) + "x";
  if (anim) anim->speed = playSpeed;
  if (SkaterAnim) SkaterAnim->speed = playSpeed;
}

void Replay::RebasePlayback(float before) {
  // The schedule divides absolute time stamps by the speed, so a new speed alone would move
  // the playback clock to another part of the recording (or hours away from it). The frame
  // shown, and how far it has glided towards the next, stay put; the rest runs at the new pace.
  const float now = Now();
  const int k = currentFrame;
  if (k + 1 < frameCount()) {
    const float gap = std::max(timeStamps[k + 1] - timeStamps[k], 0.0f);
    const float glided = std::clamp((now - lastFrameChangeTime) * before, 0.0f, gap);
    lastFrameChangeTime = now - glided / playSpeed;
  }
  StartedPlaying = lastFrameChangeTime - timeStamps[k] / playSpeed;
  // The camera keeps its place on its segment the same way.
  lastCamKeyFrameChange = now - (now - lastCamKeyFrameChange) * before / playSpeed;
}

// ---------------------------------------------------------------------------------------------
// Camera key frames and the editor

void Replay::KeyFrameSteps() {
  const float t = timeStamps[currentFrame];
  if (KeyFrameButtonText) KeyFrameButtonText->text = "Add Keyframe";
  for (size_t i = 0; i < CameraKeyFrames.size(); ++i) {
    CameraKeyFrame* k = CameraKeyFrames[i].Get();
    if (k && k->time == t) {
      currentCameraKeyFrame = static_cast<int>(i);
      if (KeyFrameButtonText) KeyFrameButtonText->text = "Edit Keyframe";
      break;
    }
  }
  if (!PreviewMode || isPlaying || CameraKeyFrames.empty()) return;

  int c = 0;
  for (size_t i = 0; i < CameraKeyFrames.size(); ++i)
    if (CameraKeyFrames[i] && CameraKeyFrames[i]->time <= t) c = static_cast<int>(i);
  currentCameraKeyFrame = c;
  CameraKeyFrame* a = CameraKeyFrames[c].Get();
  CameraKeyFrame* b = c + 1 < static_cast<int>(CameraKeyFrames.size()) ? CameraKeyFrames[c + 1].Get() : a;
  if (!a || !b) return;
  float p = 1 - (b->time - t) / (b->time - a->time);
  if (!std::isfinite(p)) p = 1;
  engine::Log::Info("p: " + engine::FormatFloat(p));
  if (FreeCam) FreeCam->transform().SetPositionAndRotation(Percent(a->pos, b->pos, p), Percent(a->rot, b->rot, p));
  if (engine::Camera* cam = FreeCamera()) {
    // Before the first key frame the view extrapolates; keep it within what the player can set.
    float fov = Percent(a->fov, b->fov, p);
    if (FovSlider) fov = engine::mathf::Clamp(fov, FovSlider->minValue(), FovSlider->maxValue());
    cam->fieldOfView = engine::mathf::Clamp(fov, 1.0f, 179.0f);
  }
  SetAnimSpeeds(playSpeed);
}

void Replay::LateUpdate() {
  if (!isPlaying || !hasNextCamKeyFrame() || currentCameraKeyFrame < 0) return;
  CameraKeyFrame* a = CameraKeyFrames[currentCameraKeyFrame].Get();
  CameraKeyFrame* b = CameraKeyFrames[currentCameraKeyFrame + 1].Get();
  if (!a || !b) return;
  const float duration = b->time / playSpeed - a->time / playSpeed;
  if (FreeCam) {
    FreeCam->transform().SetPosition(Lerp(a->pos, b->pos, lastCamKeyFrameChange, duration));
    FreeCam->transform().SetRotation(Slerp(a->rot, b->rot, lastCamKeyFrameChange, duration));
  }
  if (engine::Camera* cam = FreeCamera()) cam->fieldOfView = LerpValue(a->fov, b->fov, lastCamKeyFrameChange, duration);
  if (Now() - StartedPlaying >= b->time / playSpeed) {
    ++currentCameraKeyFrame;
    lastCamKeyFrameChange = Now();
  }
}

void Replay::EnterReplay() {
  if (timeStamps.empty()) return;
  inInReplayEditor = true;
  isPlaying = false;
  GoToFrame(0);
  if (slider) slider->SetMax(static_cast<float>(frameCount()));
  if (gui) gui->SetActive(true);
  if (guiControls) guiControls->SetActive(true);
  if (player) player->SetActive(true);
  if (FreeCam) {
    FreeCam->SetActive(true);
    const Vec3 body = transform().position();
    FreeCam->transform().SetPosition(body + Vec3(0, 1, -2));
    FreeCam->transform().LookAt(body);
  }
  if (Skater) Skater->SetActive(false);
  if (Camera) Camera->SetActive(false);
}

void Replay::ExitReplay() {
  inInReplayEditor = false;
  // The time spent in the editor leaves no gap in the recording.
  ContinueFromLastStamp();
  isPlaying = false;
  if (engine::AudioSource* audio = audioSource.Get()) audio->Stop();
  if (gui) gui->SetActive(false);
  if (guiControls) guiControls->SetActive(false);
  if (player) player->SetActive(false);
  if (FreeCam) FreeCam->SetActive(false);
  if (Skater) Skater->SetActive(true);
  if (Camera) Camera->SetActive(true);
}

void Replay::AddCameraKeyFrame() {
  if (timeStamps.empty() || !key || !FreeCam) return;
  const float t = timeStamps[currentFrame];
  for (auto it = CameraKeyFrames.begin(); it != CameraKeyFrames.end(); ++it)
    if (*it && (*it)->time == t) {
      // The replaced marker's object stays behind; hidden, so the world shows one marker per key frame.
      (*it)->gameObject()->SetActive(false);
      scene().Destroy(it->Get());
      CameraKeyFrames.erase(it);
      break;
    }
  const engine::Transform& camera = FreeCam->transform();
  engine::GameObject* copy = scene().Instantiate(*key->gameObject(), camera.position(), camera.rotation());
  copy->name = "cam_keyframe_" + std::to_string(CameraKeyFrames.size());
  copy->SetActive(true);
  CameraKeyFrame* k = copy->GetComponent<CameraKeyFrame>();
  engine::Camera* cam = FreeCamera();
  k->Set(t, cam ? cam->fieldOfView : 0.0f);
  if (KeyFrameButtonText) KeyFrameButtonText->text = "Edit Keyframe";
  if (keyFrameIcon && slider) {
    engine::GameObject* iconObject = scene().Instantiate(*keyFrameIcon->gameObject(), slider->HandlePosition(),
                                                         Quat::Identity(), slider->gameObject());
    iconObject->SetActive(true);
    engine::Image* icon = iconObject->GetComponent<engine::Image>();
    icon->anchor = slider->anchor;
    icon->offset =
        slider->HandleOffsetAt(static_cast<float>(currentFrame));  // the frame's place, wherever the handle is
    icon->order = slider->order + 1;
    kficons.push_back(icon);
    k->icon = icon;
  }
  CameraKeyFrames.push_back(k);
  ReorganizeCamFrames();
}

void Replay::SetFieldOfView() {
  if (!FovSlider) return;
  if (engine::Camera* cam = FreeCamera()) cam->fieldOfView = FovSlider->value();
  if (FovSliderText) FovSliderText->text = "FOV: " + engine::FormatFloat(FovSlider->value());
}

void Replay::SwitchPreviewMode() { PreviewMode = !PreviewMode; }

void Replay::ToggleFisheye() {
  Settings::FisheyeCam = !Settings::FisheyeCam;
  if (SettingsLoader) SettingsLoader->LoadCamSettings();
}

void Replay::HideUI() {
  if (guiControls) guiControls->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// The input overlay and skating on

void Replay::ShowThumbs() { ShowThumbsOf(*this, currentFrame); }

Vec3 Replay::RecordedVelocity(int f) const {
  const int n = frameCount();
  if (n < 2 || f < 0 || f >= n) return Vec3::Zero();
  const int a = f > 0 ? f - 1 : f;
  const int b = f + 1 < n ? f + 1 : f;
  const float dt = timeStamps[b] - timeStamps[a];
  if (!(dt > 0)) return Vec3::Zero();
  return (positions[b] - positions[a]) * (1.0f / dt);
}

void Replay::DropFramesAfter(int f) {
  if (f < 0 || f + 1 >= frameCount()) return;
  KeepFrames(f + 1);
  if (currentFrame > f) currentFrame = f;
  RemoveKeyFramesAfter(timeStamps[f], scene());
}

bool Replay::SkateOn() {
  if (timeStamps.empty()) return false;
  const int c = std::clamp(currentFrame, 0, frameCount() - 1);
  const Vec3 velocity = RecordedVelocity(c);
  const Vec3 pos = positions[c];
  const Quat rot = rotations[c];
  const bool sw = switchStance[c];
  DropFramesAfter(c);
  // The time spent in the editor would show as a pause in the playback: the kept frames and
  // key frames move on to the clock of now.
  const float shift = Now() - timeStamps[c];
  ShiftTimeStamps(shift);
  ShiftKeyFrames(shift);
  ExitReplay();
  engine::GameObject* skater = Skater.Get();
  SkController* controller = skater ? skater->GetComponent<SkController>() : nullptr;
  if (!skater) return true;
  if (controller)
    if (::SplineFollow* follower = controller->SplineFollow.Get()) follower->StopFollow();
  skater->transform().SetPositionAndRotation(pos, rot);
  if (engine::RigidBody* body = controller ? controller->rb.Get() : skater->GetComponent<engine::RigidBody>()) {
    body->SetAngularVelocity(Vec3::Zero());
    body->SetVelocity(velocity);
  }
  if (controller) {
    controller->Fakie = sw;
    if (engine::Animator* a = controller->Animator.Get()) a->SetBool("Switch", sw);
  }
  lastReplayKey = Now();
  return true;
}
