#pragma once
// Short-lived specks thrown into the world: dust kicked up where a board slams down or a rider
// falls, sparks where steel trucks scrape a metal rail. Each burst is a handful of particles
// that fly, fall, slow down and fade; they are drawn as small quads facing the camera (sparks
// stretched along their flight), all in one mesh the renderer draws with the see-through
// surfaces. The particles' own randomness comes from a seeded generator, so a run with the same
// input shows the same specks.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"

namespace engine {

class MeshRenderer;
class Scene;

class ParticleBurst : public Behaviour {
 public:
  struct Style {
    Color color{1, 1, 1, 1};
    float life = 1;       // seconds, each particle a little more or less
    float size = 0.1f;    // metres across at birth
    float grow = 0;       // metres per second the size gains (dust spreads)
    float speed = 1;      // metres per second at birth, spread over a cone around `up`
    float spread = 0.8f;  // 0: straight along `up`, 1: a whole hemisphere
    float gravity = 0;    // metres per second squared, downwards
    float drag = 0;       // share of the speed lost per second
    float streak = 0;     // seconds of flight each quad is stretched over (sparks)
    bool unlit = false;   // glows in its own colour (sparks)
  };
  Style style;
  static constexpr int kMaxParticles = 256;  // the oldest go first when more are thrown

  // Throws `count` particles from `at`, around the direction `up`, starting with `carry`.
  void Emit(Vec3 at, Vec3 up, int count, Vec3 carry = {});
  int alive() const { return int(particles_.size()); }
  // Where the last particles were thrown from.
  Vec3 lastEmittedAt() const { return lastEmittedAt_; }
  const Mesh& mesh() const { return *mesh_; }
  // The same particles and the same flight for the same seed and emissions.
  void Seed(uint32_t seed) { random_ = seed ? seed : 1; }
  // The burst on the scene's object of this name, if there is one.
  static ParticleBurst* Named(Scene& scene, const std::string& name);

  void Awake() override;
  void LateUpdate() override;
  // Steps the particles by `dt` seconds and rebuilds the quads to face a camera at `eye`.
  void Advance(float dt, Vec3 eye);

 private:
  struct Particle {
    Vec3 position, velocity;
    float age, life, size;
  };
  float Random01();
  void Rebuild(Vec3 eye);

  std::vector<Particle> particles_;
  MeshPtr mesh_ = std::make_shared<Mesh>();
  MaterialPtr material_;
  MeshRenderer* renderer_ = nullptr;
  uint32_t random_ = 12345;
  Vec3 lastEmittedAt_{};
};

}  // namespace engine
