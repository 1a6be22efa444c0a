// The deck takes its width and length from the settings when the level starts.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "profile/Settings.h"
#include "skater/Deck.h"

using namespace engine;

namespace {

// One run: the two settings, the deck's own scale before the level starts and the scale wanted
// afterwards. Width multiplies x and length z, so 0.5 and 2 on {0.2, 0.02, 0.8} give 0.2 * 0.5 =
// 0.1 and 0.8 * 2 = 1.6.
struct SizeCase {
  float width, length;
  Vec3 start, expected;
};

TEST(Deck, StartScalesWidthAndLengthAndLeavesTheThickness) {
  // The settings are static and outlive each case's engine, so the values found here go back after
  // the loop.
  const float savedWidth = Settings::DeckWidth, savedLength = Settings::DeckLength;
  const SizeCase cases[] = {
      {1.1f, 0.9f, {1, 1, 1}, {1.1f, 1, 0.9f}},
      {1, 1, {0.2f, 0.02f, 0.8f}, {0.2f, 0.02f, 0.8f}},
      {0.5f, 2, {0.2f, 0.02f, 0.8f}, {0.1f, 0.02f, 1.6f}},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.length);
    Settings::DeckWidth = c.width;
    Settings::DeckLength = c.length;
    Engine engine;
    GameObject* deck = nullptr;
    engine.RegisterScene(1, "Deck", [&](Scene& s) {
      deck = s.CreateObject("Deck");
      deck->transform().SetLocalScale(c.start);
      deck->AddComponent<Deck>();
    });
    ASSERT_TRUE(engine.LoadSceneNow(1));
    // Were the setting first read on a frame instead of during the load, x would come out scaled
    // by 3.
    Settings::DeckWidth = 3;  // later changes do not resize a running level
    engine.RunFrame(1 / 60.f);
    const Vec3 s = deck->transform().localScale();
    EXPECT_FLOAT_EQ(s.x, c.expected.x);
    EXPECT_FLOAT_EQ(s.y, c.expected.y);
    EXPECT_FLOAT_EQ(s.z, c.expected.z);
  }
  Settings::DeckWidth = savedWidth;
  Settings::DeckLength = savedLength;
}

}  // namespace
