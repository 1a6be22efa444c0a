// Copying a template object copies its widgets with their settings and listeners; a slider's
// handle gives the place a marker widget sits at.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"

using namespace engine;

TEST(WidgetCopy, InstantiateCopiesWidgetsWithTheirSettingsAndListeners) {
  Engine engine;
  engine.RegisterScene(1, "t", [](Scene&) {});
  engine.LoadSceneNow(1);
  Scene& s = *engine.activeScene();
  GameObject* original = s.CreateObject("Template");
  Button* button = original->AddComponent<Button>();
  button->label = "Go";
  button->anchor = Anchor::TopRight;
  button->offset = {-10, 20};
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Image* image = s.CreateObject("Icon", original)->AddComponent<Image>();
  image->color = Color(1, 0, 0);
  HoldButton* held = s.CreateObject("Hold", original)->AddComponent<HoldButton>();
  held->activeFinger = 3;

  GameObject* copy = s.Instantiate(*original, {}, Quat::Identity());
  Button* copied = copy->GetComponent<Button>();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, button);
  EXPECT_EQ(copied->label, "Go");
  EXPECT_EQ(copied->anchor, Anchor::TopRight);
  EXPECT_EQ(copied->offset, (Vec2{-10, 20}));
  copied->Click();
  EXPECT_EQ(clicks, 1);
  ASSERT_NE(copy->Find("Icon")->GetComponent<Image>(), nullptr);
  EXPECT_EQ(copy->Find("Icon")->GetComponent<Image>()->color, Color(1, 0, 0));
  // The copy is a widget of the scene like any other, and no finger holds it.
  const auto widgets = s.Registered<Widget>();
  EXPECT_NE(std::find(widgets.begin(), widgets.end(), copied), widgets.end());
  EXPECT_EQ(copy->Find("Hold")->GetComponent<HoldButton>()->activeFinger, -1);
}

TEST(WidgetCopy, ASliderHandleOffsetFollowsItsValueFromTheSlidersAnchor) {
  Engine engine;
  engine.RegisterScene(1, "t", [](Scene&) {});
  engine.LoadSceneNow(1);
  Slider* slider = engine.activeScene()->CreateObject("Timeline")->AddComponent<Slider>();
  slider->anchor = Anchor::Bottom;
  slider->offset = {40, -40};
  slider->size = {1000, 36};
  slider->SetMax(10);
  // The handle's centre travels the width less the handle's own and a 2-pixel padding at each
  // end, as it is drawn; a whole-number slider of four steps has a handle a quarter as wide.
  struct Case {
    bool wholeNumbers;
    float max, value, x;
  } cases[] = {
      {false, 10, 0, -452},  {false, 10, 5, 40},   {false, 10, 10, 532},
      {true, 3, 0, -333.5f}, {true, 3, 1, -84.5f}, {true, 3, 3, 413.5f},
  };
  for (const Case& c : cases) {
    slider->wholeNumbers = c.wholeNumbers;
    slider->SetMax(c.max);
    slider->SetValue(c.value);
    EXPECT_EQ(slider->HandleOffset(), (Vec2{c.x, -40})) << c.wholeNumbers << " " << c.value;
    EXPECT_FLOAT_EQ(slider->HandlePosition().x - slider->HandleOffset().x, 640) << "the anchor is the bottom middle";
  }
}
