#include <gtest/gtest.h>

#include "content/AddWidget.h"
#include "engine/Engine.h"
#include "engine/ui/TouchControls.h"

using namespace engine;

namespace {

// A 1280 x 720 window (one screen pixel to a reference pixel) with a drag field under
// everything, a stick on the left, a hold button on the right and a button over the field.
struct Fingers : testing::Test {
  static constexpr Vec2 kScreen{1280, 720};
  Engine engine;
  Scene* scene = nullptr;
  TouchControls touch;
  DragField* field = nullptr;
  OnScreenStick* stick = nullptr;
  HoldButton* hold = nullptr;
  Button* button = nullptr;
  void SetUp() override {
    engine.RegisterScene(1, "Touch", [](Scene&) {});
    engine.LoadSceneNow(1);
    scene = engine.activeScene();
    GameObject* root = scene->CreateObject("Root");
    field = AddWidget<DragField>(*scene, "Drag", root, Anchor::Center, {0, 0}, {1280, 720});
    field->order = -10;
    stick = AddWidget<OnScreenStick>(*scene, "Stick", root, Anchor::Left, {200, 0}, {200, 200});
    hold = AddWidget<HoldButton>(*scene, "Hold", root, Anchor::Right, {-200, 0}, {100, 100});
    button = AddWidget<Button>(*scene, "Button", root, Anchor::Top, {0, 100}, {200, 60});
  }
};

}  // namespace

TEST_F(Fingers, EachFingerHoldsTheControlItWentDownOnUntilItLifts) {
  touch.FingerDown(scene, 1, {250, 360}, kScreen);   // half a radius right of the stick's centre
  touch.FingerDown(scene, 2, {1080, 360}, kScreen);  // on the hold button
  EXPECT_FLOAT_EQ(stick->value.x, 0.5f);
  EXPECT_TRUE(hold->pressed);
  // Moving off the stick keeps it, at most a whole radius out, y up.
  touch.FingerMove(scene, 1, {200, 100}, kScreen);
  EXPECT_FLOAT_EQ(stick->value.y, 1);
  EXPECT_EQ(field->activeFinger, -1);
  touch.FingerUp(scene, 1);
  EXPECT_EQ(stick->value.y, 0);
  EXPECT_EQ(stick->activeFinger, -1);
  EXPECT_TRUE(hold->pressed);  // the other finger still holds it
  // A control whose object hides lets go at the next frame.
  hold->gameObject()->SetActive(false);
  touch.BeginFrame(scene, kScreen);
  EXPECT_FALSE(hold->pressed);
  EXPECT_EQ(hold->activeFinger, -1);
}

TEST_F(Fingers, TheDragFieldReportsEachFramesDragButNeverTakesAFingerFromAWidgetOverIt) {
  touch.FingerDown(scene, 1, {640, 100}, kScreen);  // on the button
  touch.FingerMove(scene, 1, {700, 200}, kScreen);
  touch.BeginFrame(scene, kScreen);
  EXPECT_EQ(field->activeFinger, -1);
  EXPECT_EQ(field->delta.x, 0);
  touch.FingerUp(scene, 1);

  // Nor under a backdrop that blocks the widgets under it.
  Image* shade = AddWidget<Image>(*scene, "Shade", scene->Find("Root"), Anchor::Center, {0, 0}, {1280, 720});
  shade->blocksInput = true;
  touch.FingerDown(scene, 2, {640, 500}, kScreen);
  EXPECT_EQ(field->activeFinger, -1);
  touch.FingerUp(scene, 2);
  scene->Destroy(shade->gameObject());

  touch.FingerDown(scene, 3, {640, 500}, kScreen);
  touch.FingerMove(scene, 3, {650, 480}, kScreen);
  touch.FingerMove(scene, 3, {660, 470}, kScreen);
  touch.BeginFrame(scene, kScreen);
  EXPECT_EQ(field->delta.x, 20);  // reference pixels this frame
  EXPECT_EQ(field->delta.y, 30);  // upwards is positive
  touch.BeginFrame(scene, kScreen);
  EXPECT_EQ(field->delta.x, 0);  // resting
  touch.FingerUp(scene, 3);
  EXPECT_EQ(field->activeFinger, -1);
}
