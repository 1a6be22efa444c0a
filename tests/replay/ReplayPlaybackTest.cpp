// Playing the recording on the puppet: the schedule at any speed, the glide between frames, the
// cues a reached frame gives, the end of the recording, scrubbing and the speed caption.
#include <gtest/gtest.h>

#include <set>

#include "ReplayEditorRig.h"
#include "VecExpect.h"

using engine::Quat;
using engine::Vec3;

namespace {

using ReplayPlayback = ReplayEditorRig;

// At speed 2 the recorded gap of 0.25 s takes 0.125 s of game clock, so frame 1 is due at 100.125.
// The tick at 100.0625 is half of that wait and finds the body halfway from x = 0 to x = 1. The
// recording starts at stamp 10 and the clock at 100, so the wait has to come from the difference
// of stamps, not from a stamp itself.
TEST_F(ReplayPlayback, AtSpeedTwoAFrameQuarterSecondLaterIsReachedAnEighthLaterAndGlidedHalfwayBefore) {
  RecordTimes({10, 10.25f, 10.5f});
  speed->SetValue(2);
  SetClock(100);
  replay->Play();
  ASSERT_TRUE(replay->isPlaying);
  TickAt(100.0625);
  EXPECT_EQ(replay->currentFrame, 0);
  ExpectNear(replay->transform().position(), Vec3(0.5f, 0, 0), 1e-4f);
  // One millisecond on either side of the due time, 100.125, pins the moment of the change without
  // relying on exact equality of floating-point times.
  TickAt(100.124);
  EXPECT_EQ(replay->currentFrame, 0);
  TickAt(100.126);
  EXPECT_EQ(replay->currentFrame, 1);
  // The newly reached frame glides from the moment it was reached.
  TickAt(100.126 + 0.0625);
  ExpectNear(replay->transform().position(), Vec3(1.5f, 0, 0), 1e-3f);
}

// By clock 51 the whole 0.01 s recording is overdue, yet a tick may move on by one frame at most.
// Skipping straight to the newest due frame would lose the cues of the frames between.
TEST_F(ReplayPlayback, AdvancesOneFramePerTickWhenFramesAreDueFasterThanTicks) {
  RecordTimes({0, 0, 0, 0.01f});  // a trick and a cadence sample share a stamp, then one more
  SetClock(50);
  replay->Play();
  TickAt(51);
  EXPECT_EQ(replay->currentFrame, 1);
  // The clock stands still between these two ticks, so the second advance comes from a frame that
  // was already due, not from time passing.
  TickAt(51);
  EXPECT_EQ(replay->currentFrame, 2);
  // Equal stamps glide with factor 1: the body sits on the next frame at once.
  ExpectNear(replay->transform().position(), Vec3(2, 0, 0), 1e-5f);
}

TEST_F(ReplayPlayback, TheLastFrameStopsPlaybackAndSoundAndShowsTheOverlayInTheEditor) {
  RecordTimes({0, 0.25f});
  replay->EnterReplay();
  // Hidden by hand, so that finding it active at the end proves that the stop itself showed it.
  gui->SetActive(false);
  SetClock(5);
  replay->Play();
  TickAt(5.3);
  EXPECT_EQ(replay->currentFrame, 1);
  // Frame 1 was due at 5.25 and has been reached, but playback runs on until the following tick.
  // Clearing here leaves the log with nothing but what the stop does.
  audio->events.clear();
  TickAt(5.4);
  EXPECT_FALSE(replay->isPlaying);
  EXPECT_EQ(audio->events, std::vector<std::string>{"stop"});
  EXPECT_TRUE(gui->activeSelf());
  // Play with the last frame current starts and stops again in the next tick.
  replay->Play();
  EXPECT_TRUE(replay->isPlaying);
  TickAt(5.5);
  EXPECT_FALSE(replay->isPlaying);
}

// With no frames there is no valid index, so both requests must leave the state as it was:
// stopped, with the current frame at 0.
TEST_F(ReplayPlayback, AnEmptyRecordingCannotPlayOrScrub) {
  replay->Play();
  replay->GoToFrame(3);
  TickAt(1);
  EXPECT_FALSE(replay->isPlaying);
  EXPECT_EQ(replay->currentFrame, 0);
}

// One row of the cue table. Playback starts on frame 0 and reaches frame 1, so a row describes a
// change between two frames, and its expectations depend on both of them.
struct CueCase {
  const char* name;
  std::vector<ReplayEditorRig::Frame> frames;  // frame 1 is the one reached
  std::vector<std::string> sounds;             // what the audio source does on reaching it
  const char* popTrigger;                      // fired on the character, or null
  bool footWeight;
  bool soundAfter = true;  // the puppet's current sound plays afterwards
};

class ReplayCues : public ReplayEditorRig, public testing::WithParamInterface<CueCase> {};

TEST_P(ReplayCues, AReachedFrameGivesItsSoundsTriggersAndFootWeight) {
  const CueCase& c = GetParam();
  for (const auto& f : c.frames) Record(f);
  SetClock(20);
  replay->Play();
  // Play can start a sound of its own on frame 0, such as the rolling sound when that frame is
  // grounded. It is cleared away so that the log holds the cues of frame 1 alone.
  audio->events.clear();
  // A full second is well past the 0.2 s stamp of frame 1. One tick is enough, and a second one
  // would end playback, as frame 1 is the last.
  TickAt(21);
  ASSERT_EQ(replay->currentFrame, 1);
  EXPECT_EQ(audio->events, c.sounds);
  EXPECT_EQ(source->isPlaying(), c.soundAfter);
  // All three pop triggers are checked, so a row with null demands that none is set, and a row
  // with a name that the other two stay unset. The null test comes first because a std::string
  // must not be built from a null pointer.
  for (const char* t : {"PopOllie", "PopFlip", "PopHeel"})
    EXPECT_EQ(anim->IsTriggerSet(t), c.popTrigger && std::string(t) == c.popTrigger) << t;
  const std::string& trick = c.frames[1].trigger;
  // "none" marks a frame without a trick. A real trick sets a trigger of its own name on the trick
  // animator, besides the pop trigger on the character.
  if (trick != "none") {
    EXPECT_TRUE(tricks->IsTriggerSet(trick));
  }
  // The weight is not a plain copy of the frame's fifth value: the trick rows record 1 and
  // AirFootWeight records 0.5, yet they all end at 0.
  EXPECT_EQ(feet->FootWeight, c.footWeight ? 1.0f : 0.0f);
  EXPECT_EQ(anim->GetBool("IsGrounded"), c.frames[1].grounded);
  EXPECT_EQ(anim->GetBool("IsGrinding"), c.frames[1].grinding);
  EXPECT_EQ(anim->GetBool("Switch"), true);  // frame 1 rides switch
  EXPECT_EQ(anim->GetBool("Crouch"), true);
}

using F = ReplayEditorRig::Frame;
// In the trick rows the rolling sound begun on frame 0 goes on beneath the one-shot pop, hence the
// default soundAfter. AirFootWeight starts in the air, so no sound was ever begun and none plays
// afterwards. The row names become test names and must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Replay, ReplayCues,
    testing::Values(
        CueCase{"Kickflip", {F{0, true}, F{0.2f, false, false, "Kickflip", 1}}, {"oneshot pop"}, "PopFlip", false},
        CueCase{"Heelflip", {F{0, true}, F{0.2f, false, false, "Heelflip", 1}}, {"oneshot pop"}, "PopHeel", false},
        CueCase{"LaserFlip", {F{0, true}, F{0.2f, false, false, "LaserFlip", 1}}, {"oneshot pop"}, "PopHeel", false},
        CueCase{"Ollie", {F{0, true}, F{0.2f, false, false, "Ollie", 1}}, {"oneshot pop"}, "PopOllie", false},
        CueCase{"AirFootWeight", {F{0, false}, F{0.2f, false, false, "none", 0.5f}}, {}, nullptr, false, false},
        CueCase{"Landing", {F{0, false}, F{0.2f, true}}, {"oneshot land", "play rolling"}, nullptr, true},
        // A new current clip stops the rolling sound before the grind sound starts.
        CueCase{"GrindStart", {F{0, true}, F{0.2f, true, true}}, {"stop", "play grind"}, nullptr, true},
        CueCase{"GrindIntoAir", {F{0, true, true}, F{0.2f, false, false}}, {"stop"}, nullptr, true, false},
        CueCase{"GrindOntoGround", {F{0, true, true}, F{0.2f, true, false}}, {}, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplayPlayback, PlayPausesOnTheExactPoseAndStartsTheRollingSoundOnGroundedFrames) {
  RecordTimes({0, 1});
  SetClock(3);
  replay->Play();
  EXPECT_EQ(audio->events, (std::vector<std::string>{"play rolling"}));
  EXPECT_FALSE(controls->activeSelf());
  TickAt(3.5);
  ExpectNear(replay->transform().position(), Vec3(0.5f, 0, 0), 1e-4f);
  // The second call pauses. The body was gliding at x = 0.5 and must snap back to x = 0, the
  // recorded pose of the current frame, rather than rest between two frames.
  replay->Play();
  EXPECT_FALSE(replay->isPlaying);
  ExpectNear(replay->transform().position(), Vec3(0, 0, 0), 1e-6f);
  EXPECT_EQ(source->pitch(), 1.0f);
}

TEST_F(ReplayPlayback, ScrubRestoresThePoseAtSpeedHundredButNotSwitchOrGrinding) {
  Record({0});
  Record({0.25f, false, true, "Kickflip", 0, {7, 1, 2}});
  // Both flags start opposite to what frame 1 holds, so a scrub that copied them would show.
  anim->SetBool("Switch", false);
  anim->SetBool("IsGrinding", false);
  replay->GoToFrame(1);
  EXPECT_EQ(replay->currentFrame, 1);
  EXPECT_EQ(anim->speed, 100);
  EXPECT_EQ(tricks->speed, 100);
  EXPECT_FALSE(anim->GetBool("IsGrounded"));
  EXPECT_TRUE(anim->GetBool("Crouch"));
  EXPECT_FALSE(anim->GetBool("Switch"));      // frame 1 rides switch, but a scrub keeps the stance
  EXPECT_FALSE(anim->GetBool("IsGrinding"));  // and the grind flag
  EXPECT_TRUE(tricks->IsTriggerSet("Kickflip"));
  // A scrub sets the trick's own trigger but, unlike playback reaching the same frame, gives no
  // pop trigger and no sound.
  EXPECT_FALSE(anim->IsTriggerSet("PopFlip"));
  EXPECT_TRUE(audio->events.empty());
  EXPECT_EQ(feet->FootWeight, 0);
  ExpectNear(feet->FrontFootAir->transform().localPosition(), Vec3(0.1f, 0, 0), 1e-6f);
  ExpectNear(feet->BackFootAir->transform().localPosition(), Vec3(-0.1f, 0, 0), 1e-6f);
  ExpectSameRotation(frontTruck->transform().localRotation(), Quat::Euler(0, 0, 1), 1e-5f);
  ExpectSameRotation(backTruck->transform().localRotation(), Quat::Euler(0, 0, -1), 1e-5f);
  ExpectNear(replay->transform().position(), Vec3(7, 1, 2), 1e-6f);
  ExpectSameRotation(replay->transform().rotation(), Quat::Euler(0, 10, 0), 1e-5f);
  ExpectSameRotation(board->transform().localRotation(), Quat::Euler(5, 0, 0), 1e-5f);
  // The board's 5 degrees about x appear here as 5 about z, because the character is turned 90
  // degrees about y relative to the board.
  ExpectSameRotation(character->transform().localRotation(), Quat::Euler(0, 90, 5), 1e-4f);
}

TEST_F(ReplayPlayback, DuringATrickTheBoardKeepsItsAnimationAndTheCharacterFacesSideways) {
  RecordTimes({0, 0.25f});
  tricks->Play("Kickflip");
  // An angle set by hand stands for the pose the trick animation gave the board. The scrub must
  // not overwrite it with the recorded rotation, and the character then takes the sideways turn
  // without the tilt.
  board->transform().SetLocalRotation(Quat::Euler(0, 0, 33));
  replay->GoToFrame(1);
  ExpectSameRotation(board->transform().localRotation(), Quat::Euler(0, 0, 33), 1e-5f);
  ExpectSameRotation(character->transform().localRotation(), Quat::Euler(0, 90, 0), 1e-5f);
}

TEST_F(ReplayPlayback, RequestsOutsideTheRecordingKeepTheCurrentFrame) {
  RecordTimes({0, 1, 2});
  replay->GoToFrame(1);
  // The valid indices are 0 to 2, so 3 and -1 are the nearest misses. Starting from frame 1 tells
  // ignoring from clamping, which would land on 2 or 0.
  for (int f : {3, 99, -1, -100}) {
    replay->GoToFrame(f);
    EXPECT_EQ(replay->currentFrame, 1) << f;
    ExpectNear(replay->transform().position(), Vec3(1, 0, 0), 1e-6f);
  }
}

TEST_F(ReplayPlayback, TheTimelineScrubsOnlyWhileStopped) {
  RecordTimes({0, 1, 2, 3});
  replay->EnterReplay();
  timeline->SetValue(2.0f);
  EXPECT_EQ(replay->currentFrame, 2);
  SetClock(10);
  replay->Play();
  // During playback a change of the slider must not move the current frame, or the handle would
  // fight the schedule.
  timeline->SetValue(0.0f);
  EXPECT_EQ(replay->currentFrame, 2);
  // A handle dragged during playback goes back to the frame shown at the next tick.
  TickAt(10.01);
  EXPECT_EQ(replay->currentFrame, 2);
  EXPECT_EQ(timeline->value(), 2.0f);
}

// 0.375 and 0.125 are exact in binary, so they are true ties at two decimals: 37.5 goes to 38 and
// 12.5 to 12, where rounding halves up would give 0.13. Trailing zeros are dropped, so 2 reads
// "2x".
TEST_F(ReplayPlayback, SpeedCaptionRoundsHalvesToEven) {
  const std::pair<float, const char*> cases[] = {{1.5f, "Speed: 1.5x"},
                                                 {0.375f, "Speed: 0.38x"},
                                                 {0.125f, "Speed: 0.12x"},
                                                 {2, "Speed: 2x"},
                                                 {0.1f, "Speed: 0.1x"}};
  for (auto [value, caption] : cases) {
    speed->SetValue(value);
    // Rounding touches the caption alone; the playback speed and both animators take the slider's
    // exact value, even while nothing is playing.
    EXPECT_EQ(replay->playSpeed, value);
    EXPECT_EQ(speedText->text, caption);
    EXPECT_EQ(anim->speed, value);
    EXPECT_EQ(tricks->speed, value);
  }
}

TEST_F(ReplayPlayback, ASpeedSliderThatReachesZeroCannotStopThePlaybackClock) {
  // The minimum is lowered so that the slider itself can reach 0 and the replay has to refuse it.
  // Waits are a recorded gap divided by the speed, so 0 would leave no finite due time; the last
  // usable speed, 0.5, stays.
  speed->SetMin(0);
  speed->SetValue(0.5f);
  speed->SetValue(0);
  EXPECT_EQ(replay->playSpeed, 0.5f);
  EXPECT_EQ(speedText->text, "Speed: 0.5x");
}

struct SpeedChange {
  const char* name;
  float to;
  // By the change at 200.25, half of the 0.5 s gap has been played at speed 1. The remaining 0.25
  // s takes 0.5 s at speed 0.5, giving 200.75, and 0.125 s at speed 2, giving 200.375.
  double frame1Due;  // game clock at which frame 1 is due after the change
};

class ReplaySpeedChange : public ReplayEditorRig, public testing::WithParamInterface<SpeedChange> {};

TEST_P(ReplaySpeedChange, KeepsTheFrameShownAndGoesOnAtTheNewPace) {
  // Stamps on the clock of a run that began 70 s before the recording: only their gaps count.
  const SpeedChange& c = GetParam();
  RecordTimes({70, 70.5f, 71});
  SetClock(200);
  replay->Play();
  TickAt(200.25);
  ExpectNear(replay->transform().position(), Vec3(0.5f, 0, 0), 1e-4f);
  speed->SetValue(c.to);
  // The puppet stays halfway; the other quarter second of the recording takes 0.25 / speed.
  TickAt(200.25);
  ExpectNear(replay->transform().position(), Vec3(0.5f, 0, 0), 1e-4f);
  // Half of the remaining quarter second is 0.125 s of recording, which brings the body to three
  // quarters of the gap: at 200.5 for the slower case and 200.3125 for the faster.
  TickAt(200.25 + 0.125 / c.to);
  EXPECT_EQ(replay->currentFrame, 0);
  ExpectNear(replay->transform().position(), Vec3(0.75f, 0, 0), 1e-3f);
  TickAt(c.frame1Due - 0.005);
  EXPECT_EQ(replay->currentFrame, 0);
  TickAt(c.frame1Due + 0.005);
  EXPECT_EQ(replay->currentFrame, 1);
  // The next gap of half a second takes 0.5 / speed.
  TickAt(c.frame1Due + 0.5 / c.to - 0.005);
  EXPECT_EQ(replay->currentFrame, 1);
  // Without the margin this is 201.75 for the slower case and 200.625 for the faster, so the new
  // speed holds for whole gaps as well as for the one it interrupted.
  TickAt(c.frame1Due + 0.5 / c.to + 0.005);
  EXPECT_EQ(replay->currentFrame, 2);
}

INSTANTIATE_TEST_SUITE_P(Replay, ReplaySpeedChange,
                         testing::Values(SpeedChange{"Slower", 0.5f, 200.75}, SpeedChange{"Faster", 2, 200.375}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplayPlayback, PlayGivesBothAnimatorsAndTheSoundThePlaySpeed) {
  RecordTimes({0, 1});
  // The speed is set before the scrubs, which overwrite what the slider gave the animators. The
  // 0.5 found at the end can therefore come only from Play.
  speed->SetValue(0.5f);
  replay->GoToFrame(1);  // a scrub leaves the animators at 100
  replay->GoToFrame(0);
  replay->Play();
  EXPECT_EQ(anim->speed, 0.5f);
  EXPECT_EQ(tricks->speed, 0.5f);
  EXPECT_EQ(source->pitch(), 0.5f);
}

TEST_F(ReplayPlayback, TheTimelineHandleFollowsTheFrameShownToTheEnd) {
  RecordTimes({0, 0.1f, 0.2f, 0.3f});
  replay->EnterReplay();
  SetClock(10);
  replay->Play();
  // Frames fall due at 10.1, 10.2 and 10.3, so the loop runs through ticks that advance, ticks
  // that merely glide and the tick that stops. The handle has to match after each of them.
  for (double t = 10.05; t < 10.6; t += 0.05) {
    TickAt(t);
    EXPECT_EQ(timeline->value(), float(replay->currentFrame)) << "at " << t;
  }
  EXPECT_EQ(replay->currentFrame, 3);
  EXPECT_FALSE(replay->isPlaying);
}

TEST_F(ReplayPlayback, RandomClipsComeFromTheWholeList) {
  replay->land = {Clip("land0"), Clip("land1"), Clip("land2")};
  std::set<std::string> played, chosen;
  // With even, independent draws, the chance that 60 rounds miss one of three clips is below one
  // in a billion, so a failure points to a clip that cannot be drawn, such as the first or last of
  // the list.
  for (int i = 0; i < 60; ++i) {
    replay->PlayRandomClip(replay->land);
    replay->SetRandomClip(replay->land);
    chosen.insert(source->clip()->name);
  }
  // PlayRandomClip is seen through the log, where a one-shot is written as "oneshot " and the clip
  // name; the prefix is 8 characters long. SetRandomClip is read from the source's clip instead,
  // so the two are checked apart.
  for (const std::string& e : audio->events)
    if (e.rfind("oneshot ", 0) == 0) played.insert(e.substr(8));
  const std::set<std::string> all{"land0", "land1", "land2"};
  EXPECT_EQ(played, all);
  EXPECT_EQ(chosen, all);
}

}  // namespace
