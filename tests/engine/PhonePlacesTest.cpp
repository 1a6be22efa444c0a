// Widgets take the placement of the screen's shape: landscape, upright, and a phone's either way,
// a phone held upright falling back to the upright place, a phone in landscape to the landscape
// one. On a phone whatever a thumb presses is at least 44 pixels each way, nothing else grows.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UprightLayout.h"
#include "engine/ui/Widget.h"

using namespace engine;

namespace {

TEST(UprightLayout, EachShapeTakesItsPlaceOrTheOneItFallsBackTo) {
  Engine engine;
  Button* both = nullptr;       // upright and phone-landscape places of its own
  Button* phoneOnly = nullptr;  // a place for phones held upright only
  engine.RegisterScene(1, "Screen", [&](Scene& s) {
    both = s.CreateObject("Both")->AddComponent<Button>();
    both->offset = {1, 0};
    UprightLayout& layout = UprightLayout::Of(s);
    layout.Add(both, {Anchor::Top, {2, 0}, {10, 10}});
    layout.Add(both, UprightLayout::kPhoneLandscape, {Anchor::Top, {3, 0}, {10, 80}});
    phoneOnly = s.CreateObject("PhoneOnly")->AddComponent<Button>();
    phoneOnly->offset = {1, 0};
    layout.Add(phoneOnly, UprightLayout::kPhoneUpright, {Anchor::Bottom, {4, 0}, {10, 80}});
  });
  ASSERT_TRUE(engine.LoadSceneNow(1));
  struct Case {
    Vec2 screen;
    float both, phoneOnly;  // the offsets each should stand at
  };
  // Round the shapes and back again, so each place is taken from any other.
  const Case cases[] = {{{1280, 720}, 1, 1},  {{1080, 2400}, 2, 1}, {{915, 412}, 3, 1}, {{412, 915}, 2, 4},
                        {{2400, 1080}, 1, 1}, {{390, 844}, 2, 4},   {{844, 390}, 3, 1}};
  for (const Case& c : cases) {
    engine.platform().SetScreenSize(c.screen);
    engine.RunFrame(1 / 60.0);
    EXPECT_EQ(both->offset.x, c.both) << c.screen.x << "x" << c.screen.y;
    EXPECT_EQ(phoneOnly->offset.x, c.phoneOnly) << c.screen.x << "x" << c.screen.y;
  }
}

TEST(UprightLayout, AWidgetPlacedLaterStandsInThePlaceOfTheShapeLaidOut) {
  Engine engine;
  engine.RegisterScene(1, "Screen", [](Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow(1));
  Scene& scene = *engine.activeScene();
  UprightLayout::Of(scene);
  engine.platform().SetScreenSize({412, 915});
  engine.RunFrame(1 / 60.0);
  Button* late = scene.CreateObject("Late")->AddComponent<Button>();
  UprightLayout::Of(scene).Add(late, UprightLayout::kPhoneUpright, {Anchor::Bottom, {5, 0}, {10, 80}});
  EXPECT_EQ(late->offset.x, 5);
  engine.platform().SetScreenSize({1280, 720});
  engine.RunFrame(1 / 60.0);
  EXPECT_EQ(late->offset.x, 0) << "back in its landscape place";
}

TEST(ThumbSize, OnlyWhatAThumbPressesGrowsAndOnlyOnAPhone) {
  Engine engine;
  engine.RegisterScene(1, "Screen", [](Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow(1));
  Scene& scene = *engine.activeScene();
  Button* button = scene.CreateObject("Button")->AddComponent<Button>();
  Text* text = scene.CreateObject("Text")->AddComponent<Text>();
  Slider* bar = scene.CreateObject("Bar")->AddComponent<Slider>();
  bar->interactable = false;  // a progress bar nobody drags
  for (Widget* w : {static_cast<Widget*>(button), static_cast<Widget*>(text), static_cast<Widget*>(bar)})
    w->size = {40, 40};
  struct Case {
    Vec2 screen;
    float button, text;  // pixels each way
  };
  const Case cases[] = {{{1280, 720}, 40, 40},  // the desktop as it always was
                        {{2400, 1080}, 60, 60},
                        {{915, 412}, 44, 40 * 412 / 720.0f},  // a phone: the button a thumb wide
                        {{390, 844}, 44, 40 * 390 / 720.0f},
                        {{599, 1000}, 44, 40 * 599 / 720.0f},
                        {{600, 1000}, 40 * 600 / 720.0f, 40 * 600 / 720.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    EXPECT_FLOAT_EQ(button->ScreenSize(c.screen).x, c.button);
    EXPECT_FLOAT_EQ(button->ScreenSize(c.screen).y, c.button);
    EXPECT_FLOAT_EQ(text->ScreenSize(c.screen).y, c.text);
    EXPECT_FLOAT_EQ(bar->ScreenSize(c.screen).y, c.text);
  }
}

}  // namespace
