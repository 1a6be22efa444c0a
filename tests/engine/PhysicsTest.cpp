/*
 * Exercises collision queries and rigid body motion through the scene's own objects, colliders and
 * bodies. The fixture owns one engine and one scene, and its helpers place floors and boxes that
 * the tests then cast against or step forward at a fixed length. Casts run straight after objects
 * are created, moved, disabled or put on another layer, with no step in between, so they also
 * check that such changes reach the world by query time. Motion checks queue forces or set
 * velocities first, then step, then read the transform or velocity back. Expected distances follow
 * from box faces at half their size from the centre, less the radius of the cast sphere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

using namespace engine;

namespace {

// Seconds per step, so a simulated second is 50 steps. Many expected velocities below are an
// acceleration times this value.
constexpr float kStep = 0.02f;

// A small world of its own: a floor, boxes, and a clock that steps it.
struct PhysicsFixture : testing::Test {
  Engine engine;
  // Built from `engine`, so it must stay declared after it. Members are destroyed in reverse
  // order, which also lets the scene go before the engine it refers to.
  Scene scene{engine, 1, "Physics"};
  PhysicsWorld& world() { return scene.physics(); }

  // A 40 x 1 x 40 box whose top face lies at `topY`.
  GameObject* CreateFloor(float topY = 0, int layer = 0) {
    GameObject* floor = scene.CreateObject("Floor");
    floor->SetLayer(layer);
    // The box is 1 thick and centred on its object, so the centre lies half a unit under the top:
    // topY 0 puts it at -0.5.
    floor->transform().SetPosition({0, topY - 0.5f, 0});
    floor->AddComponent<BoxCollider>(Vec3{40, 1, 40});
    return floor;
  }
  // The same floor as a triangle mesh (two triangles) at `topY`.
  GameObject* CreateMeshFloor(float topY = 0) {
    GameObject* floor = scene.CreateObject("MeshFloor");
    floor->transform().SetPosition({0, topY, 0});
    std::vector<Vec3> v{{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
    // The winding makes both faces point up: for 0, 2, 1 the edges (40, 0, 40) and (40, 0, 0) have
    // a cross product along +y. Swapping two indices of a triangle would turn its face downwards.
    floor->AddComponent<MeshCollider>(v, std::vector<uint32_t>{0, 2, 1, 0, 3, 2});
    return floor;
  }
  // A box with a rigid body of `mass`, or a static box when mass is 0.
  GameObject* CreateBox(Vec3 position, Vec3 size = {1, 1, 1}, float mass = 1, int layer = 0,
                        GameObject* parent = nullptr) {
    GameObject* box = scene.CreateObject("Box", parent);
    box->SetLayer(layer);
    box->transform().SetPosition(position);
    box->AddComponent<BoxCollider>(size);
    // With mass 0 no body is added at all, so a test that asks for the RigidBody must create its
    // box with a positive mass.
    if (mass > 0) box->AddComponent<RigidBody>()->SetMass(mass);
    return box;
  }
  void Simulate(float seconds) {
    // Rounded, not truncated, because 0.02 has no exact float form and a quotient just under a
    // whole number would lose a step.
    int steps = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < steps; ++i) world().Step(kStep);
  }
};

}  // namespace

// The skater lands when the ground is within 0.2 below the probe; the probe's reach must
// include a surface at exactly its length, for box and triangle-mesh ground alike.
TEST_F(PhysicsFixture, RayReachesASurfaceAtExactlyItsLength) {
  struct Case {
    bool mesh;
    float height;
    bool hits;
  };
  for (Case c :
       {Case{false, 0.2f, true}, Case{false, 0.21f, false}, Case{true, 0.2f, true}, Case{true, 0.21f, false}}) {
    // A new scene per case keeps the floors of the earlier cases out of the ray's way.
    Scene local(engine, 1, "Probe");
    GameObject* floor = local.CreateObject("Floor");
    if (c.mesh) {
      std::vector<Vec3> v{{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
      floor->AddComponent<MeshCollider>(v, std::vector<uint32_t>{0, 2, 1, 0, 3, 2});
    } else {
      floor->transform().SetPosition({0, -0.5f, 0});
      floor->AddComponent<BoxCollider>(Vec3{40, 1, 40});
    }
    // The surface is at y = 0 in both forms, so a start at 0.2 ends exactly on it and one at 0.21
    // ends 0.01 short. The x and z differ, which keeps the ray off the diagonal edge the two
    // triangles share.
    RaycastHit hit = local.physics().Raycast({1.3f, c.height, -2.7f}, {0, -1, 0}, 0.2f);
    EXPECT_EQ(hit.hit, c.hits) << "mesh " << c.mesh << " height " << c.height;
    if (c.hits) {
      EXPECT_NEAR(hit.distance, 0.2f, 1e-5f);
      EXPECT_NEAR(hit.point.y, 0, 1e-5f);
      EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
      EXPECT_EQ(hit.colliderObject, floor);
      // With no rigid body above the collider, the collider's own object is reported as the body.
      EXPECT_EQ(hit.bodyObject, floor);
    }
  }
}

TEST_F(PhysicsFixture, AccelerationPushIgnoresMassAndForceDoesNot) {
  for (float mass : {0.25f, 1.0f, 80.0f}) {
    GameObject* box = CreateBox({0, 10, 0}, {1, 1, 1}, mass);
    RigidBody* rb = box->GetComponent<RigidBody>();
    // Gravity would add to the velocity on its own; without it only the pushes count.
    rb->useGravity = false;
    rb->AddForce({0, 0, 3}, ForceMode::Acceleration);
    rb->AddForceAtPosition({2, 0, 0}, rb->worldCenterOfMass(), ForceMode::Acceleration);
    EXPECT_EQ(rb->velocity().z, 0) << "an acceleration acts over the step, not at once";
    world().Step(kStep);
    EXPECT_NEAR(rb->velocity().z, 3 * kStep, 1e-5f) << "mass " << mass;
    EXPECT_NEAR(rb->velocity().x, 2 * kStep, 1e-5f) << "mass " << mass;
    EXPECT_NEAR(rb->angularVelocity().Length(), 0, 1e-5f) << "a push at the centre of mass does not turn";

    rb->AddForce({0, 0, 4}, ForceMode::Force);
    world().Step(kStep);
    // The 0.06 from the first step remains and the force adds 4 / mass * 0.02: 0.32 for 0.25 kg,
    // but only 0.001 for 80 kg.
    EXPECT_NEAR(rb->velocity().z, 3 * kStep + 4 / mass * kStep, 1e-4f) << "mass " << mass;
    // Forces last one step only.
    Vec3 before = rb->velocity();
    world().Step(kStep);
    EXPECT_NEAR(rb->velocity().z, before.z, 1e-6f);
    // The next pass puts its box at the same place, so this one has to go first.
    scene.Destroy(box);
  }
}

TEST_F(PhysicsFixture, VelocityChangeAndImpulseAreImmediate) {
  GameObject* box = CreateBox({0, 10, 0}, {1, 1, 1}, 4);
  RigidBody* rb = box->GetComponent<RigidBody>();
  rb->SetVelocity({1, 0, 0});
  // The box weighs 4 kg, yet the full 5 is expected: this mode skips the mass, and it adds to the
  // velocity already set along x.
  rb->AddForceAtPosition({0, 5, 0}, rb->worldCenterOfMass(), ForceMode::VelocityChange);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-6f);
  EXPECT_NEAR(rb->velocity().y, 5, 1e-5f);
  rb->AddForce({0, 0, 8}, ForceMode::Impulse);
  EXPECT_NEAR(rb->velocity().z, 2, 1e-5f) << "an impulse of 8 N s moves 4 kg by 2 m/s";
  // Off the centre of mass the same change also turns the body.
  rb->AddForceAtPosition({0, 0, 1}, rb->worldCenterOfMass() + Vec3{0.5f, 0, 0}, ForceMode::VelocityChange);
  // The linear part is not reduced by the turning: 2 from the impulse plus 1 gives 3.
  EXPECT_NEAR(rb->velocity().z, 3, 1e-5f);
  EXPECT_GT(rb->angularVelocity().Length(), 0.1f);
}

TEST_F(PhysicsFixture, ConstraintsHoldTheirAxes) {
  CreateFloor(0);
  GameObject* box = CreateBox({0, 2, 0}, {1, 1, 1}, 1);
  RigidBody* rb = box->GetComponent<RigidBody>();
  rb->SetConstraints(kFreezePositionX | kFreezeRotation);
  rb->SetVelocity({3, 0, 2});
  rb->AddTorque({5, 7, 9}, ForceMode::VelocityChange);
  // Applied above and beside the centre, this impulse would both slide the box along x and spin it
  // if either constraint leaked.
  rb->AddForceAtPosition({4, 0, 0}, rb->worldCenterOfMass() + Vec3{0, 0.5f, 0.5f}, ForceMode::Impulse);
  Simulate(1);
  Vec3 p = box->transform().position();
  EXPECT_NEAR(p.x, 0, 1e-5f);
  EXPECT_GT(p.z, 1.0f) << "the free axis still moves";
  EXPECT_NEAR(p.y, 0.5f, 0.05f) << "the box rests on the floor";
  EXPECT_NEAR(Quat::Angle(box->transform().rotation(), Quat::Identity()), 0, 1e-3f);

  rb->SetConstraints(kConstraintsNone);
  rb->AddTorque({0, 50, 0}, ForceMode::Acceleration);
  world().Step(kStep);
  // An angular acceleration of 50 over 0.02 s gives 1 rad/s, which also shows that the torque
  // given while frozen was not stored up.
  EXPECT_NEAR(rb->angularVelocity().y, 50 * kStep, 1e-3f) << "released, the body turns again";
}

TEST_F(PhysicsFixture, SphereCastReportsNearestChildColliderAndItsBody) {
  GameObject* body = CreateBox({0, 0, 5}, {1, 1, 1}, 1, 0);
  body->GetComponent<RigidBody>()->useGravity = false;
  GameObject* wheel = scene.CreateObject("Wheel", body);
  wheel->SetLayer(11);
  // Local to the body at z = 5, so the wheel's centre is at z = 3 in the world, in front of the
  // body's box.
  wheel->transform().SetLocalPosition({0, 0, -2});
  auto* wheelCollider = wheel->AddComponent<SphereCollider>(0.25f);
  CreateBox({0, 0, 10}, {4, 4, 1}, 0, 0);  // a wall further along

  // The direction is 7 long on purpose: distances must come back in world units, not as multiples
  // of that vector.
  RaycastHit hit = world().SphereCast({0, 0, 0}, 0.1f, {0, 0, 7}, 20);
  ASSERT_TRUE(hit.hit);
  EXPECT_EQ(hit.collider, wheelCollider);
  EXPECT_EQ(hit.colliderObject, wheel);
  EXPECT_EQ(hit.bodyObject, body);
  // The sphere's centre travels 2.65 before it touches, while the contact point lies on the
  // wheel's near side at 2.75.
  EXPECT_NEAR(hit.distance, 3 - 0.25f - 0.1f, 2e-3f);
  EXPECT_NEAR(hit.point.z, 2.75f, 2e-3f);

  // The wheel's own layer decides, not the body's: without layer 11 the body's box is next.
  hit = world().SphereCast({0, 0, 0}, 0.1f, {0, 0, 1}, 20, kAllLayers & ~LayerBit(11));
  ASSERT_TRUE(hit.hit);
  EXPECT_EQ(hit.colliderObject, body);
  // The body's box starts at z = 4.5, and the cast sphere's radius takes off another 0.1.
  EXPECT_NEAR(hit.distance, 4.5f - 0.1f, 2e-3f);

  // The compound follows the body after a step moved it.
  body->GetComponent<RigidBody>()->SetVelocity({0, 0, 50});
  // At 50 m/s one step of 0.02 s moves the body by 1, carrying the wheel from z = 3 to z = 4.
  world().Step(kStep);
  hit = world().SphereCast({0, 0, 0}, 0.1f, {0, 0, 1}, 20);
  ASSERT_TRUE(hit.hit);
  EXPECT_NEAR(hit.distance, 4 - 0.25f - 0.1f, 2e-3f);

  EXPECT_FALSE(world().SphereCast({0, 0, 0}, 0.1f, {0, 0, 0}, 20).hit) << "a zero direction hits nothing";
}

TEST_F(PhysicsFixture, LayerMaskSeesTheLayerAtQueryTime) {
  GameObject* near = CreateBox({0, 0, 3}, {1, 1, 1}, 0, 9);
  GameObject* far = CreateBox({0, 0, 6}, {1, 1, 1}, 0, 10);
  EXPECT_EQ(world().Raycast({}, {0, 0, 1}, 10, LayerBit(9) | LayerBit(10)).colliderObject, near);
  EXPECT_EQ(world().Raycast({}, {0, 0, 1}, 10, LayerBit(10)).colliderObject, far);
  EXPECT_FALSE(world().Raycast({}, {0, 0, 1}, 10, LayerBit(12)).hit);
  // The collider already exists and has been hit on layer 9, so a mask stored only at creation
  // would give the old answer here.
  near->SetLayer(kIgnoreRaycastLayer);
  EXPECT_EQ(world().Raycast({}, {0, 0, 1}, 10).colliderObject, far) << "the default mask skips the ignore layer";
  EXPECT_EQ(world().SphereCast({}, 0.2f, {0, 0, 1}, 10).colliderObject, far);
}

TEST_F(PhysicsFixture, DisabledCollidersAndTriggersAreNotHit) {
  GameObject* near = CreateBox({0, 0, 3}, {1, 1, 1}, 0);
  GameObject* far = CreateBox({0, 0, 6}, {1, 1, 1}, 0);
  GameObject* trigger = scene.CreateObject("Trigger");
  trigger->transform().SetPosition({0, 0, 1.5f});
  // Spans z = 1 to 2 on the same line as both boxes, so a cast that counted triggers would report
  // it first.
  trigger->AddComponent<SphereCollider>(0.5f)->isTrigger = true;

  auto* collider = near->GetComponent<BoxCollider>();
  collider->SetEnabled(false);
  EXPECT_EQ(world().Raycast({}, {0, 0, 1}, 10).colliderObject, far);
  EXPECT_EQ(world().SphereCast({}, 0.3f, {0, 0, 1}, 10).colliderObject, far);
  collider->SetEnabled(true);
  EXPECT_EQ(world().Raycast({}, {0, 0, 1}, 10).colliderObject, near);

  // The same inside a body's compound: the disabled child leaves it, the rest stays.
  GameObject* body = CreateBox({5, 0, 6}, {1, 1, 1}, 1);
  body->GetComponent<RigidBody>()->useGravity = false;
  GameObject* nose = scene.CreateObject("Nose", body);
  nose->transform().SetLocalPosition({0, 0, -2});
  auto* noseCollider = nose->AddComponent<BoxCollider>(Vec3{1, 1, 1});
  EXPECT_EQ(world().Raycast({5, 0, 0}, {0, 0, 1}, 10).colliderObject, nose);
  noseCollider->SetEnabled(false);
  EXPECT_EQ(world().Raycast({5, 0, 0}, {0, 0, 1}, 10).colliderObject, body);
  // Deactivated before the collider is enabled again, so the collider's own flag is on and only
  // the object's state can keep it out.
  nose->SetActive(false);
  noseCollider->SetEnabled(true);
  EXPECT_EQ(world().Raycast({5, 0, 0}, {0, 0, 1}, 10).colliderObject, body) << "inactive objects do not collide";
}

TEST_F(PhysicsFixture, CastFromInsideAColliderIgnoresIt) {
  GameObject* inside = CreateBox({0, 0, 0}, {2, 2, 2}, 0);
  GameObject* beyond = CreateBox({0, 0, 5}, {1, 1, 1}, 0);
  RaycastHit ray = world().Raycast({0, 0, 0.2f}, {0, 0, 1}, 10);
  ASSERT_TRUE(ray.hit);
  EXPECT_EQ(ray.colliderObject, beyond);
  // The box around the start ends at z = 1 and the next begins at 4.5, so from 0.2 the ray covers
  // 4.3. The sphere below stops its radius of 0.3 sooner, at 4.0.
  EXPECT_NEAR(ray.distance, 4.3f, 1e-3f);
  RaycastHit sphere = world().SphereCast({0, 0, 0.2f}, 0.3f, {0, 0, 1}, 10);
  ASSERT_TRUE(sphere.hit);
  EXPECT_EQ(sphere.colliderObject, beyond);
  EXPECT_NEAR(sphere.distance, 4.0f, 2e-3f);
  // A sphere that only grazes the box where it starts ignores it too.
  sphere = world().SphereCast({0, 0, 1.1f}, 0.3f, {0, 0, 1}, 10);
  // The starting sphere reaches back to z = 0.8, an overlap of 0.2 with the box that ends at 1.
  EXPECT_EQ(sphere.colliderObject, beyond);
  // Inside a triangle-mesh floor's plane: a probe starting on the surface does not see it.
  GameObject* mesh = CreateMeshFloor(-3);
  // Cast at z = 8, past the far box, so that only the mesh floor could be hit.
  EXPECT_EQ(world().SphereCast({0, -3, 8}, 0.1f, {0, -1, 0}, 1).hit, false);
  EXPECT_EQ(world().Raycast({0, -2.9f, 8}, {0, -1, 0}, 1).colliderObject, mesh);
  (void)inside;
}

TEST_F(PhysicsFixture, BodiesFallRestAndFollowSetTransforms) {
  GameObject* floor = CreateFloor(0);
  GameObject* box = CreateBox({0, 3, 0}, {1, 1, 1}, 2);
  Simulate(2);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);

  // The centre of mass sits where the colliders are, here off the object's origin.
  GameObject* offset = scene.CreateObject("Offset");
  offset->transform().SetPosition({5, 4, 0});
  offset->AddComponent<BoxCollider>(Vec3{1, 1, 1})->center = {0, 0, 0};
  GameObject* ballast = scene.CreateObject("Ballast", offset);
  ballast->transform().SetLocalPosition({2, 0, 0});
  ballast->AddComponent<BoxCollider>(Vec3{1, 1, 1});
  // Added after both colliders. Two equal boxes at x = 5 and x = 7 balance at x = 6, which is what
  // the centre of mass is checked against.
  RigidBody* rb = offset->AddComponent<RigidBody>();
  Vec3 com = rb->worldCenterOfMass();
  EXPECT_NEAR(com.x, 6, 1e-4f);
  EXPECT_NEAR(com.y, 4, 1e-4f);

  // Setting a body's transform moves it at once for queries; a static collider follows too.
  offset->transform().SetPosition({5, 10, 0});
  // The ray comes down at x = 7, over the ballast, so it also proves that a child collider moves
  // with its parent: centre at 10, top at 10.5.
  EXPECT_NEAR(world().Raycast({7, 20, 0}, {0, -1, 0}, 30).point.y, 10.5f, 1e-3f);
  floor->transform().SetPosition({0, -2.5f, 0});
  EXPECT_NEAR(world().Raycast({-10, 5, -10}, {0, -1, 0}, 30).point.y, -2, 1e-3f);
  Simulate(1);
  EXPECT_LT(box->transform().position().y, 0) << "the box falls after its floor";

  // Without collision detection a body still moves but passes through the floor.
  rb->SetDetectCollisions(false);
  Simulate(3);
  // The floor's top is now at -2, so a body that still collided would come to rest well above -5.
  EXPECT_LT(offset->transform().position().y, -5);
}

TEST_F(PhysicsFixture, SameSceneRunsTheSameEveryStep) {
  auto run = [this]() {
    Scene local(engine, 1, "Run");
    GameObject* floor = local.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>(Vec3{40, 1, 40});
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 6; ++i) {
      GameObject* b = local.CreateObject("Box");
      // Stacked with small offsets and tilts so that the boxes tumble into one another, since
      // contacts are where two runs could drift apart.
      b->transform().SetPosition({0.3f * i, 1.0f + 1.1f * i, 0.2f * (i % 2)});
      b->transform().SetRotation(Quat::Euler(10.0f * i, 20.0f * i, 5.0f));
      b->AddComponent<BoxCollider>(Vec3{1, 0.5f, 0.8f});
      b->AddComponent<RigidBody>()->SetMass(1 + i);
      boxes.push_back(b);
    }
    std::vector<float> trace;
    for (int step = 0; step < 150; ++step) {
      // Pushing 0.2 above the centre of the lowest box both shoves and turns it, which keeps the
      // pile disturbed through the whole run.
      boxes[0]->GetComponent<RigidBody>()->AddForceAtPosition({2, 0, 1},
                                                              boxes[0]->transform().position() + Vec3{0, 0.2f, 0});
      local.physics().Step(kStep);
      for (GameObject* b : boxes) {
        Vec3 p = b->transform().position();
        Quat q = b->transform().rotation();
        trace.insert(trace.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
      }
    }
    return trace;
  };
  std::vector<float> first = run(), second = run();
  ASSERT_EQ(first.size(), second.size());
  // Compared exactly, without a tolerance. A step records 6 boxes of 7 values, 42 in all, so a
  // failure at value 100 means step 2, box 2, the z of its position (100 = 2 * 42 + 2 * 7 + 2).
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "value " << i;
}

// Hull children go through Bullet's own compound casts; each hit must still name its collider.
TEST_F(PhysicsFixture, HullChildrenOfABodyMapBackToTheirColliders) {
  std::vector<Vec3> cube;
  for (float x : {-0.5f, 0.5f})
    for (float y : {-0.5f, 0.5f})
      for (float z : {-0.5f, 0.5f}) cube.push_back({x, y, z});
  GameObject* body = scene.CreateObject("Body");
  body->transform().SetPosition({0, 0, 6});
  // Built from the eight corners alone: the index list is empty and the last argument asks for a
  // convex hull.
  body->AddComponent<MeshCollider>(cube, std::vector<uint32_t>{}, true);
  GameObject* front = scene.CreateObject("Front", body);
  front->SetLayer(11);
  front->transform().SetLocalPosition({0, 0, -3});
  front->AddComponent<MeshCollider>(cube, std::vector<uint32_t>{}, true);
  body->AddComponent<RigidBody>()->useGravity = false;

  // Radius 0 turns the sphere cast into a plain ray, so both kinds of query have to name the right
  // child.
  for (float radius : {0.0f, 0.2f}) {
    RaycastHit hit = world().SphereCast({0, 0, 0}, radius, {0, 0, 1}, 20);
    ASSERT_TRUE(hit.hit) << radius;
    EXPECT_EQ(hit.colliderObject, front) << radius;
    EXPECT_EQ(hit.bodyObject, body) << radius;
    // The front hull is centred at z = 3 with its near face at 2.5; the body's own near face is at
    // 5.5, reached once layer 11 is masked out.
    EXPECT_NEAR(hit.distance, 2.5f - radius, 5e-3f) << radius;
    hit = world().SphereCast({0, 0, 0}, radius, {0, 0, 1}, 20, kAllLayers & ~LayerBit(11));
    ASSERT_TRUE(hit.hit) << radius;
    EXPECT_EQ(hit.colliderObject, body) << radius;
    EXPECT_NEAR(hit.distance, 5.5f - radius, 5e-3f) << radius;
  }
}
