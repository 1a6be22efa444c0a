#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

std::vector<std::string>* gLog = nullptr;

class Recorder : public Behaviour {
 public:
  explicit Recorder(std::string name, int order = 0) : name_(std::move(name)), order_(order) {}
  void Awake() override { gLog->push_back(name_ + ".Awake"); }
  void Start() override { gLog->push_back(name_ + ".Start"); }
  void FixedUpdate() override { gLog->push_back(name_ + ".FixedUpdate"); }
  void Update() override { gLog->push_back(name_ + ".Update"); }
  void LateUpdate() override { gLog->push_back(name_ + ".LateUpdate"); }
  void OnApplicationQuit() override { gLog->push_back(name_ + ".Quit"); }
  int ExecutionOrder() const override { return order_; }

 private:
  std::string name_;
  int order_;
};

class StageListener : public FrameListener {
 public:
  void OnStage(const char* stage) override { gLog->push_back(std::string("[") + stage + "]"); }
};

struct FrameLoopFixture : testing::Test {
  std::vector<std::string> log;
  Engine engine;
  StageListener listener;
  void SetUp() override {
    gLog = &log;
    engine.RegisterScene(1, "Order", [](Scene& s) {
      s.CreateObject("a")->AddComponent<Recorder>("A");
      s.CreateObject("b")->AddComponent<Recorder>("B", -5);  // starts and ticks first
    });
  }
  void TearDown() override { gLog = nullptr; }
};

}  // namespace

TEST_F(FrameLoopFixture, CallbacksComeInTheDocumentedOrder) {
  engine.LoadSceneNow(1);
  engine.SetFrameListener(&listener);
  engine.RunFrame(0.02f);  // exactly one physics step
  engine.Quit();
  const std::vector<std::string> expected = {
      "B.Awake",      "A.Awake",   "B.Start",  "A.Start",  "[input]",  "[start]",     "B.FixedUpdate", "A.FixedUpdate",
      "[fixed]",      "[physics]", "B.Update", "A.Update", "[update]", "[animation]", "[ik]",          "B.LateUpdate",
      "A.LateUpdate", "[late]",    "[skin]",   "[ads]",    "[render]", "[load]",      "B.Quit",        "A.Quit",
  };
  EXPECT_EQ(log, expected);
}

TEST_F(FrameLoopFixture, FixedStepsFollowScaledTime) {
  engine.LoadSceneNow(1);
  auto fixedCount = [&] { return std::count(log.begin(), log.end(), "A.FixedUpdate"); };
  log.clear();
  for (int i = 0; i < 60; ++i) engine.RunFrame(1.0f / 60);
  EXPECT_EQ(fixedCount(), 50);  // one second at 0.02 s steps
  EXPECT_NEAR(engine.time().time, 1.0, 1e-4);

  // Time scale 0 stops the clock and the physics steps; frames still tick.
  engine.time().timeScale = 0;
  log.clear();
  double before = engine.time().time;
  for (int i = 0; i < 30; ++i) engine.RunFrame(1.0f / 60);
  EXPECT_EQ(fixedCount(), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "A.Update"), 30);
  EXPECT_EQ(engine.time().time, before);
  EXPECT_EQ(engine.time().deltaTime, 0);

  // A very slow frame runs at most the capped number of steps.
  engine.time().timeScale = 1;
  log.clear();
  engine.RunFrame(5.0f);
  EXPECT_EQ(fixedCount(), engine.time().maxStepsPerFrame);
}

namespace {

// Notes the game clock as each physics tick and each frame tick sees it.
class ClockProbe : public Behaviour {
 public:
  double lastStep = -1, lastFrame = -1;
  int steps = 0;
  void FixedUpdate() override {
    lastStep = engine().time().time;
    ++steps;
  }
  void Update() override { lastFrame = engine().time().time; }
};

}  // namespace

// A frame longer than the step cap allows drops the time it cannot step from the clock too:
// frame ticks and physics ticks keep reading one clock, so a trick started in a frame tick
// times out in the physics steps as it would at any frame rate.
TEST(FrameLoopClock, CappedFramesLeaveNoLagBetweenFrameAndStepClocks) {
  Engine engine;
  ClockProbe* probe = nullptr;
  engine.RegisterScene(1, "Clock", [&](Scene& s) { probe = s.CreateObject("probe")->AddComponent<ClockProbe>(); });
  engine.LoadSceneNow(1);
  const double step = engine.time().fixedDeltaTime;
  const double cappedFrame = engine.time().maxStepsPerFrame * step;

  for (int i = 0; i < 5; ++i) {
    const double before = engine.time().time;
    engine.RunFrame(1.0);
    EXPECT_NEAR(engine.time().time - before, cappedFrame, step + 1e-6) << "frame " << i;
    EXPECT_NEAR(engine.time().deltaTime, engine.time().time - before, 1e-6);
    EXPECT_GE(probe->lastFrame, probe->lastStep);
    EXPECT_LE(probe->lastFrame - probe->lastStep, 2 * step + 1e-6) << "frame " << i;
  }
  EXPECT_NEAR(engine.time().time, 5 * cappedFrame, step + 1e-6);

  // One step's worth of the dropped time carries over, and only that: a frame of almost no
  // time right after runs exactly one step and hardly moves the clock.
  const double before = engine.time().time;
  probe->steps = 0;
  engine.RunFrame(1e-4);
  EXPECT_EQ(probe->steps, 1);
  EXPECT_NEAR(engine.time().time, before + 1e-4, 1e-6);

  // Back at 60 frames a second the two clocks never drift apart.
  for (int i = 0; i < 120; ++i) {
    engine.RunFrame(1.0 / 60);
    EXPECT_GE(probe->lastFrame, probe->lastStep);
    EXPECT_LE(probe->lastFrame - probe->lastStep, 2 * step + 1e-6) << "frame " << i;
  }
}
