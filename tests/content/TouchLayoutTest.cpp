// The park's on-screen controls on windows of every shape: all on screen, none over another,
// each on its own side, big enough for a thumb, the top-right corner left for the pause button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/TouchLayout.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

struct Rect {
  Vec2 min, max;
  Vec2 size() const { return max - min; }
  Vec2 centre() const { return (min + max) * 0.5f; }
};
// Where the front-end draws and hit-tests the widget on that screen.
Rect OnScreen(const Widget& w, Vec2 screen) {
  Vec2 half = w.ScreenSize(screen) * 0.5f;
  return {w.ScreenCenter(screen) - half, w.ScreenCenter(screen) + half};
}

struct Window {
  const char* name;
  Vec2 size;
};
void PrintTo(const Window& w, std::ostream* os) { *os << w.size.x << "x" << w.size.y; }

class TouchLayoutOn : public testing::TestWithParam<Window> {};

TEST_P(TouchLayoutOn, ControlsFitWithoutOverlapping) {
  const Vec2 screen = GetParam().size;
  Engine engine;
  TouchLayout* layout = nullptr;
  engine.RegisterScene(1, "Park", [&](Scene& s) { layout = TouchLayout::Build(s); });
  ASSERT_TRUE(engine.LoadSceneNow(1));
  engine.platform().SetScreenSize(screen);
  engine.RunFrame(1 / 60.0);  // the behaviour notices the window's size

  struct Control {
    const char* name;
    Rect rect;
  };
  std::vector<Control> controls;
  for (const char* name : {"LeftStick", "RightStick", "LeftButton", "PushButton", "RightButton"}) {
    GameObject* o = engine.activeScene()->Find(name);
    ASSERT_NE(o, nullptr) << name;
    controls.push_back({name, OnScreen(*o->GetComponent<Widget>(), screen)});
  }
  const float shorter = std::min(screen.x, screen.y);
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    EXPECT_GE(c.rect.min.x, 0);
    EXPECT_GE(c.rect.min.y, 0);
    EXPECT_LE(c.rect.max.x, screen.x);
    EXPECT_LE(c.rect.max.y, screen.y);
    EXPECT_GE(std::min(c.rect.size().x, c.rect.size().y), 0.09f * shorter) << "too small for a thumb";
    // The top-right corner (a fifth of the height square) is the pause button's.
    const float corner = screen.y * 0.2f;
    EXPECT_FALSE(c.rect.max.x > screen.x - corner && c.rect.min.y < corner) << "covers the pause corner";
  }
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const Rect &a = controls[i].rect, &b = controls[j].rect;
      bool apart = a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
      EXPECT_TRUE(apart) << controls[i].name << " overlaps " << controls[j].name;
    }
  // Left things on the left, and push between the turn buttons.
  EXPECT_LT(controls[0].rect.centre().x, screen.x * 0.5f);
  EXPECT_GT(controls[1].rect.centre().x, screen.x * 0.5f);
  EXPECT_LT(controls[2].rect.centre().x, controls[3].rect.centre().x);
  EXPECT_LT(controls[3].rect.centre().x, controls[4].rect.centre().x);
}

INSTANTIATE_TEST_SUITE_P(Windows, TouchLayoutOn,
                         testing::Values(Window{"Wide16by9", {1280, 720}}, Window{"Ultrawide21by9", {2560, 1080}},
                                         Window{"Desktop16by10", {1920, 1200}}, Window{"Classic4by3", {800, 600}},
                                         Window{"Tablet4by3", {1024, 768}}, Window{"Square", {1080, 1080}},
                                         Window{"TabletPortrait", {768, 1024}}, Window{"PhonePortrait", {720, 1280}},
                                         Window{"TallPhonePortrait", {1080, 2340}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TouchLayout, FollowsTheWindowWhenItChangesShape) {
  Engine engine;
  engine.RegisterScene(1, "Park", [&](Scene& s) { TouchLayout::Build(s); });
  ASSERT_TRUE(engine.LoadSceneNow(1));
  Widget* push = engine.activeScene()->Find("PushButton")->GetComponent<Widget>();
  engine.RunFrame(1 / 60.0);
  const Vec2 wide = push->offset;
  engine.platform().SetScreenSize({720, 1280});
  engine.RunFrame(1 / 60.0);
  EXPECT_NE(push->offset.y, wide.y) << "portrait lifts push above the sticks";
  engine.platform().SetScreenSize({1280, 720});
  engine.RunFrame(1 / 60.0);
  EXPECT_EQ(push->offset.y, wide.y);
  // Taller at the same width is nearly square: the buttons go above the sticks again.
  engine.platform().SetScreenSize({1280, 1100});
  engine.RunFrame(1 / 60.0);
  EXPECT_NE(push->offset.y, wide.y) << "a window made taller alone is laid out again";
}

}  // namespace
