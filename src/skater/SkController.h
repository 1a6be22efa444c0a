#pragma once
// The skater's controller on the skater's own object (tagged "Player", with its rigid body and
// grind follower). Every frame it reads the two sticks, recognises pop gestures and picks the
// trick, mirrors the grind flag to the character, takes the replay's cadence samples and moves
// the camera rig. Every physics step it probes the ground, levels the board in the air, runs
// the rolling and landing sounds, detects riding fakie, reads the push, turn, marker and
// respawn inputs and caps the speed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/Surface.h"
#include "content/SurfaceClips.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Widget.h"
#include "content/TickOrder.h"
#include "skater/SkaterTuning.h"

class Arcade;
class IKFootPlacement;
class Replay;
class Skateboard;
class Spline;
class SplineFollow;
class Truck;

class SkController : public engine::Behaviour {
 public:
  // Scene-set references and tuning values. The tuning starts at the game's (skater/SkaterTuning.h),
  // so a controller put together by hand rides as the game's does; the level scene sets it again.
  engine::Ref<Arcade> arcade;            // receives the trick points
  engine::Ref<::Skateboard> Skateboard;  // the board
  engine::Ref<engine::GameObject> Nose;  // origin of the nose lean probe
  engine::Ref<engine::GameObject> Tail;  // origin of the tail lean probe
  engine::Ref<Truck> FrontTruck;
  engine::Ref<Truck> BackTruck;
  float PushForce = kGameTuning.PushForce;      // N, applied once per physics step while pushing
  float autoLean = 1;                           // degrees of air pitch correction per physics step
  float PopOut = kGameTuning.PopOut;            // m/s^2 upwards over one step when leaving a rail
  float TurnSpeed = kGameTuning.TurnSpeed;      // degrees per physics step on the ground
  float RotateSpeed = kGameTuning.RotateSpeed;  // degrees per physics step in the air
  float PopForce = 220;                         // m/s^2 of pop over one physics step; from the settings at scene start
  float MaxSpeed = 6.5f;                        // m/s, ground and grind speed cap; from the settings at scene start
  float AngleDirChangeLimit = kGameTuning.AngleDirChangeLimit;  // degrees of tolerance of the fakie test
  // On flat ground and banks a pop pushes along the board's up. On a wall steeper than
  // WallPopLean degrees that up is nearly horizontal: there the push away from the wall only
  // stops the rider's motion into it and adds WallPopKick m/s, and the rest of the pop goes
  // upward, so a pop on a wall is a wall ollie and a pop near a lip an air back into the ramp.
  float WallPopLean = 35;                        // degrees
  float WallPopKick = 0.5f;                      // m/s
  engine::Ref<engine::GameObject> CameraHolder;  // the camera rig that follows the skater
  float CameraSmoothFollow =
      kGameTuning.CameraSmoothFollow;                    // share (0..1) of the rig's turn to the heading each frame
  engine::Vec3 CameraOffset = kGameTuning.CameraOffset;  // m, rig position relative to the skater, world axes
  bool IsGrinding = false;                               // set and cleared by the grind follower
  engine::Ref<engine::Animator> Animator;                // the character's animation controller
  engine::Ref<IKFootPlacement> FootPlacement;
  engine::Ref<engine::AudioSource> audioSource;
  std::vector<engine::AudioClipPtr> land, pop, rolling;
  std::vector<engine::AudioClipPtr> rolling_wood, rolling_metal, slam;  // rolling is on concrete
  std::vector<engine::AudioClipPtr> grind_rail, grind_rail_land, grind_concrete;
  std::vector<engine::AudioClipPtr> grind_wood;  // trucks on a wooden path
  SurfaceClips slides;                           // the deck sliding across a path, by its surface
  std::vector<engine::AudioClipPtr> pop_snap;    // the crack layered over a hard pop
  // What the wheels last stood on (the ground probe's collider); picks the rolling clips.
  Surface groundSurface = Surface::Concrete;
  engine::Ref<Replay> replay;
  engine::Ref<engine::VirtualJoystick> LeftJoystick, RightJoystick;
  engine::Ref<engine::HoldButton> LeftTurn, RightTurn, PushButton;
  bool IsGrounded = false;
  bool Fakie = false;  // riding backwards
  // Layers the ground and lean probes hit: everything but the ignored layer and the skater's own.
  uint32_t LayerMask = engine::kDefaultRaycastLayers & ~engine::LayerBit(11);
  engine::Ref<engine::GameObject> GroundChecker;  // origin of the ground probe
  engine::Ref<engine::RigidBody> rb;              // found when the scene starts
  // Stick extremes since they were last cleared; they start from 0.
  float L_minYAxis = 0, L_minXAxis = 0, L_maxYAxis = 0, L_maxXAxis = 0;
  float R_minYAxis = 0, R_minXAxis = 0, R_maxYAxis = 0, R_maxXAxis = 0;
  // This frame's stick values (on-screen stick plus configured axis, unclamped).
  float L_curYAxis = 0, L_curXAxis = 0, R_curYAxis = 0, R_curXAxis = 0;
  engine::Ref<::SplineFollow> SplineFollow;        // found when the scene starts
  bool NollieFirst = false, RegularFirst = false;  // which gesture latched since landing or grind start
  float lastPopTime = 0;                           // game clock of the last pop that went through
  bool poppedSinceLanding = false;  // in the air from a pop (or a grind left by one) since the last landing

  // Bails. Upside down, off the wheels and stuck or in the air far too long, lying on a surface
  // far from upright to it, or stopped on a slope, the rider falls off the board and comes back
  // at the spawn point a moment later; whoever falls below the level comes back at once, and so
  // does whoever has not moved for a while off a clean stance, whatever holds him there. The
  // level's skater bails; bare test rigs leave it off.
  bool BailEnabled = false;
  float BailUpsideDown = 100;        // degrees from upright that count as upside down ...
  float BailUpsideDownTime = 0.25f;  // ... for this long
  float BailStuckSpeed = 0.5f;       // off the wheels and slower than this (m/s) ...
  float BailStuckTime = 0.6f;        // ... for this long
  float BailAirTime = 4;             // off the wheels this long, whatever the speed
  float BailTilt = 60;               // degrees between his up and the normal of the surface he lies on ...
  float BailTiltTime = 1;            // ... for this long
  float BailSlope = 8;            // on his wheels, slower than BailStopSpeed on ground steeper than this (degrees) ...
  float BailStopSpeed = 0.25f;    // (m/s)
  float BailSlopeTime = 1;        // ... for this long
  float StrandedDistance = 0.1f;  // within this many metres of one place ...
  float StrandedTime = 3;         // ... for this long off a clean stance: back to the spawn point at once
  float BailDuration = 1;         // seconds from the fall to the respawn
  float FallDepth = 5;            // metres below the level's lowest point that count as fallen off
  bool Bailing = false;
  int bails = 0;  // bails since the scene started

  // The rider falls off the board now (he came down still holding it); nothing when bails are
  // off or he is already down.
  void Slam();

  // Fired when trick recognition performs a trick: its name and points.
  engine::Event<const std::string&, int> onTrick;

  // One row entry of the trick tables.
  struct TrickChoice {
    const char* name = nullptr;  // null: a pop without a trick
    int points = 0;
  };
  // The trick a release picks from the regular or the nollie table: a and b are the popping
  // stick's least and greatest sideways value, f the flicking stick's sideways value.
  static TrickChoice ChooseTrick(bool nollie, float a, float b, float f);
  // The character's pop trigger for a trick name: "PopHeel", "PopFlip" or "PopOllie".
  static const char* PopAnimation(const std::string& trickName);
  // The velocity a pop of `pop` m/s gives a rider moving at `velocity` on a board whose up is
  // `boardUp` (see WallPopLean).
  static engine::Vec3 PopVelocity(engine::Vec3 boardUp, engine::Vec3 velocity, float pop, float wallLean,
                                  float wallKick);

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  // Ahead of the rails, the follower, the board and the trucks, in frames and physics steps.
  int ExecutionOrder() const override { return tick_order::kSkater; }

  // Trick recognition, first thing in every frame.
  void Trick();
  void PerformTrick(const std::string& name);
  void ClearAxis();

  void Push();
  // dir = 1 turns right (clockwise seen from above), -1 left.
  void Turn(int dir);
  void Pop();
  void CheckVelocity();

  void SetSpawnPoint();
  void MoveToSpawnPoint();
  void PlayRandomClip(const std::vector<engine::AudioClipPtr>& source, float volume = 1);
  // The rolling clips for the surface under the wheels (concrete's when that set is empty).
  const std::vector<engine::AudioClipPtr>& RollingClips() const;
  // Loudness of the landing sound for the speed the board comes down at (m/s): quiet for a
  // small hop, full from a drop of about two metres.
  static float LandingVolume(float fallSpeed);
  // The rolling loop's pitch factor and volume at this speed (m/s).
  static float RollingPitch(float speed);
  static float RollingVolume(float speed);
  // Landings at or above this fall speed (m/s) are hard: a slam under the landing, a buzz.
  static constexpr float kHardLandingSpeed = 4.5f;
  static constexpr int kHardLandingBuzzMs = 40, kBailBuzzMs = 120;
  // Dust the wheels kick up at a landing of this fall speed (none below a hard landing), and
  // where the rider falls off.
  static int LandingDust(float fallSpeed) {
    return fallSpeed >= kHardLandingSpeed ? 10 + static_cast<int>(6 * (fallSpeed - kHardLandingSpeed)) : 0;
  }
  static constexpr int kBailDust = 24;
  void SetRandomClip(const std::vector<engine::AudioClipPtr>& source);
  // The loop of a grind on a path of this surface: the deck's slide when the board meets the
  // path across it, the trucks' grind otherwise (concrete's where a surface has none).
  const std::vector<engine::AudioClipPtr>& GrindLoop(Surface surface, bool sliding) const;
  // How hard a pop is, 0..1: the share of the full pop force it gets (half off a rail) and the
  // speed it is made at. The pop sound grows with it; a hard one gets the snap layered over it.
  static float PopStrength(float forceShare, float speed);
  static float PopVolume(float strength) { return 0.55f + 0.45f * strength; }
  static constexpr float kSnappyPop = 0.75f;

  // A rail touched the skater on the segment from point p1 to p2, dist along it from p1.
  void StartFollow(int p1, int p2, Spline* sp, float dist, engine::Vec3 hitPoint);
  void SaveReplayValue(const std::string& trigger);

  bool IsFakie() const { return Fakie; }

 private:
  void ReleasePop(bool nollie, float sweepMin, float sweepMax, float flick);
  bool IsRollingClip(const engine::AudioClipPtr& clip) const;
  float Now() const;
  // The bail in the physics step: true while the rider is off the board (no control).
  bool Bail(float now);
  bool LostFooting(float now);
  // Upright on his wheels on ground he can ride away from: not grinding, not tilted against the
  // ground, not on a slope.
  bool CleanStance() const;
  bool Stranded(float now);
  void StartBail(float now);
  // Dust from the park's "Dust" burst where the board slams down or the rider falls. The
  // physics step that finds it runs ahead of the picture, which shows him between his last two
  // steps, so the dust is kept for the frame tick and kicked up under the board where it is
  // drawn then.
  void KickUpDust(int count);
  void KickUpOwedDust();
  void EmitDust(engine::Vec3 at);
  void FinishBail();
  void PoseFall();
  // Only the turn buttons turn the rider in the air or on a wall: a knock spins him no more.
  void KeepHeading(engine::RigidBody& body);
  // Whether the rider means to grind a path he touches on a segment running along `segment`.
  bool MeansToGrind(engine::Vec3 segment) const;

  bool wheelsDown_ = false;  // this step's ground probe found the ground under the wheels
  float fallSpeed_ = 0;      // how fast the skater came down in the last airborne step (m/s)
  float bailStart_ = 0;
  float upsideDownSince_ = -1, offWheelsSince_ = -1, stuckSince_ = -1;  // -1: not so
  float tiltedSince_ = -1, stoppedOnSlopeSince_ = -1, strandedSince_ = -1;
  engine::Vec3 groundNormal_{0, 1, 0};  // the ground probe's last hit under the wheels
  engine::Vec3 strandedAt_{};           // where the rider stands still off a clean stance
  std::optional<float> fallHeight_;
  int dustOwed_ = 0;       // specks of dust found in this frame's physics steps
  engine::Vec3 dustAt_{};  // where the physics had the board then
  engine::Vec3 characterRestPosition_{};
  engine::Quat characterRestRotation_{};

  // A configured button read in the physics steps. A frame may run no step at all; a press
  // seen only by that frame's tick is kept for the next step, so no press is lost.
  struct StepButton {
    bool pending = false;
    long seenInFrame = -1;  // the last frame whose physics step saw it held
    bool InStep(bool held, long frame);
    void InFrame(bool held, long frame);
  };
  StepButton marker_, respawn_;
  bool TurnHeld(const engine::Ref<engine::HoldButton>& button, const char* axis, const char* key) const;
};
