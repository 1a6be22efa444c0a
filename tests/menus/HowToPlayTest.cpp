// The "How to play" diagrams teach gestures that work: played through the trick tables, each
// pop diagram's sticks give the trick its line names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "menus/HowToPlay.h"
#include "skater/SkController.h"

namespace {

// The trick the tables pick when the diagram's popping stick comes back to the centre: its
// sideways sweep while it was out and the other stick's sideways value at the release.
std::string TrickOf(const HowToPlay::Gesture& g, bool nollie) {
  float a = 0, b = 0;
  bool out = false;
  for (int i = 0; i <= 1000; ++i) {
    const HowToPlay::Key k = HowToPlay::At(g, float(i) / 1000.0f);
    const engine::Vec2 pop = nollie ? k.left : k.right;
    const engine::Vec2 flick = nollie ? k.right : k.left;
    const bool beyond = nollie ? pop.y > 0.75f : pop.y < -0.75f;
    if (beyond) out = true;
    if (out && std::abs(pop.y) < 0.2f) {
      const char* name = SkController::ChooseTrick(nollie, a, b, flick.x).name;
      return name ? name : "no trick";
    }
    if (out) a = std::min(a, pop.x), b = std::max(b, pop.x);
  }
  return "no pop";
}

TEST(HowToPlay, PopDiagramsGiveTheTricksTheyName) {
  const struct {
    const char* row;
    bool nollie;
    const char* trick;
  } cases[] = {
      {"Ollie", false, "Ollie"},
      {"Nollie", true, "Nollie"},
      {"Kickflip", false, "Kickflip"},
      {"Heelflip", false, "Heelflip"},
      {"Shove-it", false, "BSShov"},
      {"360 Shove-it", false, "360BSShove"},
      {"Varial / Hardflip", false, "VarialFlip"},
      {"Varial / Inward heel", false, "VarialHeel"},
      {"Tre / Laser flip", false, "TreFlip"},
      {"Nollie tricks", true, "NollieKickflip"},
  };
  const auto& gestures = HowToPlay::Gestures();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    auto it =
        std::find_if(gestures.begin(), gestures.end(), [&](const HowToPlay::Gesture& g) { return g.name == c.row; });
    ASSERT_NE(it, gestures.end());
    EXPECT_EQ(TrickOf(*it, c.nollie), c.trick);
  }
}

TEST(HowToPlay, EveryDiagramRunsForwardOverOneCycle) {
  for (const HowToPlay::Gesture& g : HowToPlay::Gestures()) {
    SCOPED_TRACE(g.name);
    ASSERT_FALSE(g.keys.empty());
    EXPECT_EQ(g.keys.front().t, 0.0f);
    EXPECT_EQ(g.keys.back().t, 1.0f);
    for (size_t i = 1; i < g.keys.size(); ++i) EXPECT_LE(g.keys[i - 1].t, g.keys[i].t);
    // The cycle starts and ends at rest, so the loop does not jump.
    EXPECT_EQ(HowToPlay::At(g, 0).right.y, HowToPlay::At(g, 0.999f).right.y);
  }
}

}  // namespace
