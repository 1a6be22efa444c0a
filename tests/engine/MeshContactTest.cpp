// Bodies sliding over triangle-mesh ramps: contacts where two triangles of one smooth surface
// meet take the surface's normal, so a board rides a curved ramp up and down instead of being
// stopped at every facet, while an outward edge such as a kicker's lip still lets it fly.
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

struct MeshContactFixture : testing::Test {
  Engine engine;
  Scene scene{engine, 1, "MeshContact"};

  void SetUp() override {
    GameObject* floor = scene.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>(Vec3{20, 1, 60})->material.friction = 0;
  }
  // A ramp mesh standing on the floor with its foot at z = `foot`, rising towards +z.
  void AddRamp(const Mesh& mesh, float foot) {
    GameObject* ramp = scene.CreateObject("Ramp");
    ramp->transform().SetPosition({0, 0, foot});
    ramp->AddComponent<MeshCollider>(mesh.vertices, mesh.indices)->material.friction = 0;
  }
  // A block the size of the skater's wheel base resting on the floor, sliding towards +z.
  RigidBody* AddBoard(float z, float speed) {
    GameObject* board = scene.CreateObject("Board");
    board->transform().SetPosition({0, 0.05f, z});
    board->AddComponent<BoxCollider>(Vec3{0.19f, 0.1f, 0.5f})->material.friction = 0;
    auto* body = board->AddComponent<RigidBody>();
    body->SetMass(60);
    body->angularDrag = 2;
    body->SetVelocity({0, 0, speed});
    return body;
  }
};

}  // namespace

// Park 1's quarter pipe (2.6 m radius, 1.8 m high) in facets of about 8 cm. Without friction
// the block climbs to nearly the height its speed allows and comes back down the same way.
class CurvedRamp : public MeshContactFixture, public testing::WithParamInterface<float> {};

TEST_P(CurvedRamp, BlockRidesUpAndBackDown) {
  const float speed = GetParam();
  auto pipe = Mesh::QuarterPipe(10, 2.6f, 1.8f, 1.6f, 41);
  AddRamp(*pipe, 2);
  RigidBody* board = AddBoard(0, speed);
  const float ideal = std::min(speed * speed / (2 * kGravity), 1.8f);
  float top = 0, sideways = 0, speedBack = 0;
  for (int i = 0; i < 250; ++i) {
    scene.physics().Step(kStep);
    const Vec3 p = board->transform().position();
    top = std::max(top, p.y);
    sideways = std::max(sideways, std::fabs(p.x));
    if (board->velocity().z < 0 && p.z < 1.9f && speedBack == 0) speedBack = board->velocity().Length();
  }
  EXPECT_GT(top, 0.85f * ideal) << "the block stops short of the height its speed allows";
  EXPECT_GT(speedBack, 0.9f * speed) << "coming back down through the foot";
  EXPECT_LT(sideways, 0.2f) << "straight up and straight back";
}

INSTANTIATE_TEST_SUITE_P(Speeds, CurvedRamp, testing::Values(3.0f, 4.0f, 5.0f, 6.0f),
                         [](const testing::TestParamInfo<float>& info) {
                           const int tenths = static_cast<int>(std::lround(info.param * 10));
                           return "at" + std::to_string(tenths / 10) + "_" + std::to_string(tenths % 10) + "mps";
                         });

// A kicker's lip is an outward edge: the block leaves it and flies on past the back of the ramp
// rather than being held to it.
TEST_F(MeshContactFixture, BlockFliesOffAKickersLip) {
  auto kicker = Mesh::Wedge({1.8f, 0.35f, 1.4f});  // park 1's kicker, centred on its own origin
  GameObject* ramp = scene.CreateObject("Kicker");
  ramp->transform().SetPosition({0, 0.175f, 3});
  ramp->AddComponent<MeshCollider>(kicker->vertices, kicker->indices)->material.friction = 0;
  RigidBody* board = AddBoard(0, 5);
  bool flew = false;
  float landedAt = 0;
  for (int i = 0; i < 150 && landedAt == 0; ++i) {
    scene.physics().Step(kStep);
    const Vec3 p = board->transform().position();
    if (p.z > 3.7f && p.y > 0.4f) flew = true;
    if (flew && p.y < 0.05f) landedAt = p.z;
  }
  EXPECT_TRUE(flew) << "the block rolled off the lip instead of launching";
  EXPECT_GT(landedAt, 3.95f) << "it lands beyond the back of the kicker";
}
