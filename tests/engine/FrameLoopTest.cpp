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
      "B.Awake", "A.Awake", "B.Start", "A.Start",
      "[input]", "[start]",
      "B.FixedUpdate", "A.FixedUpdate", "[fixed]", "[physics]",
      "B.Update", "A.Update", "[update]", "[animation]", "[ik]",
      "B.LateUpdate", "A.LateUpdate", "[late]", "[ads]", "[render]", "[load]",
      "B.Quit", "A.Quit",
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
