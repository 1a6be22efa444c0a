// One headless frame of a park-sized physics load: a skater-like body rolling over the ground
// among 30 static colliders, with 20 sphere casts a frame (trucks, rails). Goal: median <= 20 us.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

using namespace engine;

namespace {

class Prober : public Behaviour {
 public:
  int hits = 0;
  void Update() override {
    PhysicsWorld& physics = scene().physics();
    Vec3 origin = transform().position();
    // Probes below the skater's feet, against everything but the skater's own layer.
    for (int i = 0; i < 20; ++i) {
      Vec3 offset{-0.5f + 0.05f * i, -0.4f, (i % 2) ? 0.4f : -0.4f};
      if (physics.SphereCast(origin + offset, 0.03f, {0, -1, 0}, 0.5f, kDefaultRaycastLayers & ~LayerBit(11)).hit)
        ++hits;
    }
  }
};

void BuildPark(Scene& scene) {
  GameObject* ground = scene.CreateObject("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>(Vec3{200, 1, 200});
  for (int i = 0; i < 29; ++i) {
    GameObject* o = scene.CreateObject("Obstacle");
    o->SetLayer(9 + i % 3);
    o->transform().SetPosition({-30.0f + 6.0f * (i % 10), 0.3f, 8.0f + 7.0f * (i / 10)});
    o->transform().SetRotation(Quat::Euler(0, 15.0f * i, 0));
    if (i % 3 == 0)
      o->AddComponent<CapsuleCollider>(0.05f, 4.0f, 0);
    else
      o->AddComponent<BoxCollider>(Vec3{2, 0.6f, 1});
  }
  GameObject* skater = scene.CreateObject("Skater");
  skater->SetLayer(11);
  skater->transform().SetPosition({0, 0.6f, -5});
  skater->AddComponent<CapsuleCollider>(0.25f, 1.2f, 1);
  GameObject* board = scene.CreateObject("Board", skater);
  board->SetLayer(11);
  board->transform().SetLocalPosition({0, -0.5f, 0});
  board->AddComponent<BoxCollider>(Vec3{0.25f, 0.05f, 0.8f});
  auto* rb = skater->AddComponent<RigidBody>();
  rb->SetMass(70);
  rb->SetConstraints(kFreezeRotationX | kFreezeRotationZ);
  rb->SetVelocity({0, 0, 3});
  skater->AddComponent<Prober>();
}

void BM_PhysicsFrame(benchmark::State& state) {
  Engine engine;
  engine.RegisterScene(1, "Park", BuildPark);
  engine.LoadSceneNow(1);
  const float frame = engine.time().fixedDeltaTime;  // one physics step per frame
  for (int i = 0; i < 50; ++i) engine.RunFrame(frame);
  auto* prober = engine.activeScene()->Find("Skater")->GetComponent<Prober>();
  prober->hits = 0;
  for (auto _ : state) engine.RunFrame(frame);
  // Shows the casts find the ground (20 when the skater stands on it).
  state.counters["hits/frame"] = benchmark::Counter(prober->hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsFrame)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
