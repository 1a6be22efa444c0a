/*
 * Rasterises a scene's meshes on the CPU, with one flat colour per triangle and a depth buffer.
 * Render picks the view, fills the sky, then takes each triangle through world space, lighting,
 * view space and near clipping to FillTriangle, and finally averages the enlarged picture into the
 * target. The width, height, depth and colour members are shared working state: Render sets them
 * up before the first FillTriangle call, which relies on their sizes matching. Texture averages
 * are kept from one Render call to the next.
 */
#include "engine/graphics/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// Samples along each side of an output pixel, so the buffers hold four times the target's pixels.
constexpr int kSupersample = 2;

bool TakesPart(const Component* c) {
  return c && c->IsAlive() && c->enabled() && c->gameObject() && c->gameObject()->activeInHierarchy();
}

template <class T>
T* FirstTakingPart(Scene& scene) {
  for (T* c : scene.Registered<T>())
    if (TakesPart(c)) return c;
  // Null tells Render to fall back on its default sky or sun.
  return nullptr;
}

Vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }

struct View {
  Vec3 position;
  Quat inverseRotation;
  float focal = 1, nearClip = 0.05f, farClip = 500;  // focal: 1 / tan(half the vertical field of view)
};

View ChooseView(Scene& scene) {
  // The comparison is strict, so of several cameras at the same depth the first one registered
  // wins.
  Camera* best = nullptr;
  for (Camera* c : scene.Registered<Camera>())
    if (TakesPart(c) && (!best || c->depth > best->depth)) best = c;
  View v;
  if (best) {
    const PhysicsWorld::DrawnPlacement drawn = scene.physics().Drawn(best->gameObject()->transform());
    v.position = drawn.position;
    v.inverseRotation = drawn.rotation.Inverse();
    // A 90 degree field of view gives a focal of 1, and 60 degrees about 1.73. The clamp keeps the
    // half angle below 90 degrees, where the tangent has no finite value.
    v.focal = 1.0f / std::tan(0.5f * std::clamp(best->fieldOfView, 1.0f, 179.0f) * kDeg2Rad);
    v.nearClip = std::max(best->nearClip, 1e-3f);
    // The far distance is kept at twice the near one or more, so the depth range is never empty or
    // reversed.
    v.farClip = std::max(best->farClip, v.nearClip * 2);
  } else {  // the same stand-in view as the window's
    v.position = {0, 4, -10};
    v.inverseRotation = Quat::LookRotation(Vec3{0, -4, 10}.Normalized()).Inverse();
    v.focal = 1.0f / std::tan(30 * kDeg2Rad);
  }
  return v;
}

// Cuts the polygon at the near plane (z >= nearClip in view space).
void ClipNear(std::vector<Vec3>& polygon, float nearClip, std::vector<Vec3>& scratch) {
  scratch.clear();
  for (size_t i = 0; i < polygon.size(); ++i) {
    Vec3 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    bool ina = a.z >= nearClip, inb = b.z >= nearClip;
    if (ina) scratch.push_back(a);
    // An edge gets a new corner only when its ends lie on different sides, so b.z - a.z cannot be
    // zero here. From z = -1 to z = 3 with the plane at 1, the factor is 2 / 4 = 0.5. A triangle
    // with one corner cut off leaves as a quad, and one wholly in front of the plane passes
    // unchanged.
    if (ina != inb) scratch.push_back(Vec3::LerpUnclamped(a, b, (nearClip - a.z) / (b.z - a.z)));
  }
  polygon.swap(scratch);
}

}  // namespace

Vec3 SoftwareRenderer::AverageColour(const Texture& texture) {
  auto it = averages_.find(&texture);
  // The pixels are summed again only when there is no entry for this address or the texture's
  // version differs from the one stored.
  if (it != averages_.end() && it->second.first == texture.version()) return it->second.second;
  const std::vector<uint8_t>& p = texture.pixels();
  double sum[3] = {0, 0, 0};
  size_t n = p.size() / 4;
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) sum[k] += p[i * 4 + k];
  // A texture without pixels counts as white, which leaves the material's own colour unchanged
  // when multiplied.
  Vec3 average = n ? Vec3{float(sum[0] / n), float(sum[1] / n), float(sum[2] / n)} / 255.0f : Vec3::One();
  averages_[&texture] = {texture.version(), average};
  return average;
}

void SoftwareRenderer::FillTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, Vec3 colour,
                                    Vec3 fog, float fogStart, float fogEnd) {
  // Twice the signed area. Its sign depends on the winding, and dividing the edge products by it
  // makes the weights positive inside the triangle either way round, so both faces are drawn.
  float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (std::fabs(area) < 1e-8f) return;
  // The bounding box is cut to the buffer; a triangle wholly off the screen gives an empty range
  // and the loops do not run.
  int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
  int x1 = std::min(width_ - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
  int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
  int y1 = std::min(height_ - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
  // Depth varies linearly in screen space as its reciprocal.
  float ia = 1 / a.depth, ib = 1 / b.depth, ic = 1 / c.depth;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Coverage is tested at the pixel's centre.
      float px = x + 0.5f, py = y + 0.5f;
      float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
      float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
      float wc = 1 - wa - wb;
      if (wa < 0 || wb < 0 || wc < 0) continue;
      // Halfway on screen between depths 2 and 6 this gives 1 / (0.25 + 0.0833) = 3, where a plain
      // average would wrongly say 4.
      float depth = 1 / (wa * ia + wb * ib + wc * ic);
      size_t i = size_t(y) * width_ + x;
      // The buffer starts at the far clip distance, so this test also drops whatever lies beyond
      // it.
      if (depth >= depth_[i]) continue;
      depth_[i] = depth;
      // No fog up to fogStart, full fog from fogEnd on; the lower bound on the divisor avoids
      // dividing by zero when the two are equal.
      float f = std::clamp((depth - fogStart) / std::max(fogEnd - fogStart, 1e-3f), 0.0f, 1.0f);
      colour_[i] = Vec3::LerpUnclamped(colour, fog, f);
    }
}

void SoftwareRenderer::Render(Scene& scene, Texture& target) {
  const int outW = std::max(target.width(), 1), outH = std::max(target.height(), 1);
  width_ = outW * kSupersample;
  height_ = outH * kSupersample;
  const View view = ChooseView(scene);
  const float aspect = float(width_) / float(height_);

  Environment defaultSky;
  const Environment* env = FirstTakingPart<Environment>(scene);
  if (!env) env = &defaultSky;
  Vec3 sunDirection = (Quat::Euler(50, -30, 0) * Vec3::Forward()).Normalized(), sunColour{1.1f, 1.07f, 1.0f};
  float ambient = 0.35f;
  if (const Light* l = FirstTakingPart<Light>(scene)) {
    sunDirection = l->gameObject()->transform().forward().Normalized();
    sunColour = Rgb(l->color) * l->intensity;
    ambient = l->ambient;
  }
  const Vec3 fog = Rgb(env->fogColor), top = Rgb(env->skyTop), horizon = Rgb(env->skyHorizon);

  // The sky: from the horizon colour at eye level to the top colour straight up.
  depth_.assign(size_t(width_) * height_, view.farClip);
  colour_.resize(depth_.size());
  const Quat rotation = view.inverseRotation.Inverse();
  for (int y = 0; y < height_; ++y) {
    // Row 0 is the top of the picture: ny runs from nearly 1 there to nearly -1 in the last row,
    // matching the flipped y of the projected vertices below.
    float ny = 1 - 2 * (y + 0.5f) / height_;
    // One ray through the middle column stands for the whole row, so the gradient is worked out
    // once per row.
    Vec3 ray = (rotation * Vec3{0, ny / view.focal, 1}).Normalized();
    // The factor brings the full top colour at ray.y = 0.625, about 39 degrees up; rays below eye
    // level clamp to the horizon colour.
    Vec3 c = Vec3::LerpUnclamped(horizon, top, std::clamp(ray.y * 1.6f, 0.0f, 1.0f));
    std::fill(colour_.begin() + size_t(y) * width_, colour_.begin() + size_t(y + 1) * width_, c);
  }

  std::vector<Vec3> polygon, scratch;
  std::vector<ScreenVertex> screen;
  for (MeshRenderer* r : scene.Registered<MeshRenderer>()) {
    if (!TakesPart(r) || !r->mesh || r->mesh->indices.empty()) continue;
    const Mesh& mesh = *r->mesh;
    const Transform& t = r->gameObject()->transform();
    const PhysicsWorld::DrawnPlacement drawn = scene.physics().Drawn(t);
    const Vec3 position = drawn.position, scale = t.lossyScale();
    const Quat turn = drawn.rotation;
    Vec3 base = Vec3::One();
    float alpha = 1;
    bool unlit = false;
    if (r->material) {
      base = Rgb(r->material->color);
      alpha = r->material->color.a;
      unlit = r->material->unlit;
      if (r->material->mainTexture) base = Vec3::Scale(base, AverageColour(*r->material->mainTexture));
    }
    if (alpha < 0.2f) continue;  // markers and glass barely show; leave them out
    for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
      Vec3 world[3];
      bool valid = true;
      for (int j = 0; j < 3; ++j) {
        uint32_t index = mesh.indices[k + j];
        // Once one index is out of range, valid stays false and the whole triangle is skipped.
        valid = valid && index < mesh.vertices.size();
        if (valid) world[j] = position + turn * Vec3::Scale(mesh.vertices[index], scale);
      }
      if (!valid) continue;
      Vec3 normal = Vec3::Cross(world[1] - world[0], world[2] - world[0]);
      float length = normal.Length();
      // A triangle with no area has no normal to divide out.
      if (length < 1e-10f) continue;
      normal = normal / length;
      // Light both faces alike: the side facing the eye is the one seen.
      if (Vec3::Dot(normal, view.position - world[0]) < 0) normal = -normal;
      // sunDirection is the way the light travels, so a face looking against it gets the most
      // light.
      float light = std::max(0.0f, -Vec3::Dot(normal, sunDirection));
      // As the window's shader: the ambient light takes the sky's colour by the way the face looks.
      Vec3 skyLight = Vec3::LerpUnclamped(horizon, top, normal.y * 0.5f + 0.5f) * ambient;
      Vec3 colour = unlit ? base : Vec3::Scale(base, sunColour * light + skyLight);

      polygon.clear();
      for (const Vec3& w : world) polygon.push_back(view.inverseRotation * (w - view.position));
      // Clipping comes before the division by z below, which would mirror points behind the eye
      // and blow up near zero.
      ClipNear(polygon, view.nearClip, scratch);
      if (polygon.size() < 3) continue;
      screen.clear();
      for (const Vec3& v : polygon)
        screen.push_back({(v.x / v.z * view.focal / aspect + 1) * 0.5f * width_,
                          (1 - v.y / v.z * view.focal) * 0.5f * height_, v.z});
      // A clipped triangle is still convex, so a fan from its first corner covers it: a quad
      // becomes 0-1-2 and 0-2-3.
      for (size_t j = 1; j + 1 < screen.size(); ++j)
        FillTriangle(screen[0], screen[j], screen[j + 1], colour, fog, env->fogStart, env->fogEnd);
    }
  }

  // Average each 2 x 2 block into the target.
  std::vector<uint8_t> rgba(size_t(outW) * outH * 4);
  auto toByte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  for (int y = 0; y < outH; ++y)
    for (int x = 0; x < outW; ++x) {
      Vec3 sum;
      for (int sy = 0; sy < kSupersample; ++sy)
        for (int sx = 0; sx < kSupersample; ++sx)
          sum += colour_[size_t(y * kSupersample + sy) * width_ + x * kSupersample + sx];
      sum = sum / float(kSupersample * kSupersample);
      uint8_t* p = &rgba[(size_t(y) * outW + x) * 4];
      p[0] = toByte(sum.x);
      p[1] = toByte(sum.y);
      p[2] = toByte(sum.z);
      p[3] = 255;
    }
  target.SetPixels(outW, outH, std::move(rgba));
}

}  // namespace engine
