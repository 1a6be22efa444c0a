#pragma once
// A small level for the grind tests: a skater (tagged "Player", box collider on layer 11,
// rigid body without gravity, SkController, SplineFollow) standing at the spawn point, one
// rail path of given points and layer, and the level's replay. The clock is run past the
// first half second in an empty scene first, since no grind can start before that.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "grind/Spline.h"
#include "grind/SplineFollow.h"
#include "replay/Replay.h"
#include "skater/SkController.h"

struct GrindTestScene {
  struct Layout {
    std::vector<engine::Vec3> railPoints{{-2, 0, 0}, {2, 0, 0}};
    int railLayer = 0;
    engine::Vec3 skaterPos{0.5f, 0, 0};
    engine::Quat skaterRot{};
    float skaterHalfSize = 0.05f;
    // Extra objects (blockers) added to the level.
    std::function<void(engine::Scene&)> extra;
  };

  static constexpr float kFrame = 1.0f / 64;  // binary-exact, so clock values add up exactly

  engine::Engine engine;
  SkController* skater = nullptr;
  SplineFollow* follower = nullptr;
  engine::RigidBody* body = nullptr;
  engine::AudioSource* audio = nullptr;
  Spline* rail = nullptr;
  Replay* replay = nullptr;

  static engine::AudioClipPtr Clip(const char* name) {
    return std::make_shared<engine::AudioClip>(name, 8000, std::vector<int16_t>(16000, 100));
  }

  GrindTestScene() : GrindTestScene(Layout(), 0.75) {}
  explicit GrindTestScene(Layout layout, double warmUp = 0.75) {
    engine.RegisterScene(0, "empty", [](engine::Scene&) {});
    engine.RegisterScene(1, "grind", [this, layout](engine::Scene& s) {
      engine::GameObject* spawn = s.CreateObject("Spawn");
      spawn->tag = "SpawnPoint";
      spawn->transform().SetPositionAndRotation(layout.skaterPos, layout.skaterRot);

      replay = s.CreateObject("ReplayPuppet")->AddComponent<Replay>();

      engine::GameObject* p = s.CreateObject("Skater");
      p->tag = "Player";
      p->SetLayer(11);
      p->transform().SetPositionAndRotation(layout.skaterPos, layout.skaterRot);
      body = p->AddComponent<engine::RigidBody>();
      body->useGravity = false;
      p->AddComponent<engine::BoxCollider>(engine::Vec3::One() * (2 * layout.skaterHalfSize));
      audio = p->AddComponent<engine::AudioSource>();
      skater = p->AddComponent<SkController>();
      skater->audioSource.Reset(audio);
      skater->replay.Reset(replay);
      skater->grind_rail_land = {Clip("rail_land")};
      skater->grind_rail = {Clip("rail")};
      skater->grind_concrete = {Clip("concrete")};
      follower = p->AddComponent<SplineFollow>();

      engine::GameObject* r = s.CreateObject("Rail");
      r->SetLayer(layout.railLayer);
      for (size_t i = 0; i < layout.railPoints.size(); ++i)
        s.CreateObject("P" + std::to_string(i), r)->transform().SetPosition(layout.railPoints[i]);
      rail = r->AddComponent<Spline>();
      if (layout.extra) layout.extra(s);
    });
    engine.LoadSceneNow(0);
    while (engine.time().time < warmUp) engine.RunFrame(kFrame);
    engine.LoadSceneNow(1);
  }

  float Now() const { return engine.time().Now(); }
  void Frame() { engine.RunFrame(kFrame); }
  // Sets the skater moving and runs the frame in which the rail touches him.
  void TouchWith(engine::Vec3 velocity) {
    body->SetVelocity(velocity);
    Frame();
  }
  // Runs frames until the grind ends (or the limit); returns the frames run.
  int RunUntilGrindEnds(int limit = 2000) {
    int n = 0;
    while (follower->follow && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
};
