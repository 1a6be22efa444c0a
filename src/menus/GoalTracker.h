#pragma once
// A park's goals, named gaps and letters while skating. It watches the skater (position,
// ground and rail, the tricks he pops, the combos he banks), shows a gap's name as it is
// cleared and a toast when a goal is met, pays the goal's reward into the profile, keeps the
// park's personal bests, and keeps it all in the progress file beside the profile.
#include <string>
#include <vector>

#include "content/ParkFile.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"
#include "profile/PlayerProgress.h"
#include "content/TickOrder.h"

class Arcade;
class Combo;
class SkController;

class GoalTracker : public engine::Behaviour {
 public:
  // Money a goal pays, once, when it is first met.
  static constexpr int kGoalReward = 100;
  // How near (metres, from the skater's body) a letter is collected.
  static constexpr float kLetterReach = 1.2f;
  static constexpr const char* kLetterNames = "SKATE";

  engine::Ref<SkController> skater;
  engine::Ref<Arcade> arcade;
  engine::Ref<::Combo> combo;             // takes the gaps' points; reports banked combos and manuals
  engine::Ref<engine::Text> toastText;    // "Goal: Kickflip the Street Gap  +100$"
  engine::Ref<engine::Text> gapText;      // "Street Gap +25"
  engine::Ref<engine::Text> lettersText;  // "S K _ _ _"
  std::vector<engine::Ref<engine::GameObject>> letterObjects;  // hidden once collected
  float toastSeconds = 2.5f;
  float gapSeconds = 1.6f;

  std::string parkKey;  // PlayerProgress::ParkKey of the park file
  std::vector<ParkGoal> goals;
  std::vector<ParkGap> gaps;
  std::vector<engine::Vec3> letters;

  void Awake() override;
  void Start() override;
  void Update() override;
  // After the skater, the rails and the follower have moved him this frame.
  int ExecutionOrder() const override { return tick_order::kGoals; }

  // The goals met for the first time in this visit to the park, by id, in the order met.
  const std::vector<std::string>& metThisRun() const { return metThisRun_; }
  bool IsMet(const std::string& goalId) const { return progress_.GoalMet(parkKey, goalId); }
  PlayerProgress& progress() { return progress_; }
  // Writes the progress file; the first-run guide shares it.
  void SaveProgress();

  // What the combo's reports feed in: a banked combo of `pieces`, and a manual under way at
  // the skater's position until it finishes.
  void ComboBanked(int pieces, int score);
  void ManualFinished();
  void ManualUnderway(engine::Vec3 position);

 private:
  void Land(engine::Vec3 where);
  void GapCleared(const ParkGap& gap);
  void TrackGrind(engine::Vec3 position);
  void TrackLetters(engine::Vec3 position);
  void TrackArcade();
  void Meet(const ParkGoal& goal);
  void PayReward(int money);
  void ShowToast(const std::string& line);
  void ShowLetters();

  PlayerProgress progress_;
  std::vector<std::string> metThisRun_;
  std::vector<std::string> pendingTricks_;  // popped since the last frame
  std::vector<std::string> airTricks_;      // popped in the jump under way
  bool onGround_ = true;
  engine::Vec3 takeoff_{};
  std::string grindRail_;  // the rail of the grind under way, "" when none
  float grindLength_ = 0;
  engine::Vec3 lastPosition_{};
  unsigned lettersHeld_ = 0;  // bit i: letter i collected in this visit
  bool manualFromReached_[ParkFile::kMaxGoals] = {};
  bool arcadeSeenFinished_ = false;
  float toastAt_ = -1, gapAt_ = -1;
  std::vector<std::string> toastQueue_;
};
