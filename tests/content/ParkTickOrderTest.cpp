// The order a park's behaviours tick in, as content/TickOrder.h writes it down: the level
// set-up first, the skater before his combo, the rails, the grind follower, the board and the
// feet, the trucks after all of them (the back truck's roll is the one the board keeps), the
// trick pose over the board's pose, then the goals and the first-run hints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ParkFile.h"
#include "content/ParkScene.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "grind/Spline.h"
#include "grind/SplineFollow.h"
#include "menus/FirstRunGuide.h"
#include "menus/GoalTracker.h"
#include "menus/LoadSettings.h"
#include "profile/ProfileTestSupport.h"
#include "replay/Replay.h"
#include "skater/Combo.h"
#include "skater/IKFootPlacement.h"
#include "skater/SkController.h"
#include "skater/Skateboard.h"
#include "skater/TrickPose.h"
#include "skater/Truck.h"

namespace {

// The kinds whose place in the order matters; every other behaviour is left out.
std::string KindOf(engine::Behaviour& b) {
  if (dynamic_cast<LoadSettings*>(&b)) return "LoadSettings";
  if (dynamic_cast<SkController*>(&b)) return "SkController";
  if (dynamic_cast<Combo*>(&b)) return "Combo";
  if (dynamic_cast<Spline*>(&b)) return "Spline";
  if (dynamic_cast<SplineFollow*>(&b)) return "SplineFollow";
  if (dynamic_cast<Skateboard*>(&b)) return "Skateboard";
  if (dynamic_cast<IKFootPlacement*>(&b)) return "IKFootPlacement";
  if (dynamic_cast<Replay*>(&b)) return "Replay";
  if (dynamic_cast<Truck*>(&b)) return b.gameObject()->name;  // FrontTruck, BackTruck
  if (dynamic_cast<TrickPose*>(&b)) return "TrickPose";
  if (dynamic_cast<GoalTracker*>(&b)) return "GoalTracker";
  if (dynamic_cast<FirstRunGuide*>(&b)) return "FirstRunGuide";
  return "";
}

class ParkTickOrder : public profiletest::DataFolderTest {};

TEST_F(ParkTickOrder, FollowsTheWrittenOrder) {
  ParkFile park;
  std::string error;
  ASSERT_TRUE(ParkFile::Parse(R"({"name": "Order", "elements": [
      {"kind": "ground", "name": "Ground", "size": [20, 20]},
      {"kind": "rail", "name": "Rail A", "points": [[2, 0.4, -2], [2, 0.4, 2]]},
      {"kind": "ledge", "name": "Ledge B", "position": [-2, 0, 0], "size": [0.4, 0.4, 3]},
      {"kind": "spawn", "position": [0, 0.05, 0], "yaw": 0}]})",
                              "order.json", park, error))
      << error;
  engine::Engine engine;
  engine.RegisterScene(1, "Order", [&park](engine::Scene& s) { BuildParkScene(s, park); });
  ASSERT_TRUE(engine.LoadSceneNow(1));
  engine.RunFrame(1 / 60.0);  // the first frame puts the behaviours in their order

  std::vector<std::string> order;
  engine.activeScene()->ForEachActiveBehaviour([&](engine::Behaviour& b) {
    std::string kind = KindOf(b);
    if (!kind.empty() && (order.empty() || order.back() != kind)) order.push_back(kind);
  });
  const std::vector<std::string> expected = {"LoadSettings", "SkController", "Combo",           "Spline",
                                             "SplineFollow", "Skateboard",   "IKFootPlacement", "Replay",
                                             "FrontTruck",   "BackTruck",    "TrickPose",       "GoalTracker",
                                             "FirstRunGuide"};
  EXPECT_EQ(order, expected);
}

}  // namespace
