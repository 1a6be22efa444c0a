// Animator state machine, clip sampling and the two-bone foot solver.
#include <gtest/gtest.h>

#include "VecExpect.h"

#include <functional>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/animation/Animator.h"

namespace engine {
namespace {

// Default frame length. The frame counts in the tests are chosen against it: a 0.1 s clip lasts
// about 6 frames, a 0.5 s clip about 30.
constexpr float kFrame = 1.0f / 60.0f;

// A clip moving one child from `from` to `to` over `length` seconds.
std::shared_ptr<AnimationClip> Slide(const std::string& path, Vec3 from, Vec3 to, float length, bool loop = false) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Slide " + path;
  clip->loop = loop;
  // A track holds a path, position keys and rotation keys. The rotation keys stay empty here, so
  // the clip drives position only. An empty path means the animator's own object.
  clip->tracks.push_back({path, {{0, from}, {length, to}}, {}});
  return clip;
}

class AnimationTest : public ::testing::Test {
 protected:
  // Gives each test a loaded, empty scene and a bare rig. The scene must be loaded before
  // activeScene() is read, and the tests add the animator themselves once their controller is
  // complete.
  void SetUp() override {
    engine.RegisterScene(0, "test", [](Scene&) {});
    engine.LoadSceneNow(0);
    scene = engine.activeScene();
    rig = scene->CreateObject("Rig");
  }
  Animator* AddAnimator(std::shared_ptr<AnimatorController> c) { return rig->AddComponent<Animator>(std::move(c)); }
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.RunFrame(dt);
  }

  Engine engine;
  // Both point into what the engine holds, so they are good only while this scene stays loaded.
  Scene* scene = nullptr;
  GameObject* rig = nullptr;
};

TEST_F(AnimationTest, TriggerFiresOnceAndIsConsumedByItsTransition) {
  auto c = std::make_shared<AnimatorController>();
  c->AddTrigger("Pop").AddTrigger("Unused").AddState("Idle").AddState("Pop", Slide("", {}, {0, 1, 0}, 0.1f));
  // The fields are from, to, conditions, exit time and blend duration. An exit time of -1 means
  // the conditions alone decide, and a duration of 0 switches without a blend.
  c->AddTransition({"Idle", "Pop", {{"Pop"}}, -1, 0});
  // With no conditions, the exit time decides. It is a fraction of the clip, so 1 leaves Pop when
  // its 0.1 s have played.
  c->AddTransition({"Pop", "Idle", {}, 1, 0});
  Animator* a = AddAnimator(c);

  a->SetTrigger("Pop");
  a->SetTrigger("Unused");
  Frames(1);
  EXPECT_EQ(a->CurrentStateName(), "Pop");
  EXPECT_FALSE(a->IsTriggerSet("Pop"));
  // 10 frames are 0.17 s, enough to finish the 0.1 s clip and fall back to Idle.
  Frames(10);
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  Frames(10);
  EXPECT_EQ(a->CurrentStateName(), "Idle") << "a consumed trigger must not fire again";
  EXPECT_TRUE(a->IsTriggerSet("Unused")) << "a trigger no transition uses stays set";
  a->ResetTrigger("Unused");
  EXPECT_FALSE(a->IsTriggerSet("Unused"));

  // Fired while no transition can use it, the trigger waits for one.
  a->SetTrigger("Pop");
  Frames(1);
  // Pop is already the current state, and its one way out does not ask for this trigger, so
  // nothing consumes it yet.
  a->SetTrigger("Pop");
  Frames(1);
  EXPECT_EQ(a->CurrentStateName(), "Pop");
  EXPECT_TRUE(a->IsTriggerSet("Pop"));
  // Pop lasts about 6 frames. The first few of these 10 finish it, Idle then spends the waiting
  // trigger, and the rest fall inside the second run of Pop.
  Frames(10);
  EXPECT_EQ(a->CurrentStateName(), "Pop") << "the waiting trigger took Idle -> Pop again";
  EXPECT_FALSE(a->IsTriggerSet("Pop"));
}

TEST_F(AnimationTest, CurrentStateFollowsBoolTriggerAnyStateAndExitTime) {
  auto c = std::make_shared<AnimatorController>();
  c->AddBool("IsGrounded", true).AddBool("Crouch").AddBool("IsGrinding").AddTrigger("PopOllie");
  c->AddState("Ride").AddState("Crouch").AddState("Ollie", Slide("", {}, {0, 1, 0}, 0.5f)).AddState("Air");
  c->AddState("Grind");
  // Names the starting state outright. The other controllers leave it unset and start in the state
  // they added first.
  c->defaultState = "Ride";
  c->AddTransition({"Ride", "Crouch", {{"Crouch", true}}, -1, 0});
  c->AddTransition({"Crouch", "Ride", {{"Crouch", false}}, -1, 0});
  // An empty source name makes this an any-state transition, which is why the trigger works from
  // Ride and from Crouch alike.
  c->AddTransition({"", "Ollie", {{"PopOllie"}}, -1, 0});
  c->AddTransition({"Ollie", "Air", {}, 1, 0});
  // IsGrounded starts out true, so Air would be left at once unless the parameter is cleared
  // before the jump.
  c->AddTransition({"Air", "Ride", {{"IsGrounded", true}}, -1, 0});
  c->AddTransition({"", "Grind", {{"IsGrinding", true}}, -1, 0});
  c->AddTransition({"Grind", "Ride", {{"IsGrinding", false}}, -1, 0});
  Animator* a = AddAnimator(c);
  EXPECT_EQ(a->CurrentStateName(), "Ride");

  struct Step {
    std::function<void()> act;
    int frames;
    const char* expected;
  };
  // The steps run in order on one animator, so each begins with the state and parameters the
  // previous one left. Ollie gets 1 + 25 frames, still inside its 0.5 s clip, and 6 more make 32
  // frames or 0.53 s, past its end.
  const Step steps[] = {
      {[&] { a->SetBool("Crouch", true); }, 1, "Crouch"},
      {[] {}, 5, "Crouch"},
      {[&] { a->SetBool("Crouch", false); }, 1, "Ride"},
      {[&] {
         a->SetBool("IsGrounded", false);
         a->SetTrigger("PopOllie");
       },
       1, "Ollie"},
      {[] {}, 25, "Ollie"},  // 0.42 s of a 0.5 s clip
      {[] {}, 6, "Air"},     // exit time reached
      {[] {}, 30, "Air"},
      {[&] { a->SetBool("IsGrounded", true); }, 1, "Ride"},
      {[&] { a->SetBool("Crouch", true); }, 1, "Crouch"},
      {[&] { a->SetTrigger("PopOllie"); }, 1, "Ollie"},  // any state, also from Crouch
  };
  int i = 0;
  for (const auto& s : steps) {
    s.act();
    Frames(s.frames);
    EXPECT_EQ(a->CurrentStateName(), s.expected) << "step " << i;
    ++i;
  }
  // An any-state transition on a bool does not keep restarting the state it leads to.
  a->SetBool("IsGrinding", true);
  Frames(6);
  EXPECT_EQ(a->CurrentStateName(), "Grind");
  // Had the transition kept firing while IsGrinding stayed true, the state time would be back near
  // a single frame instead of six.
  EXPECT_NEAR(a->StateTime(), 6 * kFrame, 1e-4f);  // it advances in the frame it is entered
  a->SetBool("IsGrinding", false);
  // One frame only: Crouch is still true from the steps above, so Ride -> Crouch is open again
  // from the next frame on.
  Frames(1);
  EXPECT_EQ(a->CurrentStateName(), "Ride");
}

TEST_F(AnimationTest, SpeedScalesClipTimeAndSpeed100RunsAClipToItsEndInOneFrame) {
  GameObject* board = scene->CreateObject("Board", rig);
  auto c = std::make_shared<AnimatorController>();
  c->AddTrigger("Kickflip").AddState("zero").AddState("Kickflip", Slide("Board", {0, 0, 0}, {0, 2, 0}, 1.0f));
  c->AddTransition({"zero", "Kickflip", {{"Kickflip"}}, -1, 0.1f});
  Animator* a = AddAnimator(c);

  // One frame becomes 100 / 60 = 1.67 s of clip time, past the end of the 1 s clip.
  a->speed = 100;
  a->SetTrigger("Kickflip");
  Frames(1);
  EXPECT_EQ(a->CurrentStateName(), "Kickflip");
  // The full height also requires the 0.1 s blend to be over. An unscaled frame of 0.017 s would
  // leave it barely started, so speed has to apply to blends as well.
  ExpectNear(board->transform().localPosition(), {0, 2, 0}, 1e-6f);
  Frames(5);
  // A clip that does not loop holds its last pose.
  ExpectNear(board->transform().localPosition(), {0, 2, 0}, 1e-6f);

  // Three frames of 0.1 s at half speed are 0.15 s of clip time, and 0.15 of the way to height 2
  // is 0.3. Play starts the clip over, without a blend from the held pose.
  a->speed = 0.5f;
  a->Play("Kickflip");
  Frames(3, 0.1f);
  ExpectNear(board->transform().localPosition(), {0, 0.3f, 0}, 1e-5f);
}

TEST_F(AnimationTest, ClipsSampleOntoChildPathsBelowTheAnimator) {
  GameObject* hips = scene->CreateObject("Hips", rig);
  GameObject* leg = scene->CreateObject("LeftUpLeg", hips);
  // Same name as the animated leg but under another parent. A search by name could pick this one,
  // while following the path cannot.
  GameObject* decoy = scene->CreateObject("LeftUpLeg", scene->CreateObject("Other", rig));
  decoy->transform().SetLocalPosition({9, 9, 9});

  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Walk";
  clip->loop = true;
  Quat q90 = Quat::Euler(0, 90, 0);
  clip->tracks.push_back(
      {"Hips/LeftUpLeg", {{0, {0, 0, 0}}, {1, {1, 0, 0}}, {2, {1, 0, 2}}}, {{0, Quat::Identity()}, {2, q90}}});
  // Rotation keys only, aimed at the rig itself through the empty path.
  clip->tracks.push_back({"", {}, {{0, Quat::Identity()}, {2, q90}}});
  // No object has this path. It is there to provoke the one warning counted at the end.
  clip->tracks.push_back({"Hips/Missing", {{0, {}}}, {}});
  EXPECT_FLOAT_EQ(clip->length(), 2.0f);

  auto c = std::make_shared<AnimatorController>();
  c->AddState("Walk", clip);
  Animator* a = AddAnimator(c);
  LogCapture log;

  struct Case {
    float time;
    Vec3 position;
    float yaw;
  };
  // At 1.5 s the position is halfway between the keys at 1 s and 2 s, giving (1, 0, 1), and the
  // yaw is 90 * 1.5 / 2 = 67.5 degrees.
  const Case cases[] = {{0.5f, {0.5f, 0, 0}, 22.5f},
                        {1.5f, {1, 0, 1}, 67.5f},
                        {2.5f, {0.5f, 0, 0}, 22.5f}};  // 2.5 wraps
  for (const auto& k : cases) {
    // Play takes its start as a fraction of the clip, hence the division by the 2 s length: 2.5 s
    // becomes 1.25, which wraps to 0.25 or 0.5 s. Evaluate(0) then writes the pose without
    // advancing time.
    a->Play("Walk", k.time / 2);
    a->Evaluate(0);
    ExpectNear(leg->transform().localPosition(), k.position, 1e-5f);
    EXPECT_NEAR(Quat::Angle(leg->transform().localRotation(), Quat::Euler(0, k.yaw, 0)), 0, 0.1f) << k.time;
    EXPECT_NEAR(Quat::Angle(rig->transform().localRotation(), Quat::Euler(0, k.yaw, 0)), 0, 0.1f) << k.time;
  }
  // A path is followed from the animator, not searched for.
  ExpectNear(decoy->transform().localPosition(), {9, 9, 9}, 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "the missing path is reported once";
}

TEST_F(AnimationTest, CrossFadeBlendsFromTheHeldPoseOverItsDuration) {
  GameObject* board = scene->CreateObject("Board", rig);
  auto c = std::make_shared<AnimatorController>();
  // Both clips hold still, A at x = 0 and B at x = 2, so any movement of the board comes from the
  // blend weight alone.
  c->AddTrigger("Go")
      .AddState("A", Slide("Board", {0, 0, 0}, {0, 0, 0}, 1))
      .AddState("B", Slide("Board", {2, 0, 0}, {2, 0, 0}, 1));
  c->AddTransition({"A", "B", {{"Go"}}, -1, 0.2f});
  Animator* a = AddAnimator(c);
  // Puts A's pose on the board first, so that the fade has a pose to start from.
  a->Evaluate(0);
  a->SetTrigger("Go");
  // The transition is taken and advanced in the same call: 0.1 s of the 0.2 s fade is half, so x
  // is 1.
  a->Evaluate(0.1f);
  ExpectNear(board->transform().localPosition(), {1, 0, 0}, 1e-5f);
  a->Evaluate(0.1f);
  ExpectNear(board->transform().localPosition(), {2, 0, 0}, 1e-5f);
}

// A leg hanging from a hip at (0, 1, 0): 0.5 m thigh, 0.5 m shin, knee slightly forward.
struct Leg {
  Leg(Scene& scene, GameObject* parent) {
    hip = scene.CreateObject("UpLeg", parent);
    knee = scene.CreateObject("Leg", hip);
    foot = scene.CreateObject("Foot", knee);
    hip->transform().SetLocalPosition({0, 1, 0});
    knee->transform().SetLocalPosition({0, -0.5f, 0});
    foot->transform().SetLocalPosition({0, -0.5f, 0});
    // The thigh tilts by -10 degrees and the shin ends at +10, so the two offsets cancel and the
    // foot hangs straight below the hip at height 1 - cos(10°) = 0.015. The bent knee gives the
    // solver a direction to bend in.
    hip->transform().SetLocalRotation(Quat::Euler(-10, 0, 0));
    knee->transform().SetLocalRotation(Quat::Euler(20, 0, 0));
    chain = {hip, knee, foot};
  }
  GameObject *hip, *knee, *foot;
  LegChain chain;
};

TEST_F(AnimationTest, SolverPutsTheFootOnReachableGoalsAndPointsAtUnreachableOnes) {
  // Reach is 0.5 + 0.5 = 1 m from the hip at (0, 1, 0). These goals lie between about 0.3 and 0.95
  // m from it.
  const Vec3 reachable[] = {{0, 0.2f, 0.2f}, {0.3f, 0.4f, -0.1f}, {0, 0.95f, 0.3f}, {-0.2f, 1.6f, 0.4f}, {0, 0.05f, 0}};
  for (Vec3 goal : reachable) {
    // A new leg for each goal, so that every solve starts from the same pose and not from the
    // previous result.
    Leg leg(*scene, rig);
    Vec3 hipPos = leg.hip->transform().position();
    Vec3 bend = leg.knee->transform().position() - hipPos;
    SolveTwoBoneIK(leg.chain, goal, 1, Quat::Identity(), 0);
    Vec3 knee = leg.knee->transform().position();
    EXPECT_LT(Vec3::Distance(leg.foot->transform().position(), goal), 0.001f);
    // The solver may only turn the bones. A changed thigh length would mean it had moved the knee
    // by itself.
    EXPECT_NEAR(Vec3::Distance(knee, hipPos), 0.5f, 1e-4f);
    // The knee stays in the plane of hip, goal and the old bend.
    Vec3 normal = Vec3::Cross(goal - hipPos, bend).Normalized();
    // If the goal lies in line with the old bend, the cross product is zero and there is no plane
    // to check against.
    if (normal.SqrLength() > 0) {
      EXPECT_NEAR(Vec3::Dot(knee - hipPos, normal), 0, 1e-4f);
    }
    ExpectNear(leg.hip->transform().position(), hipPos, 0);
  }
  // All about 4 m or more from the hip, far beyond the 1 m reach.
  for (Vec3 goal : {Vec3{0, -3, 0.5f}, Vec3{4, 1, 0}, Vec3{0, 1.2f, 5}}) {
    Leg leg(*scene, rig);
    Vec3 hipPos = leg.hip->transform().position();
    SolveTwoBoneIK(leg.chain, goal, 1, Quat::Identity(), 0);
    Vec3 foot = leg.foot->transform().position();
    EXPECT_NEAR(Vec3::Distance(foot, hipPos), 1.0f, 1e-4f) << "the leg is stretched";
    EXPECT_LT(Vec3::Angle(foot - hipPos, goal - hipPos), 0.05f) << "and points at the goal";
  }
}

TEST_F(AnimationTest, SolverWeightsBlendAndZeroLeavesThePoseAlone) {
  Leg leg(*scene, rig);
  Quat hip = leg.hip->transform().localRotation(), knee = leg.knee->transform().localRotation();
  Quat foot = leg.foot->transform().localRotation();
  // Both weights are 0 while both goals differ from the current pose, so any influence they had
  // would show in the comparisons below.
  SolveTwoBoneIK(leg.chain, {0.3f, 0.3f, 0.3f}, 0, Quat::Euler(0, 90, 0), 0);
  EXPECT_EQ(leg.hip->transform().localRotation(), hip);
  EXPECT_EQ(leg.knee->transform().localRotation(), knee);
  EXPECT_EQ(leg.foot->transform().localRotation(), foot);

  Vec3 start = leg.foot->transform().position();
  Vec3 goal{0, 0.3f, 0.3f};
  SolveTwoBoneIK(leg.chain, goal, 0.5f, Quat::Identity(), 0);
  // Half weight aims at the midpoint between the old foot position and the goal, about (0, 0.16,
  // 0.15), which is within reach.
  EXPECT_LT(Vec3::Distance(leg.foot->transform().position(), (start + goal) * 0.5f), 0.001f);

  Quat startRot = leg.foot->transform().rotation();
  Quat goalRot = Quat::Euler(40, 0, 0);
  // The two weights are independent: with position at 0, the foot still turns half of the way to
  // the goal rotation.
  SolveTwoBoneIK(leg.chain, goal, 0, goalRot, 0.5f);
  EXPECT_NEAR(Quat::Angle(leg.foot->transform().rotation(), goalRot), Quat::Angle(startRot, goalRot) * 0.5f, 0.1f);

  SolveTwoBoneIK(leg.chain, goal, 1, goalRot, 1);
  // The world rotation is compared, so the foot has to make up for whatever turn the thigh and
  // shin received in the same solve.
  EXPECT_NEAR(Quat::Angle(leg.foot->transform().rotation(), goalRot), 0, 0.05f);

  LegChain broken{leg.hip, nullptr, leg.foot};
  SolveTwoBoneIK(broken, {5, 5, 5}, 1, goalRot, 1);  // no knee: nothing to solve, no crash
}

// Records what the IK pass hands it and sets the left foot's goal.
class FootGoals : public Behaviour {
 public:
  void OnAnimatorIK(int layer) override {
    auto* a = gameObject()->GetComponent<Animator>();
    ++calls;
    // Read before anything is set, so the recorded values are those the pass starts with.
    weightSeen = a->GetIKPositionWeight(AvatarIKGoal::LeftFoot);
    goalSeen = a->GetIKPosition(AvatarIKGoal::LeftFoot);
    // Without placing, the weight keeps its starting value of 0 and the leg stays as it was.
    if (!place) return;
    a->SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1);
    a->SetIKPosition(AvatarIKGoal::LeftFoot, goal);
  }
  // Copies the settings only. The call count and the recorded values start afresh in the clone.
  std::unique_ptr<Component> Clone() const override {
    auto copy = std::make_unique<FootGoals>();
    copy->place = place;
    copy->goal = goal;
    return copy;
  }
  int calls = 0;
  bool place = true;
  // Starts at a value no pass hands out here, so a weight of 0 proves that the callback ran.
  float weightSeen = -1;
  Vec3 goalSeen, goal{0, 0.2f, 0.3f};
};

TEST_F(AnimationTest, IKPassCallsBehavioursOnTheAnimatorObjectAndSolvesTheLegs) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Idle");
  Animator* a = AddAnimator(c);
  Leg leg(*scene, rig);
  a->legs[0] = leg.chain;
  auto* goals = rig->AddComponent<FootGoals>();
  auto* elsewhere = leg.hip->AddComponent<FootGoals>();
  Vec3 animatedFoot = leg.foot->transform().position();

  Frames(1);
  EXPECT_EQ(goals->calls, 0) << "no IK pass unless asked for";
  a->ikPass = true;
  Frames(1);
  EXPECT_EQ(goals->calls, 1);
  EXPECT_EQ(elsewhere->calls, 0) << "only behaviours on the animator's own object";
  EXPECT_EQ(goals->weightSeen, 0);
  // Until a behaviour sets a goal, the pass reports the foot's own position from before the solve.
  ExpectNear(goals->goalSeen, animatedFoot, 1e-6f);
  EXPECT_LT(Vec3::Distance(leg.foot->transform().position(), goals->goal), 0.001f);

  Frames(1);
  EXPECT_EQ(goals->weightSeen, 0) << "weights start at 0 in every frame";

  // A copy of the rig solves its own legs, not the original's.
  goals->place = false;
  // Taken after the last solve. Idle has no clip and the original no longer places its foot, so
  // this position should hold through the next frame.
  Vec3 originalFoot = leg.foot->transform().position();
  // The copy stands 5 m away. If its leg chain still referred to the original's bones, the
  // original foot would be pulled toward the distant goal.
  GameObject* copy = scene->Instantiate(*rig, {5, 0, 0}, Quat::Identity());
  copy->GetComponent<FootGoals>()->place = true;
  copy->GetComponent<FootGoals>()->goal = {5, 0.3f, 0.2f};
  Frames(1);
  EXPECT_LT(Vec3::Distance(copy->Find("UpLeg/Leg/Foot")->transform().position(), {5, 0.3f, 0.2f}), 0.001f);
  ExpectNear(leg.foot->transform().position(), originalFoot, 1e-6f);
}

TEST_F(AnimationTest, UnknownNamesAreReportedOnceAndIgnored) {
  auto c = std::make_shared<AnimatorController>();
  c->AddBool("IsGrounded").AddState("Idle");
  Animator* a = AddAnimator(c);
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    a->SetBool("Nope", true);
    a->SetTrigger("IsGrounded");  // a bool, not a trigger
  }
  EXPECT_FALSE(a->GetBool("Nope"));
  // Using a bool's name as a trigger must not set the bool either.
  EXPECT_FALSE(a->GetBool("IsGrounded"));
  a->Play("NoSuchState");
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  // One warning each for the unknown bool, the mistyped trigger and the unknown state. The repeats
  // in the loop and the GetBool call add none.
  EXPECT_EQ(log.Count(LogLevel::Warning), 3);

  Animator empty;  // no controller, no object
  empty.Evaluate(kFrame);
  EXPECT_EQ(empty.CurrentStateName(), "");
}

}  // namespace
}  // namespace engine
