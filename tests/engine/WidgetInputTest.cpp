/*
 * Checks named input and the on-screen widgets without drawing a frame or feeding real events. The
 * input test drives axes and buttons through named sources and reads the combined result. The
 * widget tests share a fixture that loads an empty scene; each adds its widgets to new objects
 * there, changes them through their setters and reads the outcome from listeners or getters.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"

using namespace engine;

TEST(Input, NamesReadZeroUntilSomethingDrivesThem) {
  Input input;
  for (const char* axis : Input::kAxes) EXPECT_EQ(input.GetAxis(axis), 0) << axis;
  for (const char* button : Input::kButtons) EXPECT_FALSE(input.GetButton(button)) << button;
  // Two sources push the same axis, 1 + 0.5 = 1.5, which reads back as 1.
  input.SetAxis("keyboard", "L_Hor", 1);
  input.SetAxis("gamepad", "L_Hor", 0.5f);
  input.SetAxis("gamepad", "R_Ver", -0.25f);
  EXPECT_EQ(input.GetAxis("L_Hor"), 1);  // summed sources stay within -1..1
  EXPECT_EQ(input.GetAxis("R_Ver"), -0.25f);
  input.SetButton("script", "Push", true);
  input.SetButton("keyboard", "Push", false);
  EXPECT_TRUE(input.GetButton("Push"));  // held while any source holds it
  input.ClearSource("script");
  EXPECT_FALSE(input.GetButton("Push"));
}

// The scene is registered before it is loaded, and the pointer is taken only after the load, when
// there is an active scene to point at.
struct WidgetFixture : testing::Test {
  Engine engine;
  Scene* scene = nullptr;
  void SetUp() override {
    engine.RegisterScene(1, "UI", [](Scene&) {});
    engine.LoadSceneNow(1);
    scene = engine.activeScene();
  }
};

TEST_F(WidgetFixture, SliderFiresWhenItsValueChanges) {
  auto* slider = scene->CreateObject("Slider")->AddComponent<Slider>();
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  slider->SetMin(1);  // value 0 moves to the new minimum
  // The value is already 1, inside 1..10, so widening the range adds no event to the list.
  slider->SetMax(10);
  slider->SetValue(4);
  slider->SetValue(4);   // no change, no event
  slider->SetValue(99);  // clamped
  EXPECT_EQ(seen, (std::vector<float>{1, 4, 10}));
  slider->wholeNumbers = true;
  // 2.6 rounds to 3, which lies (3 - 1) / (10 - 1) = 2/9 of the way along the range.
  slider->SetValue(2.6f);
  EXPECT_EQ(slider->value(), 3);
  EXPECT_NEAR(slider->normalizedValue(), 2.0f / 9.0f, 1e-6);
}

TEST_F(WidgetFixture, ButtonsClickOnlyWhenInteractableAndShown) {
  GameObject* o = scene->CreateObject("Button");
  auto* button = o->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  button->Click();
  button->interactable = false;
  button->Click();
  // Made interactable again first, so that only the hidden object can stop the third click.
  button->interactable = true;
  o->SetActive(false);
  button->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->visible());
}

TEST_F(WidgetFixture, DropdownAndToggle) {
  auto* list = scene->CreateObject("List")->AddComponent<Dropdown>();
  list->AddOptions({"Default", "Fire", "Ice"});
  int changed = -1;
  list->onValueChanged.AddListener([&](int i) { changed = i; });
  list->SetValue(2);
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(list->OptionText(1), "Fire");
  EXPECT_EQ(list->OptionText(5), "");
  list->ClearOptions();
  EXPECT_EQ(list->value(), 0);

  auto* toggle = scene->CreateObject("Toggle")->AddComponent<Toggle>();
  bool state = false;
  toggle->onValueChanged.AddListener([&](bool on) { state = on; });
  toggle->SetIsOn(true);
  EXPECT_TRUE(state);
}

TEST_F(WidgetFixture, JoystickSnapsAndAnchorsPlaceWidgets) {
  auto* stick = scene->CreateObject("Stick")->AddComponent<VirtualJoystick>();
  stick->Set({0.7f, -2});
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.7f);
  EXPECT_FLOAT_EQ(stick->Vertical(), -1);
  stick->snapX = true;
  EXPECT_FLOAT_EQ(stick->Horizontal(), 1);

  stick->anchor = Anchor::BottomRight;
  stick->offset = {-100, -100};
  // The scale is 2560 / 1280 = 2, so the offset of -100 becomes 200 screen pixels in from the
  // right and bottom edges: (2360, 1240).
  Vec2 c = stick->ScreenCenter({2560, 1440});  // twice the reference size
  EXPECT_FLOAT_EQ(c.x, 2560 - 200);
  EXPECT_FLOAT_EQ(c.y, 1440 - 200);
}
