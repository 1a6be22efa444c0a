/*
 * Compares the skater's state with that of the frame before to find landings, gaps, grinds,
 * letters and manuals, and checks each against the park's goals. Trick names arrive through a
 * listener and wait for the next Update, which runs the trackers in order and stores the position
 * last. Whatever meets a goal ends in Meet, which records it, pays, saves and queues the toast.
 * The progress object is created in Awake and loaded in Start, before debts or goals are read from
 * it.
 */
#include "menus/GoalTracker.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Log.h"
#include "grind/Spline.h"
#include "grind/SplineFollow.h"
#include "menus/Arcade.h"
#include "menus/FirstRunGuide.h"
#include "profile/GameProfile.h"
#include "skater/Combo.h"
#include "skater/SkController.h"

using engine::Vec3;

void GoalTracker::Awake() { progress_ = PlayerProgress(engine().platform().dataFolder()); }

void GoalTracker::Start() {
  progress_.Load();
  // Money earned while no profile was there (a park started on its own before any name was
  // given) is paid once one is.
  if (const int owed = progress_.UnpaidReward(); owed > 0 && GameProfile::GetInstance() && !scene().builtApart()) {
    // Cleared before PayReward, because that method adds the sum to the debt again if it finds no
    // profile. Clearing afterwards would wipe it.
    progress_.SetUnpaidReward(0);
    PayReward(owed);
    SaveProgress();
  }
  if (SkController* s = skater.Get()) {
    engine::Ref<GoalTracker> self(this);
    s->onTrick.AddListener([self](const std::string& name, int) {
      if (GoalTracker* t = self.Get()) t->pendingTricks_.push_back(name);
    });
    onGround_ = s->IsGrounded || s->IsGrinding;
    takeoff_ = lastPosition_ = s->transform().position();
  }
  if (::Combo* c = combo.Get()) {
    engine::Ref<GoalTracker> self(this);
    c->onComboBanked.AddListener([self](int score, int pieces) {
      if (GoalTracker* t = self.Get()) t->ComboBanked(pieces, score);
    });
    c->onManualFinished.AddListener([self](const std::string&, float, float, bool) {
      if (GoalTracker* t = self.Get()) t->ManualFinished();
    });
  }
  ShowLetters();
  if (toastText) toastText->text.clear();
  if (gapText) gapText->text.clear();
}

void GoalTracker::Update() {
  // The letters line is the skater's: it goes while the replay editor shows the puppet.
  if (engine::Text* t = lettersText.Get()) {
    const bool skaterShown = skater && skater->gameObject()->activeInHierarchy();
    if (t->gameObject()->activeSelf() != skaterShown) t->gameObject()->SetActive(skaterShown);
  }
  const float now = engine().time().Now();
  if (toastAt_ >= 0 && now - toastAt_ > toastSeconds) {
    toastAt_ = -1;
    if (toastText) toastText->text.clear();
  }
  // Toasts show one at a time. Two goals met in the same frame wait in the queue, and the second
  // follows when the first has timed out.
  if (toastAt_ < 0 && !toastQueue_.empty()) {
    if (toastText) toastText->text = toastQueue_.front();
    toastQueue_.erase(toastQueue_.begin());
    toastAt_ = now;
  }
  if (gapAt_ >= 0 && now - gapAt_ > gapSeconds) {
    gapAt_ = -1;
    if (gapText) gapText->text.clear();
  }
  TrackArcade();

  SkController* s = skater.Get();
  // Toasts and the arcade check above go on while the skater is hidden; landings, grinds and
  // letters stop here and keep their last state.
  if (!s || !s->gameObject()->activeInHierarchy()) return;
  const Vec3 position = s->transform().position();
  // onTrick can fire at any point between two updates, so names are gathered in pendingTricks_ and
  // join the current jump here, before the landing test needs them.
  airTricks_.insert(airTricks_.end(), pendingTricks_.begin(), pendingTricks_.end());
  pendingTricks_.clear();

  const bool onGround = (s->IsGrounded || s->IsGrinding) && !s->Bailing;
  if (s->Bailing) {
    // A fall clears nothing and lands nothing.
    airTricks_.clear();
    grindRail_.clear();
  } else if (onGround && !onGround_) {
    Land(position);
  } else if (onGround) {
    // Follows the skater while he stays on the ground or a rail, so once he leaves it, takeoff_
    // holds the last point of contact.
    takeoff_ = position;
    airTricks_.clear();
  }
  // A bail counts as ground here although onGround is false. Otherwise the first frame after
  // getting up would look like a landing and could clear a gap.
  onGround_ = onGround || s->Bailing;
  if (s->Bailing) takeoff_ = position;

  if (const ::Combo* c = combo.Get(); c && c->Manual().Active()) ManualUnderway(position);
  TrackGrind(position);
  TrackLetters(position);
  lastPosition_ = position;
}

void GoalTracker::Land(Vec3 where) {
  // The sticks' labels stay until a few tricks have been landed.
  const int landed = progress_.TricksLanded();
  if (!airTricks_.empty() && landed < FirstRunGuide::kTricksToLearnSticks) {
    // Stops at the number the labels need: with 4 landed and 2 tricks in this jump, 5 is stored.
    // After that, landings no longer write the file for this count.
    progress_.SetTricksLanded(std::min<int>(FirstRunGuide::kTricksToLearnSticks, landed + int(airTricks_.size())));
    SaveProgress();
  }
  for (const ParkGap& gap : gaps) {
    // A gap has a direction: the jump must leave from its first zone and land in its second. Each
    // gap that matches counts, so one jump can clear several.
    if (!gap.from.Contains(takeoff_) || !gap.to.Contains(where)) continue;
    GapCleared(gap);
    for (const ParkGoal& goal : goals)
      if (goal.kind == ParkGoal::Kind::Gap && goal.gap == gap.name &&
          (goal.trick.empty() || std::find(airTricks_.begin(), airTricks_.end(), goal.trick) != airTricks_.end()))
        Meet(goal);
  }
  airTricks_.clear();
  takeoff_ = where;
}

void GoalTracker::GapCleared(const ParkGap& gap) {
  if (::Combo* c = combo.Get()) c->AddPiece(gap.name, gap.points);
  if (gapText) gapText->text = gap.name + " +" + std::to_string(gap.points);
  gapAt_ = engine().time().Now();
}

// The length of one grind, counted along the path the skater is carried on.
void GoalTracker::TrackGrind(Vec3 position) {
  SkController* s = skater.Get();
  const ::SplineFollow* follower = s ? s->SplineFollow.Get() : nullptr;
  const Spline* path = follower && s->IsGrinding ? follower->spline.Get() : nullptr;
  if (!path) {
    grindRail_.clear();
    return;
  }
  std::string rail = path->gameObject()->name;
  // The suffix with its space is 7 characters, so "Bowl Coping" is compared with the goals as
  // "Bowl".
  if (rail.ends_with(" Coping")) rail.resize(rail.size() - 7);
  // A new rail starts from zero, and its first frame adds nothing because lastPosition_ still lies
  // off this rail. Moving from one rail to another therefore never joins their lengths.
  if (rail != grindRail_) {
    grindRail_ = rail;
    grindLength_ = 0;
    return;
  }
  // Sums the steps between frames, which is why Update overwrites lastPosition_ only after this
  // call.
  grindLength_ += Vec3::Distance(position, lastPosition_);
  for (const ParkGoal& goal : goals)
    if (goal.kind == ParkGoal::Kind::Grind && goal.rail == rail && grindLength_ >= goal.length) Meet(goal);
}

void GoalTracker::TrackLetters(Vec3 position) {
  if (letters.empty()) return;
  bool changed = false;
  for (size_t i = 0; i < letters.size(); ++i) {
    if (lettersHeld_ & (1u << i) || Vec3::Distance(position, letters[i]) > kLetterReach) continue;
    lettersHeld_ |= 1u << i;
    if (i < letterObjects.size() && letterObjects[i]) letterObjects[i]->SetActive(false);
    changed = true;
  }
  if (!changed) return;
  ShowLetters();
  // The mask has one bit for each letter: five letters give (1 << 5) - 1 = 31, reached only when
  // bits 0 to 4 are all set.
  if (lettersHeld_ == (1u << letters.size()) - 1)
    for (const ParkGoal& goal : goals)
      if (goal.kind == ParkGoal::Kind::Letters) Meet(goal);
}

void GoalTracker::TrackArcade() {
  Arcade* a = arcade.Get();
  if (!a || !a->active) return;
  if (!a->hasFinished) {
    for (const ParkGoal& goal : goals)
      if (goal.kind == ParkGoal::Kind::Score && a->points >= goal.points) Meet(goal);
  } else if (!arcadeSeenFinished_) {
    // The best is taken once, on the first update that sees the run finished. Score goals are
    // tested only before that, so points added after the end don't meet them.
    arcadeSeenFinished_ = true;
    if (progress_.RaiseBestPoints(parkKey, a->points)) SaveProgress();
  }
}

void GoalTracker::ComboBanked(int pieces, int score) {
  if (progress_.RaiseBestCombo(parkKey, score)) SaveProgress();
  for (const ParkGoal& goal : goals)
    if (goal.kind == ParkGoal::Kind::Combo && pieces >= goal.count) Meet(goal);
}

void GoalTracker::ManualUnderway(Vec3 position) {
  // The index ties each goal to its flag in manualFromReached_, so the loop must also stop at the
  // size of that array.
  for (size_t i = 0; i < goals.size() && i < size_t(ParkFile::kMaxGoals); ++i) {
    const ParkGoal& goal = goals[i];
    if (goal.kind != ParkGoal::Kind::Manual) continue;
    if (goal.from.Contains(position)) manualFromReached_[i] = true;
    // Both zones must be touched in one manual, the first one first. ManualFinished clears the
    // flags, so the next manual has to begin again from the first zone.
    if (manualFromReached_[i] && goal.to.Contains(position)) Meet(goal);
  }
}

void GoalTracker::ManualFinished() { std::fill(std::begin(manualFromReached_), std::end(manualFromReached_), false); }

void GoalTracker::Meet(const ParkGoal& goal) {
  // Callers may report the same goal every frame while its condition holds; this test makes the
  // reward, the toast and the save happen once for each park and goal.
  if (progress_.GoalMet(parkKey, goal.id)) return;
  progress_.SetGoalMet(parkKey, goal.id);
  metThisRun_.push_back(goal.id);
  engine::Log::Info("Goal met: " + goal.text);
  PayReward(kGoalReward);
  SaveProgress();
  toastQueue_.push_back("Goal: " + goal.text + "  +" + std::to_string(kGoalReward) + "$");
}

void GoalTracker::PayReward(int money) {
  // Without a profile the money is added to the debt in the progress file, so two goals leave 200
  // owed. The caller has to save afterwards, or the debt stays in memory only.
  if (GameProfile* profile = GameProfile::GetInstance())
    profile->AddBalance(money);
  else
    progress_.SetUnpaidReward(progress_.UnpaidReward() + money);
}

void GoalTracker::SaveProgress() { progress_.Save(); }

void GoalTracker::ShowLetters() {
  engine::Text* t = lettersText.Get();
  if (!t) return;
  if (letters.empty()) {
    t->text.clear();
    return;
  }
  std::string line;
  for (size_t i = 0; i < letters.size(); ++i) {
    if (i) line += ' ';
    line += (lettersHeld_ & (1u << i)) ? kLetterNames[i] : '_';
  }
  t->text = line;
}
