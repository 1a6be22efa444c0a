#pragma once
// The replay editor's camera: the on-screen stick flies it level over the ground, the drag
// field turns it (faster with a wider field of view), and two hold buttons raise and lower it.
// The keyboard and a gamepad fly it too: their left stick axes add to the on-screen stick,
// the right stick axes turn it, and the turn keys / triggers raise and lower it.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/graphics/Camera.h"
#include "engine/ui/Widget.h"

class FreeCam : public engine::Behaviour {
 public:
  engine::Ref<engine::OnScreenStick> left;
  engine::Ref<engine::DragField> right;
  engine::Ref<engine::HoldButton> up;
  engine::Ref<engine::HoldButton> down;
  float turnSpeed = 4;  // degrees per frame tick at a field of view of 68
  float moveSpeed = 2;  // metres per second at full input
  float minTurnAngle = -90;
  float maxTurnAngle = 90;

  void Start() override;
  void Update() override;
  void Aiming();
  void Movement();

  float RotX() const { return rotX; }

 private:
  engine::Vec2 StickVector() const;
  engine::Vec2 TurnInput() const;
  bool Raising() const;
  bool Lowering() const;

  float rotX = 0;  // accumulated pitch, degrees; a larger value looks further up
  engine::Ref<engine::Camera> cam;
};
