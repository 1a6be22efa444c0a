/*
 * Throws short-lived specks or streaks from a point and draws them as one mesh rebuilt to face the
 * camera. Awake prepares the material, a round texture and a disabled renderer; Emit only adds
 * particles to the list. LateUpdate then finds the eye and hands it to Advance, which moves and
 * ages the particles, drops the expired ones and has Rebuild write the mesh. The renderer is
 * enabled just while particles remain.
 */
#include "engine/graphics/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/Texture.h"

namespace engine {

float ParticleBurst::Random01() {
  // A xorshift generator: a state of zero would stay zero for good, so it must start from another
  // value. With a 32-bit state, the 24 bits kept below fit a float exactly and the result stays
  // under 1.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return float(random_ >> 8) / float(1u << 24);
}

// Null both when no such object is found and when it has no burst, so callers need one test.
ParticleBurst* ParticleBurst::Named(Scene& scene, const std::string& name) {
  GameObject* o = scene.Find(name);
  return o ? o->GetComponent<ParticleBurst>() : nullptr;
}

void ParticleBurst::Awake() {
  mesh_->name = "Particles";
  material_ = std::make_shared<Material>(gameObject()->name, style.color);
  // Just under opaque, so the renderer draws them with the see-through surfaces, after the sky.
  material_->color.a = std::min(style.color.a, 0.99f);
  material_->unlit = style.unlit;
  material_->smoothness = 0;
  // A soft round speck rather than a square.
  auto speck = std::make_shared<Texture>(32, 32, Color{1, 1, 1, 0});
  speck->name = "Speck";
  speck->repeat = false;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Pixel centres are mapped to -1..1: x = 0 gives -0.97, and the middle falls between pixels
      // 15 and 16.
      float dx = (float(x) + 0.5f) / 16 - 1, dy = (float(y) + 0.5f) / 16 - 1;
      float edge = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      // Smooths the fall-off at both ends: halfway out, edge 0.5 gives alpha 0.5, and it reaches 0
      // at the rim. The speck is white so that the material's colour tints it.
      speck->SetPixel(x, y, {1, 1, 1, edge * edge * (3 - 2 * edge)});
    }
  material_->mainTexture = speck;
  renderer_ = gameObject()->AddComponent<MeshRenderer>(mesh_, material_);
  renderer_->castShadows = false;
  renderer_->SetEnabled(false);
}

void ParticleBurst::Emit(Vec3 at, Vec3 up, int count, Vec3 carry) {
  // Written as a negated test so that a NaN length also falls back to straight up.
  if (!(up.Length() > 1e-6f)) up = Vec3::Up();
  up = up.Normalized();
  Vec3 side = std::fabs(up.y) < 0.9f ? Vec3::Cross(up, Vec3::Up()).Normalized() : Vec3::Right();
  Vec3 other = Vec3::Cross(up, side);
  count = std::clamp(count, 0, kMaxParticles);
  if (count > 0) lastEmittedAt_ = at;
  for (int i = 0; i < count; ++i) {
    // A direction in the cone round `up`, a speed a little either side of the style's.
    float turn = Random01() * 2 * kPi, tilt = Random01() * style.spread * 0.5f * kPi;
    Vec3 direction = up * std::cos(tilt) + (side * std::cos(turn) + other * std::sin(turn)) * std::sin(tilt);
    float speed = style.speed * (0.5f + Random01());
    // New particles go to the back and removal keeps their order, so the front one was emitted
    // first and makes room.
    if (int(particles_.size()) >= kMaxParticles) particles_.erase(particles_.begin());
    particles_.push_back({at, carry + direction * speed, 0, style.life * (0.6f + 0.8f * Random01()),
                          style.size * (0.7f + 0.6f * Random01())});
  }
}

void ParticleBurst::LateUpdate() {
  if (particles_.empty()) {
    if (renderer_ && renderer_->enabled()) renderer_->SetEnabled(false);
    return;
  }
  Camera* camera = RenderingCamera(scene());
  Vec3 eye = camera ? camera->gameObject()->transform().position() : Vec3{0, 2, -5};
  Advance(engine().time().deltaTime, eye);
}

void ParticleBurst::Advance(float dt, Vec3 eye) {
  if (material_) {  // the style may have been set after the burst woke
    material_->color = style.color;
    material_->color.a = std::min(style.color.a, 0.99f);
    material_->unlit = style.unlit;
  }
  // A bad time step counts as zero: nothing moves, but the mesh is still turned to the eye.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  for (Particle& p : particles_) {
    p.age += dt;
    // The floor at zero keeps a long step from reversing the motion: drag 5 over 0.3 s would give
    // a factor of -0.5.
    p.velocity = p.velocity * std::max(0.0f, 1 - style.drag * dt) + Vec3{0, -style.gravity * dt, 0};
    p.position = p.position + p.velocity * dt;
    p.size += style.grow * dt;
  }
  // Must come before Rebuild, which divides by `life`: what remains has a positive life and age /
  // life below 1.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.life; }),
                   particles_.end());
  Rebuild(eye);
  if (renderer_) renderer_->SetEnabled(!particles_.empty());
}

void ParticleBurst::Rebuild(Vec3 eye) {
  Mesh& m = *mesh_;
  m.vertices.clear();
  m.normals.clear();
  m.uvs.clear();
  m.colors.clear();
  m.indices.clear();
  for (const Particle& p : particles_) {
    Vec3 toEye = eye - p.position;
    if (!(toEye.Length() > 1e-4f)) continue;
    toEye = toEye.Normalized();
    // Dust: a square facing the eye. Sparks: a thin quad from where it was a moment ago to
    // where it is, turned to face the eye about its own length.
    Vec3 along, across;
    float halfLength, halfWidth = p.size * 0.5f;
    if (style.streak > 0 && p.velocity.Length() > 1e-3f) {
      along = p.velocity.Normalized();
      // At speed 10 a streak of 0.05 makes the quad 0.5 long. Slow sparks are never shorter than
      // they are wide.
      halfLength = std::max(p.velocity.Length() * style.streak * 0.5f, halfWidth);
      across = Vec3::Cross(along, toEye);
    } else {
      // Seen from straight above or below, this cross product vanishes, so the x direction stands
      // in.
      across = Vec3::Cross(Vec3::Up(), toEye);
      if (!(across.Length() > 1e-4f)) across = Vec3::Right();
      across = across.Normalized();
      along = Vec3::Cross(toEye, across);
      halfLength = halfWidth;
    }
    // A spark flying straight at or away from the eye has no width to show and is left out.
    if (!(across.Length() > 1e-4f)) continue;
    across = across.Normalized() * halfWidth;
    along = along * halfLength;
    // Moves a streak back by half its length, so its leading end sits at the particle's position.
    const Vec3 centre = p.position - (style.streak > 0 ? along : Vec3{});
    const float t = p.age / p.life;
    // Starts at 0.3, is about 0.91 at t = 0.0875 where the rise ends, and then falls evenly to 0.
    const float fade = (1 - t) * std::min(1.0f, t * 8 + 0.3f);  // in quickly, out slowly
    const Color c{1, 1, 1, fade};
    const uint32_t base = uint32_t(m.vertices.size());
    for (Vec3 corner :
         {centre - across - along, centre + across - along, centre + across + along, centre - across + along}) {
      m.vertices.push_back(corner);
      m.normals.push_back(toEye);
      m.colors.push_back(c);
    }
    m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Both windings: the quad shows from either side whatever the camera does between rebuilds.
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3, base, base + 2, base + 1,
                                       base, base + 3, base + 2});
  }
  // Writing to the arrays directly leaves the version as it was, so the change is announced here.
  m.Changed();
}

}  // namespace engine
