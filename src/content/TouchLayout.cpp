#include "content/TouchLayout.h"

#include <algorithm>

#include "content/AddWidget.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

constexpr float kMargin = 20, kGap = 14;
constexpr float kStick = 240;
constexpr Vec2 kTurn{130, 90}, kPush{220, 100};
// Below these widths (reference pixels at the reference height) the buttons no longer fit
// beside the sticks, or between them.
constexpr float kWideFromWidth = 1180, kStackedFromWidth = 910;

void Put(Widget* w, const TouchLayout::Place& p) {
  if (!w) return;
  w->anchor = p.anchor;
  w->offset = p.offset;
  w->size = p.size;
}

}  // namespace

TouchLayout::Arrangement TouchLayout::Arrange(Vec2 screen) {
  // The window's width in reference pixels tells the shape (an upright one is 720 wide).
  const float width = Widget::ReferenceSize(screen).x;
  Arrangement a;
  if (width >= kStackedFromWidth) {
    const float stickCentre = 70 + kStick * 0.5f;
    a.leftStick = {Anchor::BottomLeft, {stickCentre, -stickCentre}, {kStick, kStick}};
    a.rightStick = {Anchor::BottomRight, {-stickCentre, -stickCentre}, {kStick, kStick}};
    a.push = {Anchor::Bottom, {0, -75}, kPush};
    if (width >= kWideFromWidth) {
      // Each turn button beside its stick, push in the middle.
      a.turnLeft = {Anchor::BottomLeft, {400, -80}, kTurn};
      a.turnRight = {Anchor::BottomRight, {-400, -80}, kTurn};
    } else {
      // Between the sticks: the turn buttons side by side above push.
      const float x = (kTurn.x + kGap) * 0.5f, y = -75 - kPush.y * 0.5f - kGap - kTurn.y * 0.5f;
      a.turnLeft = {Anchor::Bottom, {-x, y}, kTurn};
      a.turnRight = {Anchor::Bottom, {x, y}, kTurn};
    }
    return a;
  }
  // Square and portrait: the sticks share the bottom edge, the buttons a row above them.
  const float stick = std::min(kStick, (width - 3 * kMargin) * 0.5f);
  const float stickCentre = kMargin + stick * 0.5f;
  a.leftStick = {Anchor::BottomLeft, {stickCentre, -stickCentre}, {stick, stick}};
  a.rightStick = {Anchor::BottomRight, {-stickCentre, -stickCentre}, {stick, stick}};
  const float row = width - 2 * kMargin - 2 * kGap;
  const float turn = std::min(kTurn.x, row * 0.28f), push = std::min(kPush.x, row - 2 * turn);
  const float y = -(kMargin + stick + kGap + kTurn.y * 0.5f);
  a.turnLeft = {Anchor::BottomLeft, {kMargin + turn * 0.5f, y}, {turn, kTurn.y}};
  a.turnRight = {Anchor::BottomRight, {-(kMargin + turn * 0.5f), y}, {turn, kTurn.y}};
  a.push = {Anchor::Bottom, {0, y}, {push, kTurn.y}};
  return a;
}

TouchLayout* TouchLayout::Build(Scene& scene) {
  GameObject* hud = scene.CreateObject("Controls");
  TouchLayout* layout = hud->AddComponent<TouchLayout>();
  const Vec2 none{};
  layout->LeftStick = AddWidget<VirtualJoystick>(scene, "LeftStick", hud, Anchor::BottomLeft, none, none);
  layout->RightStick = AddWidget<VirtualJoystick>(scene, "RightStick", hud, Anchor::BottomRight, none, none);
  HoldButton* left = AddWidget<HoldButton>(scene, "LeftButton", hud, Anchor::BottomLeft, none, none);
  left->label = "<";
  HoldButton* right = AddWidget<HoldButton>(scene, "RightButton", hud, Anchor::BottomRight, none, none);
  right->label = ">";
  HoldButton* push = AddWidget<HoldButton>(scene, "PushButton", hud, Anchor::Bottom, none, none);
  push->label = "PUSH";
  layout->LeftButton = left;
  layout->RightButton = right;
  layout->PushButton = push;
  layout->Apply();
  return layout;
}

void TouchLayout::Apply() {
  Vec2 screen = engine().platform().screenSize();
  if (screen.x == laidOutFor_.x && screen.y == laidOutFor_.y) return;
  laidOutFor_ = screen;
  Arrangement a = Arrange(screen);
  Put(LeftStick.Get(), a.leftStick);
  Put(RightStick.Get(), a.rightStick);
  Put(PushButton.Get(), a.push);
  Put(LeftButton.Get(), a.turnLeft);
  Put(RightButton.Get(), a.turnRight);
}
