// Bodies moved by the physics are drawn between their last two steps: a window drawing at 60 Hz
// over 50 Hz physics shows them moving in every frame, while the game keeps reading the
// placement the physics left.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SoftwareRenderer.h"
#include "engine/graphics/Texture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kSpeed = 5;     // m/s along x
constexpr float kSpin = 1.5f;   // rad/s about y
constexpr float kStepLag = 0.02f;  // the picture runs one physics step behind the physics

// Calls `onUpdate` in every frame tick (to move the body outside the physics).
class UpdateHook : public Behaviour {
 public:
  std::function<void(Transform&)> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate(transform());
  }
};

// A box gliding at constant speed and spin with nothing to touch, a deck on it, a camera rig
// placed apart from it and carried along when drawn, and a still camera looking at the box.
struct Glider {
  Engine engine;
  GameObject* body = nullptr;
  GameObject* deck = nullptr;
  GameObject* rig = nullptr;
  RigidBody* rb = nullptr;
  UpdateHook* hook = nullptr;

  explicit Glider(RigidBodyInterpolation interpolation, Vec3 velocity = {kSpeed, 0, 0}, Vec3 spin = {0, kSpin, 0}) {
    engine.RegisterScene(1, "Glide", [&, interpolation](Scene& s) {
      body = s.CreateObject("Body");
      body->AddComponent<BoxCollider>(Vec3{0.4f, 0.4f, 0.4f});
      auto white = std::make_shared<Material>("White");
      white->unlit = true;
      body->AddComponent<MeshRenderer>(Mesh::Box({0.4f, 0.4f, 0.4f}), white);
      rb = body->AddComponent<RigidBody>();
      rb->useGravity = false;
      rb->angularDrag = 0;
      rb->interpolation = interpolation;
      hook = body->AddComponent<UpdateHook>();
      deck = s.CreateObject("Deck", body);
      deck->transform().SetLocalPosition({1, 0.5f, 0});
      rig = s.CreateObject("Rig");
      rig->transform().SetPosition({0, 2, -6});
      rb->drawnAlong.push_back(rig);
      GameObject* eye = s.CreateObject("Eye");
      eye->transform().SetPosition({1, 0, -8});
      eye->AddComponent<Camera>()->fieldOfView = 20;
    });
    engine.LoadSceneNow(1);
    rb->SetVelocity(velocity);
    rb->SetAngularVelocity(spin);
  }
  Scene& scene() { return *engine.activeScene(); }
  PhysicsWorld::DrawnPlacement Drawn(GameObject* o) { return scene().physics().Drawn(o->transform()); }
};

// The yaw of a turn about y, radians.
float Yaw(Quat q) { return 2 * std::atan2(q.y, q.w); }

}  // namespace

// The fault a player sees: the physics moves the body in five frames of six and not in the
// sixth. The picture moves it in every frame, exactly one step behind the physics clock, and
// what is below the body or carried along moves with it.
TEST(DrawnPose, AGliderIsDrawnMovingEvenlyInEveryFrame) {
  Glider g(RigidBodyInterpolation::Interpolate);
  int framesWithoutStep = 0;
  float lastPhysicsX = 0, lastDrawnX = 0;
  for (int frame = 1; frame <= 120; ++frame) {
    g.engine.RunFrame(kFrame);
    const float t = static_cast<float>(g.engine.time().time);
    const Transform& physics = g.body->transform();
    if (physics.position().x == lastPhysicsX) ++framesWithoutStep;
    lastPhysicsX = physics.position().x;
    if (frame < 2) continue;  // no step has run yet
    SCOPED_TRACE(frame);

    const PhysicsWorld::DrawnPlacement drawn = g.Drawn(g.body);
    EXPECT_NEAR(drawn.position.x, kSpeed * (t - kStepLag), 1e-4f);
    EXPECT_NEAR(drawn.position.y, 0, 1e-5f);
    EXPECT_NEAR(Yaw(drawn.rotation), kSpin * (t - kStepLag), 1e-4f);
    if (frame > 2) {
      EXPECT_NEAR(drawn.position.x - lastDrawnX, kSpeed * kFrame, 1e-4f);
    }
    lastDrawnX = drawn.position.x;

    // The deck keeps its place on the body as drawn; the rig is shifted as far as the body.
    const PhysicsWorld::DrawnPlacement deck = g.Drawn(g.deck);
    EXPECT_NEAR(Vec3::Distance(deck.position, drawn.position + drawn.rotation * Vec3{1, 0.5f, 0}), 0, 1e-4f);
    EXPECT_NEAR(Quat::Angle(deck.rotation, drawn.rotation), 0, 0.05f);
    const PhysicsWorld::DrawnPlacement rig = g.Drawn(g.rig);
    EXPECT_NEAR(Vec3::Distance(rig.position, Vec3{0, 2, -6} + (drawn.position - physics.position())), 0, 1e-4f);
    EXPECT_EQ(rig.rotation, g.rig->transform().rotation());
  }
  EXPECT_EQ(framesWithoutStep, 20);  // the physics itself stands still in one frame of six
}

// Off, and before any step, a body is drawn where its transform is.
TEST(DrawnPose, WithoutInterpolationTheBodyIsDrawnWhereThePhysicsLeftIt) {
  Glider g(RigidBodyInterpolation::None);
  for (int frame = 1; frame <= 12; ++frame) {
    g.engine.RunFrame(kFrame);
    for (GameObject* o : {g.body, g.deck, g.rig}) {
      EXPECT_EQ(g.Drawn(o).position, o->transform().position());
      EXPECT_EQ(g.Drawn(o).rotation, o->transform().rotation());
    }
  }
  Glider fresh(RigidBodyInterpolation::Interpolate);
  fresh.engine.RunFrame(0.01);  // half a step: none has run
  EXPECT_EQ(fresh.Drawn(fresh.body).position, fresh.body->transform().position());
}

// A body put somewhere between steps (a respawn, a grind carrying it every frame) is drawn
// where it was put, and the next steps are drawn from there: never part of the way back to
// where it came from.
TEST(DrawnPose, ABodyMovedBetweenStepsIsDrawnWhereItWasPut) {
  Glider g(RigidBodyInterpolation::Interpolate, {kSpeed, 0, 0}, {});
  const Vec3 away{100, 0, 0};
  int frame = 0;
  g.hook->onUpdate = [&](Transform& t) {
    if (frame == 30) t.SetPosition(away);
  };
  for (frame = 1; frame <= 60; ++frame) {
    g.engine.RunFrame(kFrame);
    if (frame < 30) continue;
    SCOPED_TRACE(frame);
    const float x = g.Drawn(g.body).position.x;
    if (frame == 30) {
      EXPECT_EQ(x, away.x);
    }
    EXPECT_GE(x, away.x);
    EXPECT_LE(x, g.body->transform().position().x);
  }
}

// Drawing between steps changes nothing the game reads: two runs with interpolation on and off
// leave every body in the same place, bit for bit, in every frame, with the pictures drawn.
TEST(DrawnPose, TheSimulationIsTheSameWithOrWithoutInterpolation) {
  struct Run {
    Engine engine;
    std::vector<RigidBody*> bodies;
    explicit Run(RigidBodyInterpolation interpolation) {
      engine.RegisterScene(1, "Tumble", [&, interpolation](Scene& s) {
        s.CreateObject("Floor")->AddComponent<BoxCollider>(Vec3{20, 1, 20})->center = {0, -0.5f, 0};
        for (int i = 0; i < 3; ++i) {
          GameObject* b = s.CreateObject("Box");
          b->transform().SetPosition({0.3f * i, 1.0f + 0.9f * i, 0.1f * i});
          b->transform().SetRotation(Quat::Euler(15.0f * i, 25.0f * i, 5));
          b->AddComponent<BoxCollider>(Vec3{0.6f, 0.3f, 0.5f});
          RigidBody* rb = b->AddComponent<RigidBody>();
          rb->interpolation = interpolation;
          rb->SetContinuousCollision(0.05f);
          bodies.push_back(rb);
        }
        bodies[0]->drawnAlong.push_back(s.CreateObject("Rig"));
      });
      engine.LoadSceneNow(1);
    }
  };
  Run plain(RigidBodyInterpolation::None), drawn(RigidBodyInterpolation::Interpolate);
  SoftwareRenderer renderer;
  Texture picture(32, 24);
  for (int frame = 0; frame < 240; ++frame) {
    for (Run* r : {&plain, &drawn}) {
      if (frame % 40 == 0) r->bodies[0]->AddForce({30, 200, 10}, ForceMode::Impulse);
      r->engine.RunFrame(frame % 7 == 3 ? 0.05 : kFrame, [&] { renderer.Render(*r->engine.activeScene(), picture); });
    }
    for (size_t i = 0; i < plain.bodies.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "frame " << frame << ", box " << i);
      ASSERT_EQ(plain.bodies[i]->transform().position(), drawn.bodies[i]->transform().position());
      ASSERT_EQ(plain.bodies[i]->transform().rotation(), drawn.bodies[i]->transform().rotation());
      ASSERT_EQ(plain.bodies[i]->velocity(), drawn.bodies[i]->velocity());
    }
  }
}

// The picture itself: the box seen by a still camera moves across it in every frame.
TEST(DrawnPose, ThePictureShowsTheBoxMovingInEveryFrame) {
  Glider g(RigidBodyInterpolation::Interpolate, {kSpeed, 0, 0}, {});
  SoftwareRenderer renderer;
  Texture picture(320, 120);
  // The middle column of the box's pixels (it is the only bright thing in the picture).
  auto boxColumn = [&] {
    renderer.Render(g.scene(), picture);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const Color c = picture.GetPixel(x, y);
        if (c.r > 0.8f && c.g > 0.8f && c.b > 0.8f) sum += x, ++count;
      }
    return count > 0 ? sum / count : -1.0;
  };
  double last = -1;
  for (int frame = 1; frame <= 30; ++frame) {
    g.engine.RunFrame(kFrame);
    const double column = boxColumn();
    ASSERT_GT(column, 0) << "frame " << frame;
    if (frame > 2) {
      EXPECT_GT(column - last, 2.0) << "frame " << frame;
    }
    last = column;
  }
}
