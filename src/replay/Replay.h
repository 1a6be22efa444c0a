#pragma once
// The replay puppet's behaviour: it keeps the recording of the run, plays it on the puppet
// and runs the replay editor with its camera path.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "replay/ReplayCameraPath.h"
#include "replay/ReplayEditorWidgets.h"
#include "replay/ReplayFeedback.h"
#include "replay/ReplayPuppet.h"
#include "replay/ReplayRecording.h"
#include "replay/ReplayThumbs.h"
#include "replay/ThumbSample.h"

// The replay behaviour on the puppet's object. What it carries is in pieces that read on their
// own, and their fields are the replay's own (replay->positions, replay->slider):
// - the recording's channels (ReplayRecording.h), with frameCount(), FrameAt(), RecordingBytes();
// - the puppet rig it poses (ReplayPuppet.h);
// - the editor's widgets and the objects it shows and hides (ReplayEditorWidgets.h);
// - the camera key frames and their timeline icons (ReplayCameraPath.h);
// - the input overlay (ReplayThumbs.h).
// This class holds the sampling, playback and editor state and the operations that join them.
class Replay : public engine::Behaviour,
               public ReplayRecording,
               public ReplayPuppet,
               public ReplayEditorWidgets,
               public ReplayCameraPath,
               public ReplayThumbs {
 public:
  // Sampling.
  int Frequency = 0;        // replay sampling setting; see SamplingInterval
  float lastReplayKey = 0;  // game clock of the last cadence sample (kept by the skater's frame tick)
  // Playback.
  float playSpeed = 1;
  bool isPlaying = false;
  int currentFrame = 0;
  float lastFrameChangeTime = 0;  // game clock of the last frame advance

 private:
  engine::Ref<engine::AudioSource> audioSource;  // the puppet's sounds, on the replay's object
  float StartedPlaying = 0;                      // origin of the playback clock
  // The puppet's ground probe starts this far above the body along its up and reaches this far;
  // a grind's path is looked for this far from the body.
  static constexpr float kGroundProbeLift = 0.1f, kGroundProbeReach = 3.0f, kGrindPathReach = 1.5f;
  static constexpr int kSkaterLayer = 11;
  // Keeps the rolling loop of frame f's ground playing, pitched and as loud as its speed.
  void PlayRollingAt(int f);
  bool inInReplayEditor = false;

 public:
  void Start() override;
  // Playback: poses the puppet on the current frame and advances at most one frame.
  void Update() override;
  // The camera path: moves the free camera along the key frames during playback.
  void LateUpdate() override;

  // Appends one frame; the 10001st frame drops the oldest.
  void SaveValue(float time, engine::Vec3 pos, engine::Quat rot, bool ground, const std::string& trigger,
                 engine::Quat board_rot, float foot_ik, bool sw, bool cr, engine::Quat ftruckRot,
                 engine::Quat btruckRot, bool grind, engine::Vec3 frontfoot, engine::Vec3 backfoot);
  // Empties the recording and removes every camera key frame and marker icon.
  void Reset();
  // The thumbs of the frame appended next; SaveValue takes them from the live skater unless
  // a replay file's frames are being put back.
  void SetNextThumbs(const ThumbSample& sample) {
    nextThumbs_ = sample;
    hasNextThumbs_ = true;
  }

  // The stamp of a frame recorded now: the game clock, moved on so that a recording put back
  // from a file, or held while the editor was open, runs on from its last stamp and never
  // goes back in time.
  float RecordingClock() const { return Now() + stampOffset_; }
  // Frames recorded from now on follow the recording's last stamp.
  void ContinueFromLastStamp();

  // Seconds between cadence samples: 0.5 - 0.01 per step of Frequency, worked in single
  // precision; 0 or less means a sample in every frame tick.
  float SamplingInterval() const;

  // Playback (bound to the editor's widgets).
  // Starts playback from the current frame, or pauses it when it runs.
  void Play();
  // Shows frame f: restores its pose at once, then updates the key-frame caption and, in
  // preview mode, the free camera. A request outside the recording keeps the current frame.
  void GoToFrame(int f);
  void OnSliderChange();
  void OnSpeedValueChange();
  void PlayRandomClip(const std::vector<engine::AudioClipPtr>& source, float volume = 1);
  void SetRandomClip(const std::vector<engine::AudioClipPtr>& source);
  // What the puppet's wheels stand on in frame f (the ground probe's surface there).
  Surface GroundSurfaceAt(int f) const;
  // The rolling loop for frame f's ground.
  const std::vector<engine::AudioClipPtr>& RollingClipsAt(int f) const;
  // The grind loop for frame f: the nearest path's surface, slid across or ground along.
  const std::vector<engine::AudioClipPtr>& GrindClipsAt(int f, bool& metalStrike) const;

  // The editor.
  // Opens the editor on the oldest frame; nothing happens while the recording is empty.
  void EnterReplay();
  void ExitReplay();
  // Places a camera key frame at the current frame's time stamp, replacing one already there.
  void AddCameraKeyFrame();
  void SetFieldOfView();
  void SwitchPreviewMode();
  void ToggleFisheye();
  void HideUI();
  bool InReplayEditor() const { return inInReplayEditor; }
  // Fills the input overlay from the thumbs of the frame shown and the trail before it.
  void ShowThumbs();
  // The body's velocity at frame f from its neighbouring frames (m/s).
  engine::Vec3 RecordedVelocity(int f) const;
  // Keeps frames 0..f and the key frames up to f's time.
  void DropFramesAfter(int f);
  // Closes the editor and puts the live skater on the frame shown: its position, rotation,
  // stance and the recorded velocity there. The frames after it are dropped, and the kept
  // ones move on in time so the recording runs on without a gap. False with no recording.
  bool SkateOn();

  // Interpolation helpers; `now` is the game clock. Percent does not clamp (the rotation blend
  // does); the time-based ones clamp their factor to 0..1 and treat a length of 0 as done.
  static engine::Vec3 Percent(engine::Vec3 start, engine::Vec3 end, float p);
  static engine::Quat Percent(engine::Quat start, engine::Quat end, float p);
  static float Percent(float start, float end, float p);
  engine::Vec3 Lerp(engine::Vec3 start, engine::Vec3 end, float timeStartedLerping, float lerpTime) const;
  float LerpValue(float start, float end, float timeStartedLerping, float lerpTime) const;
  // A normalised linear interpolation (engine::Quat::Lerp), not a spherical one, despite its name:
  // between neighbouring recorded frames the two differ by nothing a player can see.
  engine::Quat Slerp(engine::Quat start, engine::Quat end, float timeStartedLerping, float lerpTime) const;

 private:
  friend struct ReplayTestAccess;  // lets tests place marker icons before the editor exists
  float Now() const;
  float TimeFactor(float timeStartedLerping, float lerpTime) const;
  void KeyFrameSteps();
  // The timeline's handle on the frame shown.
  void ShowOnTimeline();
  // The editing controls come back when playback stops (only inside the editor).
  void ShowEditingControls();
  // Keeps the frame shown and the glide towards the next when the speed changes while playing.
  void RebasePlayback(float before);

  ThumbSample nextThumbs_;
  bool hasNextThumbs_ = false;
  ReplayBursts bursts_;  // dust and sparks of the playback
  float stampOffset_ = 0;  // RecordingClock() minus the game clock
};
