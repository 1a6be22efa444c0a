// Solid obstacles: convex pieces under a ramp's riding surface push a body that got inside out
// the short way within a few steps, and leave a body riding the surface alone; a fast small body
// with continuous collision stops at a thin wall instead of passing through between two steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/Mesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr float kGravity = 9.81f;
// Park 1's quarter pipe with its foot at z = 2: 10 m wide, the lip at z = 2 + 2.37, the deck
// 1.6 m deep behind it at 1.8 m.
constexpr float kFoot = 2, kWidth = 10, kRadius = 2.6f, kHeight = 1.8f, kDeck = 1.6f;
const float kLip = kFoot + kRadius * std::sin(std::acos(1 - kHeight / kRadius));
const float kBack = kLip + kDeck;

// A floor, and whatever a test puts on it.
struct SolidWorld {
  Engine engine;
  Scene scene{engine, 1, "Solid"};

  SolidWorld() {
    GameObject* floor = scene.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>(Vec3{40, 1, 60})->material.friction = 0;
  }
  // The quarter pipe's riding surface, and with `solid` the pieces under it on an object of
  // their own on the layer casts ignore, as the park builder lays them.
  void AddPipe(bool solid, bool surface = true) {
    auto mesh = Mesh::QuarterPipe(kWidth, kRadius, kHeight, kDeck, 41);
    if (surface) {
      GameObject* pipe = scene.CreateObject("Pipe");
      pipe->transform().SetPosition({0, 0, kFoot});
      pipe->AddComponent<MeshCollider>(mesh->vertices, mesh->indices)->material.friction = 0;
    }
    if (!solid) return;
    GameObject* pieces = scene.CreateObject("Pipe Solid");
    pieces->SetLayer(kIgnoreRaycastLayer);
    pieces->transform().SetPosition({0, 0, kFoot});
    pieces->AddComponent<SolidCollider>(SolidCollider::UnderSurface(mesh->vertices, mesh->indices))->material.friction =
        0;
  }
  // A block the size of the skater's wheel base.
  RigidBody* AddBoard(Vec3 at, Vec3 velocity) {
    GameObject* board = scene.CreateObject("Board");
    board->transform().SetPosition(at);
    board->AddComponent<BoxCollider>(Vec3{0.19f, 0.1f, 0.5f})->material.friction = 0;
    auto* body = board->AddComponent<RigidBody>();
    body->SetMass(60);
    body->angularDrag = 2;
    body->SetVelocity(velocity);
    return body;
  }
};

struct SolidFixture : testing::Test, SolidWorld {};

// Where a point lies against the quarter pipe: inside its solid or out of it.
bool InsidePipe(Vec3 p) {
  if (std::fabs(p.x) >= kWidth * 0.5f || p.z <= kFoot || p.z >= kBack || p.y <= 0) return false;
  const float along = p.z - kFoot;
  const float surface = p.z < kLip ? kRadius - std::sqrt(kRadius * kRadius - along * along) : kHeight;
  return p.y < surface;
}

struct Overlap {
  const char* name;
  Vec3 at;   // where the block is put, inside the solid
  Vec3 out;  // the way out the short way
};

class SolidPushOut : public SolidFixture, public testing::WithParamInterface<Overlap> {};

TEST_P(SolidPushOut, BodyInsideLeavesTheShortWayWithinAFewSteps) {
  const Overlap& c = GetParam();
  AddPipe(true);
  RigidBody* board = AddBoard(c.at, {});
  ASSERT_TRUE(InsidePipe(board->transform().position()));
  int steps = 0;
  while (steps < 20 && InsidePipe(board->transform().position())) {
    scene.physics().Step(kStep);
    ++steps;
  }
  EXPECT_LE(steps, 4) << "still inside after " << steps << " steps";
  const Vec3 moved = board->transform().position() - c.at;
  EXPECT_GT(Vec3::Dot(moved.Normalized(), c.out), 0.8f)
      << "left along (" << moved.x << ", " << moved.y << ", " << moved.z << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Pipe, SolidPushOut,
    testing::Values(
        // Just under the deck: up onto it.
        Overlap{"UnderTheDeck", {0, kHeight - 0.15f, kLip + 0.8f}, {0, 1, 0}},
        // Deep in, by the back wall: out through the back, not up through 1 m of deck.
        Overlap{"ByTheBackWall", {0, 0.8f, kBack - 0.2f}, {0, 0, 1}},
        // By the pipe's open side: out sideways.
        Overlap{"ByTheSide", {kWidth * 0.5f - 0.2f, 1.0f, kLip + 0.5f}, {1, 0, 0}},
        // Under the curve, well below the wall: out through the riding surface, up the slope's normal.
        Overlap{"UnderTheWall", {0, 0.5f, kFoot + 1.8f}, Vec3{0, 0.6f, -0.8f}.Normalized()}),
    [](const auto& info) { return std::string(info.param.name); });

// A board whose centre is outside the solid but whose block dips into it is the riding surface's
// to carry: the pieces alone (no surface here) let it fall as if they were not there. Pushed by
// them as well, a board on the deck or the curve would be lifted twice over (it hops where it
// should roll), and one leaning on the open side would be shoved away from it.
TEST_F(SolidFixture, PiecesLeaveABodyWhoseCentreIsOutsideAlone) {
  struct Dip {
    const char* where;
    Vec3 at;
  };
  const Dip dips[] = {
      {"resting on the deck", {0, kHeight + 0.04f, kLip + 0.8f}},
      {"leaning on the open side", {kWidth * 0.5f + 0.08f, 1.0f, kLip + 0.8f}},
      {"on the curve", {0, 0.3f + 0.04f, kFoot + 1.0f}},
  };
  for (const Dip& d : dips) {
    SolidWorld f;
    f.AddPipe(true, false);
    RigidBody* board = f.AddBoard(d.at, {});
    for (int i = 0; i < 3; ++i) f.scene.physics().Step(kStep);
    const Vec3 v = board->velocity();
    EXPECT_NEAR(v.y, -3 * kStep * kGravity, 0.01f) << d.where;
    EXPECT_NEAR(v.x, 0, 0.01f) << d.where;
    EXPECT_NEAR(v.z, 0, 0.01f) << d.where;
  }
}

// Riding up the transition and back, the solid changes nothing: the pieces' seams never catch
// the block, which climbs as high and comes back as fast as on the bare surface.
TEST_F(SolidFixture, RidingTheSurfaceIsTheSameWithTheSolidUnderIt) {
  struct Ride {
    float top = 0, speedBack = 0;
  };
  auto ride = [](bool solid, float speed) {
    SolidWorld f;
    f.AddPipe(solid);
    RigidBody* board = f.AddBoard({0, 0.05f, 0}, {0, 0, speed});
    Ride r;
    for (int i = 0; i < 250; ++i) {
      f.scene.physics().Step(kStep);
      const Vec3 p = board->transform().position();
      r.top = std::max(r.top, p.y);
      if (board->velocity().z < 0 && p.z < kFoot - 0.1f && r.speedBack == 0) r.speedBack = board->velocity().Length();
    }
    return r;
  };
  for (float speed : {3.0f, 5.0f, 6.5f}) {
    const Ride bare = ride(false, speed), solid = ride(true, speed);
    EXPECT_GT(solid.top, 0.85f * std::min(speed * speed / (2 * kGravity), kHeight)) << speed << " m/s";
    EXPECT_NEAR(solid.top, bare.top, 0.02f) << speed << " m/s";
    EXPECT_NEAR(solid.speedBack, bare.speedBack, 0.05f * speed) << speed << " m/s";
  }
}

// Casts see the riding surface, never the pieces on the ignored layer.
TEST_F(SolidFixture, CastsMeetTheSurfaceNotThePieces) {
  AddPipe(true);
  const RaycastHit down = scene.physics().Raycast({0, 3, kLip + 0.8f}, {0, -1, 0}, 5);
  ASSERT_TRUE(down.hit);
  EXPECT_EQ(down.colliderObject->name, "Pipe");
  EXPECT_NEAR(down.point.y, kHeight, 1e-3f);
}

// A wheel-sized sphere at 25 m/s moves half a metre a step, ten times the wall's thickness.
TEST_F(SolidFixture, ContinuousCollisionStopsAFastSmallBodyAtAThinWall) {
  for (bool continuous : {false, true}) {
    SolidWorld f;
    GameObject* wall = f.scene.CreateObject("Wall");
    wall->transform().SetPosition({0, 1, 5});
    wall->AddComponent<BoxCollider>(Vec3{4, 2, 0.05f});
    GameObject* ball = f.scene.CreateObject("Ball");
    ball->transform().SetPosition({0, 1, 0.26f});  // steps land either side of the wall
    ball->AddComponent<SphereCollider>(0.03f);
    auto* body = ball->AddComponent<RigidBody>();
    body->useGravity = false;
    if (continuous) body->SetContinuousCollision(0.03f);
    body->SetVelocity({0, 0, 25});
    bool stopped = false;
    for (int i = 0; i < 30; ++i) {
      const float z = ball->transform().position().z;
      f.scene.physics().Step(kStep);
      if (continuous && !stopped && ball->transform().position().z - z < 25 * kStep - 0.01f) {
        // The step that met the wall: the ball keeps none of its speed into it.
        stopped = true;
        EXPECT_NEAR(body->velocity().z, 0, 0.01f) << "at step " << i;
      }
    }
    if (continuous) {
      EXPECT_TRUE(stopped);
      EXPECT_LT(ball->transform().position().z, 5) << "through the wall with continuous collision";
    } else {
      EXPECT_GT(ball->transform().position().z, 5) << "the wall alone stops it: the case shows nothing";
    }
  }
}

}  // namespace
