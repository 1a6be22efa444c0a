/*
 * Fills the given scene with a small physics set: environment, sun, ground, five blocks, one
 * falling crate and a camera aimed at them. The solid pieces share one helper that sizes mesh and
 * collider alike, so what is drawn matches what is hit.
 */
#include "content/TestScene.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

using namespace engine;

namespace {
GameObject* AddBlock(Scene& scene, const char* name, Vec3 position, Vec3 size, MaterialPtr material) {
  GameObject* o = scene.CreateObject(name);
  o->transform().SetPosition(position);
  o->AddComponent<MeshRenderer>(Mesh::Box(size), material);
  o->AddComponent<BoxCollider>(size);
  return o;
}
}  // namespace

void BuildTestScene(Scene& scene) {
  auto concrete = std::make_shared<Material>("Concrete", Color{0.62f, 0.62f, 0.6f});
  auto orange = std::make_shared<Material>("Crate", Color{0.95f, 0.55f, 0.2f});
  auto blue = std::make_shared<Material>("Block", Color{0.25f, 0.45f, 0.8f});

  scene.CreateObject("Environment")->AddComponent<Environment>();
  GameObject* sun = scene.CreateObject("Sun");
  sun->transform().SetRotation(Quat::Euler(50, -30, 0));
  sun->AddComponent<Light>();

  // A centre at -0.5 with a thickness of 1 puts the top at y = 0.
  AddBlock(scene, "Ground", {0, -0.5f, 0}, {60, 1, 60}, concrete);
  for (int i = 0; i < 5; ++i)
    AddBlock(scene, "Block", {-6.0f + 3.0f * i, 0.25f, 6}, {1.5f, 0.5f + 0.25f * i, 1.5f}, blue);

  // Only this block gets a RigidBody, so it alone falls; the others have just a collider.
  GameObject* box = AddBlock(scene, "FallingBox", {0, 3, 2}, {1, 1, 1}, orange);
  box->AddComponent<RigidBody>()->SetMass(10);

  GameObject* cam = scene.CreateObject("Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 3, -7});
  cam->transform().LookAt({0, 0.5f, 3});
  cam->AddComponent<Camera>();
}
