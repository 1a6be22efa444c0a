/*
 * Draws a scene with OpenGL into the window or a picture. RenderInto runs a frame: it collects
 * draw items, merging still opaque meshes into batches, picks the view, sun, sky and post
 * settings, draws the shadow maps and the sky cube, then the opaque surfaces, the sky and the
 * see-through ones, and finally resolves, post-processes or stretches the result if it did not go
 * straight out. Meshes and textures are uploaded on first use and again when their version
 * changes. Init must succeed before anything is drawn, and the GL context has to be current
 * throughout.
 */
#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderScale.h"
#include "engine/graphics/StaticBatch.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Gl.h"

namespace engine {

namespace {

// Passes on the world position twice more, as places in the still and the moving shadow map, so
// the fragment shader can look both up without a matrix. Clip space -1..1 becomes 0..1, so a
// vertex in the middle of the sun's view lands on 0.5. Meshes without normals are uploaded with
// zeros, and normalizing a zero vector is undefined, hence the length test.
const char* kLitVertex = R"(in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat4 uMovingLightViewProj;
uniform float uNormalOffset;
uniform float uMovingNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
out vec4 vMovingLight;
void main() {
  vColor = aColor;
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(uNormalMat) * aNormal;
  vUv = aUv;
  // Offsetting along the normal keeps lit faces from shadowing themselves.
  vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0);
  // The sun's views are orthographic (w stays 1): the step into the maps' 0..1 squares is made
  // here once per vertex instead of per pixel.
  vLight = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
  vLight.xyz = vLight.xyz * 0.5 + 0.5;
  vMovingLight = uMovingLightViewProj * vec4(world.xyz + n * uMovingNormalOffset, 1.0);
  vMovingLight.xyz = vMovingLight.xyz * 0.5 + 0.5;
  gl_Position = uViewProj * world;
}
)";

// Material, vertex and texture colours are multiplied, then lit, then fogged; unlit surfaces skip
// the light but still get fog. Outside a shadow map a point counts as lit, and where both maps
// apply the darker answer wins. In the detail picture red and green tilt the normal, with 0.5 as
// no tilt, and blue is roughness: 0.5 leaves the shine as it is and 1.0 halves it. With uFog at
// (50, 250) a surface 150 away is half fog.
const char* kLitFragment = R"(in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
in vec4 vMovingLight;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform sampler2D uDetail;
uniform sampler2D uLightMap;
uniform float uTexScale;
uniform float uSmooth;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uAmbient;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uGroundBounce;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCamPos;
uniform sampler2DShadow uShadow;
uniform sampler2DShadow uMovingShadow;
uniform float uShadowTexel;
uniform int uHdr;
out vec4 fragColor;

// What a frame and a surface need is chosen before the shader is built (SHADOW_TAPS,
// MOVING_SHADOWS, UNLIT, DETAIL, WORLD_MAPPED, LIGHT_MAPPED, HIGHLIGHT): software renderers run both sides of
// a branch, so a switch in a uniform costs what it skips.
bool OutsideMap(vec3 p) { return p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0; }

float ShadowAt(sampler2DShadow map, vec4 light, float texel) {
  vec3 p = light.xyz;
  if (OutsideMap(p)) return 1.0;
#if SHADOW_TAPS == 1
  return texture(map, p);  // the filtered compare already blends 2 x 2 texels
#else
  // Taps spread over a few texels (each already a filtered 2 x 2 compare) give the shadow a
  // soft edge.
  float d = texel * 1.4;
  float s = texture(map, vec3(p.xy + vec2(-d, -0.4 * d), p.z));
  s += texture(map, vec3(p.xy + vec2(0.4 * d, -d), p.z));
  s += texture(map, vec3(p.xy + vec2(d, 0.4 * d), p.z));
  s += texture(map, vec3(p.xy + vec2(-0.4 * d, d), p.z));
  return s * 0.25;
#endif
}

// The rider's map has texels of a few millimetres: spreading taps over them would soften his
// shadow by less than a pixel, so one filtered compare draws it alike, everywhere on the ground.
float MovingShadowAt(sampler2DShadow map, vec4 light) {
  vec3 p = light.xyz;
  return OutsideMap(p) ? 1.0 : texture(map, p);
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  // Park surfaces take their pictures from the world position, seen along the normal's main
  // axis, so their joints and grain have the same size everywhere.
  vec2 uv = vUv;
  vec3 across = vec3(1.0, 0.0, 0.0), along = vec3(0.0, 0.0, 1.0);
#if WORLD_MAPPED
  {
    vec3 a = abs(n);
    if (a.y >= a.x && a.y >= a.z) {
      uv = vWorld.xz;
    } else if (a.x >= a.z) {
      uv = vWorld.zy;
      across = vec3(0.0, 0.0, 1.0);
      along = vec3(0.0, 1.0, 0.0);
    } else {
      uv = vWorld.xy;
      along = vec3(0.0, 1.0, 0.0);
    }
  }
#endif
  uv *= uTexScale;
  vec4 base = uColor * vColor * texture(uTex, uv);
#if LIGHT_MAPPED
  // The light baked into a flat surface, over the mesh's own uvs.
  base.rgb *= texture(uLightMap, vUv).rgb;
#endif
  vec3 c = base.rgb;
#if !UNLIT
  {
    float shine = uSmooth;
#if DETAIL
    {
      vec3 detail = texture(uDetail, uv).rgb;
      vec2 lean = detail.rg * 2.0 - 1.0;
      n = normalize(n + across * lean.x + along * lean.y);
      shine *= clamp(1.5 - detail.b, 0.2, 1.5);
    }
#endif
    vec3 toSun = -uSunDir;
    float ndl = max(dot(n, toSun), 0.0);
    float lit = 1.0;
#if SHADOW_TAPS > 0
    if (ndl > 0.0) {
      lit = ShadowAt(uShadow, vLight, uShadowTexel);
#if MOVING_SHADOWS
      lit = min(lit, MovingShadowAt(uMovingShadow, vMovingLight));
#endif
    }
#endif
    // Ambient from the sky above (its zenith straight up, its horizon at the sides) and from
    // the ground's bounce below.
    vec3 skyLight = mix(uSkyHorizon, uSkyTop, max(n.y, 0.0));
    vec3 ambient = mix(uGroundBounce, skyLight, clamp(n.y * 0.6 + 0.6, 0.0, 1.0)) * uAmbient;
    c = base.rgb * (ambient + uSunColor * ndl * lit);
#if HIGHLIGHT
    vec3 toEye = normalize(uCamPos - vWorld);
    vec3 h = normalize(toSun + toEye);
    float highlight = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, clamp(shine, 0.0, 1.0))) * shine * 0.6;
    c += uSunColor * highlight * lit * step(0.0, ndl);
#endif
  }
#endif
  float fog = clamp((distance(uCamPos, vWorld) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  c = mix(c, uFogColor, fog);
  if (uHdr == 0) c = clamp(c, 0.0, 1.0);
  fragColor = vec4(c, base.a);
}
)";

const char* kDepthVertex = R"(in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPosition, 1.0); }
)";

const char* kDepthFragment = R"(void main() {}
)";

// A triangle that covers the screen; uv runs 0..1 across it.
const char* kFullscreenVertex = R"(out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The same triangle on the far plane, so the sky only shades pixels nothing else covered.
const char* kSkyVertex = R"(out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// Rebuilds a pixel's view ray from the camera axes and the tangents of the half angles. Below the
// horizon the colour reaches the fog's at ray.y = -1/6. SKYLINE 1 adds hills and 2 city blocks as
// well; the hills rise to at most 0.061 and the blocks to 0.088, so the test against 0.12 skips
// the costly atan and sines higher up. A taller silhouette needs that bound raised.
const char* kSkyFragment = R"(in vec2 vUv;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uTanHalf;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uFogColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uHdr;
out vec4 fragColor;
float Hash(float x) { return fract(sin(x * 127.1) * 43758.5453); }
// How much of this pixel the far silhouette covers, given its top (the sine of its height).
float Covered(float top, float height) { return 1.0 - smoothstep(top - fwidth(height), top + fwidth(height), height); }
void main() {
  vec2 ndc = vUv * 2.0 - 1.0;
  vec3 ray = normalize(uForward + uRight * ndc.x * uTanHalf.x + uUp * ndc.y * uTanHalf.y);
  vec3 c = ray.y > 0.0 ? mix(uSkyHorizon, uSkyTop, pow(ray.y, 0.6)) : mix(uSkyHorizon, uFogColor, min(-ray.y * 6.0, 1.0));
  // The sun's disc and glow; powers by squaring cost a few products where pow costs a logarithm
  // and an exponential each.
  float sun = max(dot(ray, -uSunDir), 0.0);
  float glow8 = sun * sun;
  glow8 *= glow8;
  glow8 *= glow8;
  float glow64 = glow8 * glow8;
  glow64 *= glow64;
  glow64 *= glow64;
  float disc = glow64 * glow64;
  disc *= disc;
  disc *= disc;
  disc *= disc;  // the 1024th power
  c += uSunColor * (disc * 3.0 + glow64 * 0.25 + glow8 * 0.12);
#if SKYLINE > 0
  if (ray.y < 0.12) {
    // Far hills all round in the haze, and in front of them a city's blocks.
    float around = atan(ray.z, ray.x);
    float hills = 0.028 + 0.018 * sin(around * 3.0 + 1.3) + 0.01 * sin(around * 7.0 + 0.4) + 0.005 * sin(around * 19.0 + 2.1);
    vec3 haze = mix(uFogColor, uSkyTop, 0.25) * 0.92;
    c = mix(c, haze, Covered(hills, ray.y) * 0.8);
#if SKYLINE == 2
    {
      float block = floor(around * 46.0);
      float tall = Hash(block);
      float top = 0.008 + tall * tall * 0.045 + (Hash(block + 17.0) > 0.92 ? 0.035 : 0.0);
      vec3 city = mix(uFogColor, vec3(0.33, 0.36, 0.43), 0.5) * (0.92 + 0.1 * Hash(block + 5.0));
      c = mix(c, city, Covered(top, ray.y));
    }
#endif
  }
#endif
  if (uHdr == 0) c = clamp(c, 0.0, 1.0);
  fragColor = vec4(c, 1.0);
}
)";

// The sky looked up in the cube it was drawn into: the ray to each corner of the screen is
// interpolated as it is (a straight line across the screen), and the cube needs no length.
const char* kSkyLookupVertex = R"(uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uTanHalf;
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vec2 ndc = p * 2.0 - 1.0;
  vRay = uForward + uRight * ndc.x * uTanHalf.x + uUp * ndc.y * uTanHalf.y;
  gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

const char* kSkyLookupFragment = R"(in vec3 vRay;
uniform samplerCube uSky;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uSky, vRay).rgb, 1.0); }
)";

// Keeps the part of a pixel above the threshold without changing its hue: the colour is scaled by
// (peak - threshold) / peak, so a peak of 2 with a threshold of 1 keeps half. The small floor
// under the divisor spares black pixels a division by zero. uTexel is a texel of the full-size
// source, so the half-texel offsets meet the centres of the four texels under a half-size pixel.
const char* kBrightFragment = R"(in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform float uThreshold;
out vec4 fragColor;
void main() {
  // Four taps average the full-size image while halving it.
  vec3 c = texture(uSource, vUv + uTexel * vec2(-0.5, -0.5)).rgb + texture(uSource, vUv + uTexel * vec2(0.5, -0.5)).rgb +
           texture(uSource, vUv + uTexel * vec2(-0.5, 0.5)).rgb + texture(uSource, vUv + uTexel * vec2(0.5, 0.5)).rgb;
  c *= 0.25;
  float peak = max(c.r, max(c.g, c.b));
  fragColor = vec4(c * max(peak - uThreshold, 0.0) / max(peak, 0.0001), 1.0);
}
)";

// The weights add up to 1, so blurring leaves the overall brightness alone. The odd offsets fall
// between two texels and let the linear filter weigh both in one fetch, which needs sources with
// GL_LINEAR as ColorTexture sets. uStep points along one axis, so a full blur takes two passes.
const char* kBlurFragment = R"(in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uStep;
out vec4 fragColor;
void main() {
  // Nine-tap Gaussian from five bilinear fetches.
  vec3 c = texture(uSource, vUv).rgb * 0.2270270;
  c += texture(uSource, vUv + uStep * 1.3846154).rgb * 0.3162162;
  c += texture(uSource, vUv - uStep * 1.3846154).rgb * 0.3162162;
  c += texture(uSource, vUv + uStep * 3.2307692).rgb * 0.0702703;
  c += texture(uSource, vUv - uStep * 3.2307692).rgb * 0.0702703;
  fragColor = vec4(c, 1.0);
}
)";

// Bloom is added while the scene is still in its unbounded range; Aces then bends the sum into
// 0..1. The vignette starts at an edge value of 0.35, and a screen corner reaches sqrt(0.5 * 0.5 +
// 0.4 * 0.4) * 1.5 = 0.96, so corners lose nearly the full uVignette.
const char* kCompositeFragment = R"(in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uExposure;
uniform float uBloomIntensity;
uniform float uVignette;
out vec4 fragColor;
vec3 Aces(vec3 x) { return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }
void main() {
  vec3 c = texture(uScene, vUv).rgb + texture(uBloom, vUv).rgb * uBloomIntensity;
  c = Aces(c * uExposure);
  float edge = length((vUv - 0.5) * vec2(1.0, 0.8)) * 1.5;
  c *= 1.0 - uVignette * smoothstep(0.35, 1.0, edge);
  fragColor = vec4(c, 1.0);
}
)";

const char* kPresentFragment = R"(in vec2 vUv;
uniform sampler2D uSource;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uSource, vUv).rgb, 1.0); }
)";

// Tells the GPU a buffer's contents are no longer needed, so that it need not keep them.
void Invalidate(GLenum target, std::initializer_list<GLenum> attachments) {
#ifndef __EMSCRIPTEN__
  if (!glInvalidateFramebuffer) return;  // an OpenGL older than 4.3 without the extension
#endif
  glInvalidateFramebuffer(target, GLsizei(attachments.size()), attachments.begin());
}

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
void SetVec3(int location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }

// Accepts null and also asks the owning object, so TakesPart can go on to read the component
// without tests of its own.
bool Alive(const Component* c) { return c && c->IsAlive() && c->gameObject() && c->gameObject()->IsAlive(); }
bool TakesPart(const Component* c) { return Alive(c) && c->enabled() && c->gameObject()->activeInHierarchy(); }

// Static, drawn and opaque: see-through surfaces stay single so they can be sorted far to near.
bool Batchable(const MeshRenderer* r) {
  // The 0.999 limit is the one RenderItems uses to split opaque from see-through, so a batch
  // belongs to the opaque pass. When a material's alpha drops below it, its renderers stop being
  // batchable and StaticSetChanged notices. No material means the opaque default one.
  return r->isStatic && TakesPart(r) && r->mesh && !r->mesh->indices.empty() &&
         (!r->material || r->material->color.a >= 0.999f);
}

template <class T>
T* FirstTakingPart(Scene* scene) {
  if (!scene) return nullptr;
  for (T* c : scene->Registered<T>())
    if (TakesPart(c)) return c;
  return nullptr;
}

// The six planes of a view-projection matrix, each (normal, distance) with the inside positive.
struct Frustum {
  float planes[6][4];
  // A point is inside when x, y and z lie between -w and w in clip space, so adding or subtracting
  // row i and the last row gives the plane for one side. Dividing by the normal's length turns the
  // distances into world units, which Sees can compare with a radius.
  explicit Frustum(const Mat4& m) {
    for (int i = 0; i < 3; ++i)
      for (int sign = 0; sign < 2; ++sign) {
        float* p = planes[i * 2 + sign];
        float s = sign ? -1.0f : 1.0f;
        for (int c = 0; c < 4; ++c) p[c] = m.at(3, c) + s * m.at(i, c);
        float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (length > 0)
          for (int c = 0; c < 4; ++c) p[c] /= length;
      }
  }
  // Errs towards drawing: a sphere is refused only if it lies wholly behind one plane, so one just
  // off a corner of the view may still pass.
  bool Sees(Vec3 c, float radius) const {
    for (const auto& p : planes)
      if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
  }
};

}  // namespace

// Levels below 0 count as 0 and those above 2 as 2. The values go in by the order of the struct's
// fields, so a new field has to be placed in all three rows. SetQuality lowers some of them
// afterwards to what the driver allows.
QualitySettings QualitySettings::ForLevel(int level) {
  if (level <= 0) return {1024, 0, 1, false, false, 512, false};
  if (level == 1) return {2048, 2, 4, true, true, 1024, true};
  return {4096, 4, 4, true, true, 1024, true};
}

SceneRenderer::SceneRenderer() : defaultMaterial_("Default", Color{0.8f, 0.8f, 0.8f}) {}

SceneRenderer::~SceneRenderer() = default;

// `ready_` is set at the very end, so after a failure Render, Photograph and Shutdown return at
// once.
bool SceneRenderer::Init(std::string& error) {
  // The surface shader with everything in and without anything, so that a fault in its text
  // shows here; the other kinds are built when a frame first needs them.
  for (SurfaceKind kind : {SurfaceKind{2, true, false, true, true, true, true}, SurfaceKind{}})
    if (!SurfaceProgram(kind, &error)) return false;
  for (int skyline = 0; skyline < kSkylineVariants; ++skyline)
    if (!sky_[skyline].Build("sky", kSkyVertex, kSkyFragment, error,
                             "#define SKYLINE " + std::to_string(skyline) + "\n"))
      return false;
  if (!skyLookup_.Build("sky lookup", kSkyLookupVertex, kSkyLookupFragment, error) ||
      !depth_.Build("depth", kDepthVertex, kDepthFragment, error) ||
      !bright_.Build("bright", kFullscreenVertex, kBrightFragment, error) ||
      !blur_.Build("blur", kFullscreenVertex, kBlurFragment, error) ||
      !composite_.Build("composite", kFullscreenVertex, kCompositeFragment, error) ||
      !present_.Build("present", kFullscreenVertex, kPresentFragment, error))
    return false;
  // Core OpenGL draws nothing without a bound vertex array. The full-screen triangles make their
  // corners from gl_VertexID, so an array without attributes is enough.
  glGenVertexArrays(1, &emptyVao_);
  // A single white texel stands for missing textures, since multiplying by it changes nothing. Its
  // filter must not be a mipmap one, as there is just this level.
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
#ifndef __EMSCRIPTEN__
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);  // WebGL 2 always filters across the cube's edges
#endif
  ready_ = true;
  return true;
}

// Deletes the GPU objects; a second call finds `ready_` false and does nothing. The containers are
// emptied as well, so a later Init starts with fresh uploads.
void SceneRenderer::Shutdown() {
  if (!ready_) return;
  for (auto& [key, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  meshes_.clear();
  staticParts_.clear();
  batches_.clear();
  for (auto& [key, t] : textures_) {
    glDeleteTextures(1, &t.id);
    // Textures can outlive the renderer, so those still in use are told that their handle is gone;
    // OpenGL may give the old name to something else.
    if (auto live = t.owner.lock()) live->gpuHandle = 0, live->gpuVersion = 0;
  }
  textures_.clear();
  FreeTargets();
  FreeShadowMap(staticShadow_);
  FreeShadowMap(movingShadow_);
  FreeSkyTexture();
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteTextures(1, &whiteTexture_);
  // The state is reset along with the program: SurfaceProgram goes by the state, so one left at
  // Built would hand out a deleted program. Failed ones get another try after the next Init.
  for (SurfaceShader& shader : surfaceShaders_) shader.program.Release(), shader.state = SurfaceShader::State::NotBuilt;
  for (GlProgram& p : sky_) p.Release();
  skyLookup_.Release();
  for (GlProgram* p : {&depth_, &bright_, &blur_, &composite_, &present_}) p->Release();
  ready_ = false;
}

// Needs a current context, because the chosen level is cut down to what the driver reports. Shadow
// maps, targets and the sky cube are not rebuilt here: they compare their sizes with the settings
// on the next frame and follow by themselves.
void SceneRenderer::SetQuality(int level) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  quality_ = QualitySettings::ForLevel(level);
  GLint maxCube = 0;
  glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxCube);
  quality_.skyTextureSize = std::min<int>(quality_.skyTextureSize, maxCube);
  // The filter depends on the level's mip setting, so textures uploaded under the previous level
  // have to be given the new one.
  for (auto& [key, t] : textures_) {
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(t.sizes));
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  quality_.msaaSamples = std::min<int>(quality_.msaaSamples, maxSamples);
  Log::Info("Graphics quality " + std::to_string(level) + ": shadow map " + std::to_string(quality_.shadowMapSize) +
            ", " + std::to_string(MultisamplesThatPay(quality_.msaaSamples, 1)) + "x multisampling where it pays");
}

// Finds or makes the GPU copy of a mesh. Entries are keyed by address, and a new mesh can be
// allocated where a dead one was, so the owner is compared as well: owner_before tells two shared
// objects apart even after the first has expired. Draw items hold the returned pointer for the
// frame, so entries may not be erased between collecting and drawing; the sweep runs before both.
const SceneRenderer::GpuMesh* SceneRenderer::MeshFor(const MeshPtr& mesh) {
  GpuMesh& g = meshes_[mesh.get()];
  bool sameOwner = !g.owner.owner_before(mesh) && !mesh.owner_before(g.owner) && g.vao;
  if (sameOwner && g.version == mesh->version()) return &g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
  }
  g.owner = mesh;
  g.version = mesh->version();

  // Interleaved position, normal, uv, colour; missing normals and uvs read as zero, missing
  // colours as white.
  constexpr int kFloats = 12;
  size_t count = mesh->vertices.size();
  // Twelve floats a vertex: position at 0, normal at 3, uv at 6, colour at 8. The attribute
  // offsets at the end of this method repeat these places and have to change along with them.
  scratch_.assign(count * kFloats, 0.0f);
  Vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
  g.centre = (lo + hi) * 0.5f;
  // The radius reaches from the box's centre to the farthest vertex, which can be tighter than the
  // half diagonal: a ball of radius 1 gets 1 and not 1.73, so culling drops it sooner.
  g.radius = 0;
  for (size_t i = 0; i < count; ++i) {
    float* v = &scratch_[i * kFloats];
    Vec3 p = mesh->vertices[i];
    v[0] = p.x, v[1] = p.y, v[2] = p.z;
    if (i < mesh->normals.size()) v[3] = mesh->normals[i].x, v[4] = mesh->normals[i].y, v[5] = mesh->normals[i].z;
    if (i < mesh->uvs.size()) v[6] = mesh->uvs[i].x, v[7] = mesh->uvs[i].y;
    const Color colour = i < mesh->colors.size() ? mesh->colors[i] : Color::White();
    v[8] = colour.r, v[9] = colour.g, v[10] = colour.b, v[11] = colour.a;
    g.radius = std::max(g.radius, Vec3::Distance(p, g.centre));
  }
  // Indices past the vertex list would read outside the buffer: such triangles are dropped.
  std::vector<uint32_t> indices;
  indices.reserve(mesh->indices.size());
  for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3)
    if (mesh->indices[i] < count && mesh->indices[i + 1] < count && mesh->indices[i + 2] < count)
      indices.insert(indices.end(), {mesh->indices[i], mesh->indices[i + 1], mesh->indices[i + 2]});
  // Dividing and multiplying by 3 leaves out an unfinished last triangle, so 11 good indices give
  // 9 on both sides and no warning.
  if (indices.size() != mesh->indices.size() / 3 * 3)
    Log::Warning("Mesh '" + mesh->name + "' has indices past its vertices; those triangles are not drawn");
  g.indexCount = static_cast<int>(indices.size());

  // The vertex array goes first, as it records the index buffer and the attribute pointers set
  // after it. It is unbound at the end so that later buffer work cannot change it.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, scratch_.size() * sizeof(float), scratch_.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = kFloats * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
  glBindVertexArray(0);
  return &g;
}

// Returns the texture's name after uploading it if it is new or changed. A call may leave the
// texture bound on the active unit, or bind nothing when all is up to date, so callers choose the
// unit first and bind the result themselves. Null gives the white texel.
unsigned SceneRenderer::TextureHandle(const TexturePtr& texture, Sizes sizes) {
  if (!texture) return whiteTexture_;
  GpuTexture& g = textures_[texture.get()];
  bool sameOwner = !g.owner.owner_before(texture) && !texture.owner_before(g.owner) && g.id;
  if (sameOwner && g.version == texture->version()) {
    // The pixels are current but this use wants another filter; that is a mere parameter, so no
    // upload is needed.
    if (g.sizes != sizes) {
      glBindTexture(GL_TEXTURE_2D, g.id);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(sizes));
      g.sizes = sizes;
    }
    return g.id;
  }
  if (!g.id) glGenTextures(1, &g.id);
  g.owner = texture;
  glBindTexture(GL_TEXTURE_2D, g.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows are stored top to bottom; uv (0, 0) is the image's bottom-left as in game engines.
  int w = texture->width(), h = texture->height();
  const uint8_t* pixels = texture->pixels().data();
  std::vector<uint8_t>& flipped = scratchBytes_;
  // OpenGL takes the bottom row first, so row y is copied from row h - 1 - y: in an image 4 rows
  // high, row 0 comes from row 3. At 4 bytes a pixel the source must hold w * h * 4 bytes.
  flipped.resize(texture->pixels().size());
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels + size_t(h - 1 - y) * w * 4, size_t(w) * 4, flipped.data() + size_t(y) * w * 4);
  if (sameOwner && g.width == w && g.height == h) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  }
  // Made for FullOnly textures too, so that a later switch to a mipmap filter finds the smaller
  // sizes ready.
  glGenerateMipmap(GL_TEXTURE_2D);
  GLint wrap = texture->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(sizes));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  g.sizes = sizes;
  g.width = w;
  g.height = h;
  g.version = texture->version();
  texture->gpuHandle = g.id;
  texture->gpuVersion = g.version;
  return g.id;
}

GLint SceneRenderer::MinFilter(Sizes sizes) const {
  if (sizes == Sizes::FullOnly) return GL_LINEAR;
  return quality_.blendMipLevels ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
}

// An expired owner means nobody holds the mesh or texture any more, so its GPU copy can go.
// RenderInto calls this before new draw items take pointers to the entries.
void SceneRenderer::SweepDeadResources() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ebo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Compares the batchable renderers, in order, with the snapshot RebuildBatches took, so a moved,
// hidden or re-meshed part is noticed. Materials are compared by pointer: a batch keeps using the
// same material object, so a new colour shows without a rebuild. The stored renderer pointer is
// compared and not followed, as its object may be gone.
bool SceneRenderer::StaticSetChanged(const std::vector<MeshRenderer*>& renderers) const {
  size_t k = 0;
  for (const MeshRenderer* r : renderers) {
    if (!Batchable(r)) continue;
    // More parts than last time; without this test the next line would read past the snapshot.
    if (k == staticParts_.size()) return true;
    const StaticPart& p = staticParts_[k++];
    const Transform& t = r->gameObject()->transform();
    if (p.renderer != r || p.mesh != r->mesh || p.meshVersion != r->mesh->version() || p.material != r->material ||
        p.castShadows != r->castShadows || p.position != t.position() || p.rotation != t.rotation() ||
        p.scale != t.lossyScale())
      return true;
  }
  return k != staticParts_.size();
}

// Merges parts with the same material and shadow setting into one world-space mesh. `batches_` and
// `builders` grow together, so index i means the same group in both, and the meshes are filled in
// at the end when all parts are in. The snapshot has to list the parts in the order
// StaticSetChanged walks them, or the batches would be rebuilt in every frame.
void SceneRenderer::RebuildBatches(const std::vector<MeshRenderer*>& renderers) {
  staticParts_.clear();
  batches_.clear();
  std::vector<StaticBatch> builders;
  for (const MeshRenderer* r : renderers) {
    if (!Batchable(r)) continue;
    const Transform& t = r->gameObject()->transform();
    staticParts_.push_back(
        {r, r->mesh, r->mesh->version(), r->material, r->castShadows, t.position(), t.rotation(), t.lossyScale()});
    size_t i = 0;
    while (i < batches_.size() && (batches_[i].material != r->material || batches_[i].castShadows != r->castShadows))
      ++i;
    if (i == batches_.size()) {
      batches_.push_back({nullptr, r->material, r->castShadows});
      builders.emplace_back();
    }
    builders[i].Add(*r->mesh, t.position(), t.rotation(), t.lossyScale());
  }
  for (size_t i = 0; i < batches_.size(); ++i) batches_[i].mesh = builders[i].mesh();
}

void SceneRenderer::CollectDrawItems(Scene& scene) {
  items_.clear();
  const std::vector<MeshRenderer*> renderers = scene.Registered<MeshRenderer>();
  if (StaticSetChanged(renderers)) RebuildBatches(renderers);
  for (const Batch& b : batches_) {
    const GpuMesh* g = MeshFor(b.mesh);
    if (g->indexCount == 0) continue;
    // Batches are already in world space.
    items_.push_back({g, b.material ? b.material.get() : &defaultMaterial_, Mat4{}, Mat4{}, g->centre, g->radius,
                      b.castShadows, false, true});
    ++stats_.staticBatches;
  }
  for (MeshRenderer* r : renderers) {
    if (Batchable(r) || !TakesPart(r) || !r->mesh || r->mesh->indices.empty()) continue;
    const GpuMesh* g = MeshFor(r->mesh);
    if (g->indexCount == 0) continue;
    const Transform& t = r->gameObject()->transform();
    // Position and rotation come from the physics world's drawn placement and not straight from
    // the transform; the scale is the transform's own.
    const PhysicsWorld::DrawnPlacement drawn = scene.physics().Drawn(t);
    Vec3 p = drawn.position, s = t.lossyScale();
    Quat q = drawn.rotation;
    // A negative product of the scales means the mesh is mirrored and its triangles wind the other
    // way: (-1, 1, 1) mirrors, while (-1, -1, 1) is just a half turn.
    DrawItem item{g,
                  r->material ? r->material.get() : &defaultMaterial_,
                  Mat4::TRS(p, q, s),
                  Mat4::NormalMatrix(q, s),
                  {},
                  0,
                  r->castShadows,
                  s.x * s.y * s.z < 0,
                  r->isStatic};
    // The mesh's sphere is carried into the world for culling and sorting. With uneven scale the
    // largest factor keeps it around the whole mesh: a radius of 3 scaled by (1, -2, 1) becomes 6.
    item.centre = item.model.TransformPoint(g->centre);
    item.radius = g->radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    items_.push_back(item);
  }
}

SceneRenderer::View SceneRenderer::ChooseView(Scene* scene, float aspect) const {
  Camera* best = scene ? RenderingCamera(*scene) : nullptr;
  View v;
  if (best) {
    const PhysicsWorld::DrawnPlacement drawn = scene->physics().Drawn(best->gameObject()->transform());
    v.position = drawn.position;
    v.rotation = drawn.rotation;
    // Perspective divides by the tangent of half the angle and by the difference of near and far.
    // The limits keep the angle off 0 and 180 degrees, the near plane above 0 and the far plane at
    // no less than twice the near one.
    v.fov = std::clamp(best->fieldOfView, 1.0f, 179.0f);
    v.nearClip = std::max(best->nearClip, 1e-3f);
    v.farClip = std::max(best->farClip, v.nearClip * 2);
  } else {  // no camera: look at the middle of the scene from behind and above
    v.position = {0, 4, -10};
    v.rotation = Quat::LookRotation(Vec3{0, -4, 10}.Normalized());
    v.fov = 60;
    v.nearClip = 0.1f;
    v.farClip = 500;
  }
  v.viewProj = Mat4::Perspective(v.fov, aspect, v.nearClip, v.farClip) * Mat4::ViewMatrix(v.position, v.rotation);
  return v;
}

// The direction is the way the light travels, from the sun to the ground, which is why the shaders
// negate it. Intensity is folded into the colour, so values above 1 are normal here.
SceneRenderer::Sun SceneRenderer::ChooseSun(Scene* scene) const {
  if (Light* l = FirstTakingPart<Light>(scene))
    return {l->gameObject()->transform().forward().Normalized(), Rgb(l->color) * l->intensity, l->ambient, l->shadows};
  return {(Quat::Euler(50, -30, 0) * Vec3::Forward()).Normalized(), {1.1f, 1.07f, 1.0f}, 0.35f, true};
}

SceneRenderer::Sky SceneRenderer::ChooseSky(Scene* scene) const {
  Environment defaults;
  const Environment* e = FirstTakingPart<Environment>(scene);
  if (!e) e = &defaults;
  return {Rgb(e->skyTop), Rgb(e->skyHorizon), Rgb(e->fogColor), Rgb(e->groundBounce),
          e->fogStart,    e->fogEnd,          int(e->skyline)};
}

SceneRenderer::PostSettings SceneRenderer::ChoosePost(Scene* scene) const {
  PostSettings p;
  if (!scene) return p;
  for (PostProcessing* c : scene->Registered<PostProcessing>())
    if (Alive(c) && c->gameObject()->activeInHierarchy()) {
      p = {true, c->exposure, c->bloomIntensity, c->bloomThreshold, c->vignette};
      break;
    }
  return p;
}

namespace {

// The static map covers a square this many metres across either way from its centre; the
// camera's area ahead stays inside it for a good while.
constexpr float kStaticShadowExtent = 40;
constexpr float kShadowDepthRange = 300;

// An orthographic view from the sun over a square of `extent` metres either way around `centre`,
// snapped to whole texels so that shadow edges do not crawl as the square moves.
Mat4 LightMatrix(Vec3 sunDirection, Vec3 centre, float extent, int size) {
  // LookRotation needs an up that is not parallel to the direction, and with the sun almost
  // straight overhead Vec3::Up() would nearly be.
  Vec3 up = std::fabs(sunDirection.y) > 0.99f ? Vec3::Forward() : Vec3::Up();
  Quat lightRotation = Quat::LookRotation(sunDirection, up);
  Vec3 right = lightRotation * Vec3::Right(), lightUp = lightRotation * Vec3::Up();
  float texel = 2 * extent / float(size);
  // Rounds the centre down to a multiple of the texel size across the rays. With an extent of 40
  // and a size of 2048 a texel is 80 / 2048 = 0.039 metres. Depth along the rays is not rounded,
  // as it does not decide which texel a point falls in.
  float x = std::floor(Vec3::Dot(centre, right) / texel) * texel;
  float y = std::floor(Vec3::Dot(centre, lightUp) / texel) * texel;
  float z = Vec3::Dot(centre, sunDirection);
  Vec3 snapped = right * x + lightUp * y + sunDirection * z;
  // The eye steps back half the range, 150 metres, so casters up to about 150 metres before and
  // behind the centre along the rays fit in.
  Vec3 eye = snapped - sunDirection * (kShadowDepthRange * 0.5f);
  return Mat4::Orthographic(extent, extent, 0.1f, kShadowDepthRange) * Mat4::ViewMatrix(eye, lightRotation);
}

bool SameMatrix(const Mat4& a, const Mat4& b) { return std::equal(a.m, a.m + 16, b.m); }

}  // namespace

// Doubles from 512 while the next size exceeds neither the longer side of the scene nor the
// quality's limit. A scene 1280 wide with a limit of 2048 gets 1024, since 2048 is wider than the
// picture.
int SceneRenderer::ShadowMapSizeFor(int sceneWidth, int sceneHeight) const {
  const int most = quality_.shadowMapSize, side = std::max(sceneWidth, sceneHeight);
  int size = std::min(512, most);
  while (size * 2 <= side && size * 2 <= most) size *= 2;
  return size;
}

void SceneRenderer::FreeShadowMap(ShadowMap& map) {
  if (map.fbo) glDeleteFramebuffers(1, &map.fbo);
  if (map.texture) glDeleteTextures(1, &map.texture);
  map = ShadowMap{};
}

// Makes the depth texture or gives it a new size; with the size unchanged it returns at once and
// the contents stay. New storage holds no usable depths, hence `valid` = false, which also makes
// RenderShadows work out the matrix again, as the texel size has changed.
void SceneRenderer::EnsureShadowMap(ShadowMap& map, int size) {
  if (map.size == size) return;
  if (!map.fbo) glGenFramebuffers(1, &map.fbo);
  if (!map.texture) glGenTextures(1, &map.texture);
  glBindTexture(GL_TEXTURE_2D, map.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With the compare mode on, sampler2DShadow answers whether the point is no farther from the sun
  // than the stored depth: 1 is lit, 0 is shaded. GL_LINEAR then blends neighbouring answers
  // instead of neighbouring depths.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.texture, 0);
  // There is no colour attachment, so drawing and reading colour are switched off; otherwise a
  // driver may hold the framebuffer to be incomplete.
  const GLenum noColour = GL_NONE;
  glDrawBuffers(1, &noColour);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("Shadow map framebuffer is incomplete; shadows may be missing");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  map.size = size;
  map.valid = false;
}

// Draws map.casters as seen through map.lightViewProj, so both must be set and the size ensured
// before. It sets the state it needs itself and undoes the polygon offset, culling and winding at
// the end.
void SceneRenderer::DrawShadowMap(ShadowMap& map) {
  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  glViewport(0, 0, map.size, map.size);
  // glClear respects the depth mask, so with the mask off the old depths would stay.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Only faces towards the sun: a closed body's far side lies in its own shadow anyway.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Pushes the stored depths a little away from the sun, more on steep faces, so that a lit face
  // does not shade itself through rounding.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  depth_.Use();
  glUniformMatrix4fv(depth_.Uniform("uLightViewProj"), 1, GL_FALSE, map.lightViewProj.m);
  int modelLocation = depth_.Uniform("uModel");
  const GpuMesh* lastMesh = nullptr;
  int lastFrontFace = -1;
  for (const ShadowCaster& caster : map.casters) {
    int frontFace = caster.mirrored ? GL_CCW : GL_CW;  // the world winds clockwise seen from outside
    if (frontFace != lastFrontFace) glFrontFace(frontFace), lastFrontFace = frontFace;
    glUniformMatrix4fv(modelLocation, 1, GL_FALSE, caster.model.m);
    if (caster.mesh != lastMesh) glBindVertexArray(caster.mesh->vao), lastMesh = caster.mesh;
    glDrawElements(GL_TRIANGLES, caster.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  Invalidate(GL_FRAMEBUFFER, {GL_COLOR_ATTACHMENT0});  // a depth-only target: nothing but depth to keep
  map.valid = true;
}

// Keeps two maps: a large square of still casters that is drawn again only on a change, and a
// small one fitted round the moving casters and drawn in each frame that has some. Needs `items_`
// from CollectDrawItems and leaves the matrices, texel sizes and `movingShadows_` for RenderItems.
void SceneRenderer::RenderShadows(const View& view, const Sun& sun, int sceneWidth, int sceneHeight) {
  const int size = ShadowMapSizeFor(sceneWidth, sceneHeight);
  EnsureShadowMap(staticShadow_, size);
  // The area that needs shadows lies ahead of the camera; the static square moves there only when
  // that area nears its edge, or when the sun turns.
  const float extent = kStaticShadowExtent;
  // The square is centred 40 * 0.45 = 18 metres ahead of the camera and moves once that point is
  // off by more than 40 * 0.35 = 14 metres. Measured across the rays, the camera thus stays within
  // 18 + 14 = 32 metres of the centre, inside the 40 the map reaches.
  Vec3 wanted = view.position + (view.rotation * Vec3::Forward()) * (extent * 0.45f);
  Vec3 offset = wanted - staticShadowCentre_;
  offset = offset - sun.direction * Vec3::Dot(offset, sun.direction);  // along the sun's rays it does not matter
  bool moved = !staticShadow_.valid || !(sun.direction == staticShadowSun_) || offset.Length() > extent * 0.35f;
  if (moved) {
    staticShadowCentre_ = wanted;
    staticShadowSun_ = sun.direction;
    staticShadow_.lightViewProj = LightMatrix(sun.direction, wanted, extent, size);
    staticShadow_.texelWorld = 2 * extent / float(size);
  }

  // The sun's view volume takes the place of the camera's here: a caster behind the camera still
  // counts if its shadow can fall in the square.
  Frustum lightFrustum(staticShadow_.lightViewProj);
  std::vector<ShadowCaster>& still = shadowCastersScratch_;
  still.clear();
  movingShadow_.casters.clear();
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const DrawItem& item : items_) {
    // The map holds depth and no colour, so a shadow is all or nothing: see-through surfaces cast
    // a full one from an alpha of 0.5 up and none below it.
    if (!item.castShadows || item.material->unlit || item.material->color.a < 0.5f) continue;
    if (!lightFrustum.Sees(item.centre, item.radius)) continue;
    // The version is stored because a re-uploaded mesh keeps its GpuMesh; without it a changed
    // shape would leave the old shadow.
    ShadowCaster caster{item.mesh, item.mesh->version, item.model, item.mirrored};
    if (item.isStatic) {
      still.push_back(caster);
    } else {
      movingShadow_.casters.push_back(caster);
      const Vec3 c = item.centre;
      const float r = item.radius;
      lo = {std::min(lo.x, c.x - r), std::min(lo.y, c.y - r), std::min(lo.z, c.z - r)};
      hi = {std::max(hi.x, c.x + r), std::max(hi.y, c.y + r), std::max(hi.z, c.z + r)};
    }
  }
  stats_.shadowCasters = int(still.size() + movingShadow_.casters.size());
  // The same casters in the same places under the same light (a mesh changes only with its
  // version) mean the same map: a paused game or a park skated through keeps it.
  bool same = !moved && staticShadow_.valid &&
              std::equal(still.begin(), still.end(), staticShadow_.casters.begin(), staticShadow_.casters.end(),
                         [](const ShadowCaster& a, const ShadowCaster& b) {
                           // `mirrored` need not be compared, as it follows from the sign of the
                           // matrix's determinant.
                           return a.mesh == b.mesh && a.meshVersion == b.meshVersion && SameMatrix(a.model, b.model);
                         });
  if (!same) {
    // Swapping keeps the memory of both lists in use: the old casters become the scratch that the
    // next frame clears.
    std::swap(still, staticShadow_.casters);
    DrawShadowMap(staticShadow_);
  }

  movingShadows_ = !movingShadow_.casters.empty();
  if (movingShadows_) {
    // Goes by the quality and not by the scene's size, since this map covers just the moving
    // casters: with a reach of 1 metre a 1024 map has texels of about 2 mm.
    EnsureShadowMap(movingShadow_, quality_.shadowMapSize >= 2048 ? 1024 : 512);
    Vec3 centre = (lo + hi) * 0.5f;
    // Half the diagonal of the box is the radius of a ball around it, so up to the limit the
    // square holds the casters from whichever way the sun shines. The lower limit keeps the texel
    // size off zero.
    float reach = std::clamp((hi - lo).Length() * 0.5f, 0.5f, extent);
    movingShadow_.lightViewProj = LightMatrix(sun.direction, centre, reach, movingShadow_.size);
    movingShadow_.texelWorld = 2 * reach / float(movingShadow_.size);
    DrawShadowMap(movingShadow_);
  }
}

namespace {
// The six faces of a cube as the GPU lays them out: the way each looks, and the directions its
// texture's columns and rows run in.
struct CubeFace {
  Vec3 forward, right, up;
};
// In the order of the constants from GL_TEXTURE_CUBE_MAP_POSITIVE_X on, since the face number is
// added to that: +x, -x, +y, -y, +z, -z.
constexpr CubeFace kCubeFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}}, {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
};

void SetSkyUniforms(GlProgram& program, Vec3 right, Vec3 up, Vec3 forward, float tanX, float tanY) {
  SetVec3(program.Uniform("uRight"), right);
  SetVec3(program.Uniform("uUp"), up);
  SetVec3(program.Uniform("uForward"), forward);
  glUniform2f(program.Uniform("uTanHalf"), tanX, tanY);
}
}  // namespace

void SceneRenderer::FreeSkyTexture() {
  if (skyTexture_) glDeleteTextures(1, &skyTexture_);
  skyTexture_ = 0;
  skyTextureKey_ = {};
  skyTextureReady_ = false;
}

// Sees to it that the cube holds the current sky and tells whether it does; on false RenderSky
// works the sky out per pixel. A redraw changes the viewport and drops the framebuffer binding, so
// RenderInto sets both afterwards.
bool SceneRenderer::PrepareSkyTexture(const Sun& sun, const Sky& sky, bool hdr) {
  // Under post-processing the sun's disc is brighter than white, which the cube's bytes cannot
  // hold: the sky is worked out per pixel there.
  const int size = quality_.skyTextureSize;
  if (hdr || size <= 0 || skyTextureFailed_) return false;
  const int skyline = std::clamp(sky.skyline, 0, kSkylineVariants - 1);
  // The key holds what the sky shader's picture depends on. The camera is not in it, so turning or
  // moving redraws nothing. A new input to that shader has to be added here, or the cube would go
  // stale.
  const SkyTextureKey key{sky.top, sky.horizon, sky.fog, sun.direction, sun.color, skyline, size};
  if (skyTextureReady_ && key == skyTextureKey_) return true;

  // New storage is needed just for another size; a change of colour or sun goes into the texture
  // that is there.
  if (skyTextureKey_.size != size) {
    FreeSkyTexture();
    glGenTextures(1, &skyTexture_);
    glBindTexture(GL_TEXTURE_CUBE_MAP, skyTexture_);
    for (int face = 0; face < 6; ++face)
      glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GL_RGBA8, size, size, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
      glTexParameteri(GL_TEXTURE_CUBE_MAP, wrap, GL_CLAMP_TO_EDGE);
    skyTextureKey_.size = size;
  }
  // Each face is drawn into a picture of its own and copied into the cube through memory: a
  // software renderer waits for the whole frame so far before every lookup in a texture that
  // was ever drawn into, and the cube never is.
  GLuint canvas = 0, fbo = 0;
  glGenRenderbuffers(1, &canvas);
  glBindRenderbuffer(GL_RENDERBUFFER, canvas);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, canvas);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    glViewport(0, 0, size, size);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    GlProgram& program = sky_[skyline];
    program.Use();
    SetVec3(program.Uniform("uSkyTop"), sky.top);
    SetVec3(program.Uniform("uSkyHorizon"), sky.horizon);
    SetVec3(program.Uniform("uFogColor"), sky.fog);
    SetVec3(program.Uniform("uSunDir"), sun.direction);
    SetVec3(program.Uniform("uSunColor"), sun.color);
    glUniform1i(program.Uniform("uHdr"), 0);
    glBindVertexArray(emptyVao_);
    scratchBytes_.resize(size_t(size) * size_t(size) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, skyTexture_);
    for (int face = 0; face < 6; ++face) {
      const CubeFace& f = kCubeFaces[face];
      // Tangents of 1 mean 45 degrees to either side, so a face covers exactly 90 degrees and the
      // six meet at their edges.
      SetSkyUniforms(program, f.right, f.up, f.forward, 1, 1);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, scratchBytes_.data());
      glTexSubImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, 0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE,
                      scratchBytes_.data());
    }
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &canvas);
  // The failure is remembered, so neither the attempt nor the warning is repeated in later frames.
  if (!complete) {
    Log::Warning("The sky cannot be kept in a texture here; it is worked out per pixel");
    FreeSkyTexture();
    skyTextureFailed_ = true;
    return false;
  }
  skyTextureKey_ = key;
  skyTextureReady_ = true;
  return true;
}

void SceneRenderer::RenderSky(const View& view, const Sun& sun, const Sky& sky, float aspect) {
  glEnable(GL_DEPTH_TEST);
  // The sky's triangle lies at depth 1, the value the buffer was cleared to, so GL_LEQUAL lets it
  // through where nothing was drawn and GL_LESS would reject it there. Depth writes stay off, and
  // both settings are put back at the end.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  // The field of view is the vertical one; the horizontal tangent follows from the aspect, so at
  // 60 degrees and 16:9 the two are 0.577 and 1.026.
  const float tanY = std::tan(0.5f * view.fov * kDeg2Rad);
  const Vec3 right = view.rotation * Vec3::Right(), up = view.rotation * Vec3::Up(),
             forward = view.rotation * Vec3::Forward();
  if (skyFromTexture_) {
    skyLookup_.Use();
    SetSkyUniforms(skyLookup_, right, up, forward, tanY * aspect, tanY);
    glUniform1i(skyLookup_.Uniform("uSky"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, skyTexture_);
  } else {
    GlProgram& program = sky_[std::clamp(sky.skyline, 0, kSkylineVariants - 1)];
    program.Use();
    SetSkyUniforms(program, right, up, forward, tanY * aspect, tanY);
    SetVec3(program.Uniform("uSkyTop"), sky.top);
    SetVec3(program.Uniform("uSkyHorizon"), sky.horizon);
    SetVec3(program.Uniform("uFogColor"), sky.fog);
    SetVec3(program.Uniform("uSunDir"), sun.direction);
    SetVec3(program.Uniform("uSunColor"), sun.color);
    glUniform1i(program.Uniform("uHdr"), targetPost_ ? 1 : 0);
  }
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

// Packs a kind into its place in `surfaceShaders_`: taps 0..2, then one binary digit for each
// switch. Two taps with moving shadows, world mapping and highlight give 5, 10, 21, 42 and at last
// 85. The lit kinds fill 0 to 95 and the unlit ones take the last two places, so kSurfaceVariants
// has to be at least 98 for them not to collide.
int SceneRenderer::SurfaceKind::Index() const {
  if (unlit) return kSurfaceVariants - 2 + (worldMapped ? 1 : 0);
  const int t = std::clamp(taps, 0, 2);
  return (((((t * 2 + (t > 0 && moving ? 1 : 0)) * 2 + (detail ? 1 : 0)) * 2 + (worldMapped ? 1 : 0)) * 2 +
           (lightMapped ? 1 : 0)) * 2) +
         (highlight ? 1 : 0);
}

// Builds a variant when it is first asked for and then returns it from the table. A failure is
// remembered, so a broken variant costs one compile and one log line; the caller gets null and has
// to fall back.
GlProgram* SceneRenderer::SurfaceProgram(const SurfaceKind& kind, std::string* error) {
  SurfaceShader& shader = surfaceShaders_[kind.Index()];
  if (shader.state == SurfaceShader::State::Built) return &shader.program;
  if (shader.state == SurfaceShader::State::Failed) return nullptr;
  const bool lit = !kind.unlit;
  const int taps = lit ? std::clamp(kind.taps, 0, 2) : 0;
  auto define = [](const char* name, int value) { return std::string("#define ") + name + " " + std::to_string(value) + "\n"; };
  // These rules have to mirror Index: switches it ignores, such as moving shadows without taps or
  // detail on an unlit surface, must be 0 here, or two kinds sharing a place would want different
  // programs.
  const std::string defines = define("SHADOW_TAPS", taps == 2 ? 4 : taps) +
                              define("MOVING_SHADOWS", taps > 0 && kind.moving ? 1 : 0) + define("UNLIT", lit ? 0 : 1) +
                              define("DETAIL", lit && kind.detail ? 1 : 0) + define("WORLD_MAPPED", kind.worldMapped ? 1 : 0) +
                              define("LIGHT_MAPPED", lit && kind.lightMapped ? 1 : 0) + define("HIGHLIGHT", lit && kind.highlight ? 1 : 0);
  std::string message;
  if (!shader.program.Build("surface", kLitVertex, kLitFragment, message, defines)) {
    shader.state = SurfaceShader::State::Failed;
    if (error) *error = message;
    Log::Error("Cannot build a surface shader (" + message + "); those surfaces draw more plainly");
    return nullptr;
  }
  shader.state = SurfaceShader::State::Built;
  GlProgram& p = shader.program;
  shader.at = {p.Uniform("uModel"), p.Uniform("uNormalMat"), p.Uniform("uColor"), p.Uniform("uTexScale"),
               p.Uniform("uSmooth")};
  return &p;
}

// Draws `items_` in two passes over one sorted order, near to far for opaque surfaces and far to
// near for see-through ones, with `betweenPasses` called in the middle. Expects the target bound
// and its depth cleared, and the shadow maps drawn if `shadows` is set.
void SceneRenderer::RenderItems(const View& view, const Sun& sun, const Sky& sky, bool shadows, bool hdr,
                                const std::function<void()>& betweenPasses) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  const bool moving = shadows && movingShadows_;
  const int taps = shadows ? quality_.shadowTaps : 0;
  // Raising the number marks the programs as not yet given this frame's uniforms.
  ++surfaceFrame_;
  // What stays the same all frame, sent to each program the first time the frame uses it.
  auto setFrameUniforms = [&](GlProgram& p) {
    // A variant that lacks one of these uniforms reports -1, and setting that does nothing, so one
    // list serves all variants.
    glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, view.viewProj.m);
    glUniformMatrix4fv(p.Uniform("uLightViewProj"), 1, GL_FALSE, staticShadow_.lightViewProj.m);
    glUniformMatrix4fv(p.Uniform("uMovingLightViewProj"), 1, GL_FALSE, movingShadow_.lightViewProj.m);
    // Half a texel along the normal keeps lit faces from shadowing themselves.
    glUniform1f(p.Uniform("uNormalOffset"), shadows ? staticShadow_.texelWorld * 0.5f : 0.0f);
    glUniform1f(p.Uniform("uMovingNormalOffset"), moving ? movingShadow_.texelWorld * 0.5f : 0.0f);
    SetVec3(p.Uniform("uSunDir"), sun.direction);
    SetVec3(p.Uniform("uSunColor"), sun.color);
    glUniform1f(p.Uniform("uAmbient"), sun.ambient);
    SetVec3(p.Uniform("uSkyTop"), sky.top);
    SetVec3(p.Uniform("uSkyHorizon"), sky.horizon);
    SetVec3(p.Uniform("uGroundBounce"), sky.groundBounce);
    SetVec3(p.Uniform("uFogColor"), sky.fog);
    glUniform2f(p.Uniform("uFog"), sky.fogStart, sky.fogEnd);
    SetVec3(p.Uniform("uCamPos"), view.position);
    glUniform1f(p.Uniform("uShadowTexel"), 1.0f / float(std::max(staticShadow_.size, 1)));
    glUniform1i(p.Uniform("uHdr"), hdr ? 1 : 0);
    // The shadow samplers need units apart from the plain ones, as OpenGL does not let two sampler
    // types read the same unit in one draw. The bindings after this lambda and in the loop go by
    // these numbers.
    glUniform1i(p.Uniform("uTex"), 0);
    glUniform1i(p.Uniform("uShadow"), 1);
    glUniform1i(p.Uniform("uMovingShadow"), 2);
    glUniform1i(p.Uniform("uDetail"), 3);
    glUniform1i(p.Uniform("uLightMap"), 4);
  };
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glActiveTexture(GL_TEXTURE4);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? staticShadow_.texture : 0);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, moving ? movingShadow_.texture : 0);
  glActiveTexture(GL_TEXTURE0);

  Frustum frustum(view.viewProj);
  // Near to far, so the depth test rejects hidden pixels before they are shaded.
  Vec3 forward = view.rotation * Vec3::Forward();
  drawOrder_.resize(items_.size());
  drawDepth_.resize(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    drawOrder_[i] = i;
    // Distance along the view direction, taken at the sphere's centre, so large surfaces are
    // ordered by their middles. For opaque ones a poor order costs speed at most, as the depth
    // test settles what is seen.
    drawDepth_[i] = Vec3::Dot(items_[i].centre - view.position, forward);
  }
  std::sort(drawOrder_.begin(), drawOrder_.end(), [&](size_t a, size_t b) { return drawDepth_[a] < drawDepth_[b]; });
  // Opaque surfaces first, then the see-through ones over them without writing depth.
  for (int pass = 0; pass < 2; ++pass) {
    bool blended = pass == 1;
    if (blended) {
      // The sky goes behind the see-through surfaces, after everything opaque.
      betweenPasses();
      // The sky drawn in between has left culling off.
      glEnable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    // Consecutive items often share a material or a mesh: only what differs is sent again.
    const Material* lastMaterial = nullptr;
    // The remembered state starts empty in each pass, because the sky in between has bound its own
    // program, texture and vertex array.
    const GpuMesh* lastMesh = nullptr;
    int lastKind = -1;
    const SurfaceLocations* at = nullptr;
    int lastFrontFace = -1;
    for (size_t k = 0, n = drawOrder_.size(); k < n; ++k) {
      const DrawItem& item = items_[drawOrder_[blended ? n - 1 - k : k]];  // see-through ones far to near
      const Material& m = *item.material;
      if ((m.color.a < 0.999f) != blended) continue;
      if (!frustum.Sees(item.centre, item.radius)) {
        if (!blended) ++stats_.culled;
        continue;
      }
      int frontFace = item.mirrored ? GL_CCW : GL_CW;  // the world winds clockwise seen from outside
      if (frontFace != lastFrontFace) glFrontFace(frontFace), lastFrontFace = frontFace;
      // The bumps and roughness cost a lookup per pixel: from the medium level up only.
      bool detail = quality_.surfaceDetail && m.detailTexture && !m.unlit;
      const bool lightMapped = m.lightMap && !m.unlit;
      SurfaceKind kind{taps, moving, m.unlit, detail, m.worldMapped, lightMapped, quality_.highlights};
      const int index = kind.Index();
      if (index != lastKind) {
        GlProgram* program = SurfaceProgram(kind);
        // Init built the plain kind, so this second call finds it ready. `detail` is dropped, as
        // the plain program does not read that texture.
        if (!program) program = SurfaceProgram(kind = SurfaceKind{}), detail = false;  // built at the start
        SurfaceShader& shader = surfaceShaders_[kind.Index()];
        program->Use();
        // Uniforms live in the program, so they are sent once for each program a frame uses and
        // not again when it is switched back to.
        if (shader.frame != surfaceFrame_) setFrameUniforms(*program), shader.frame = surfaceFrame_;
        at = &shader.at;
        // Remembers the kind asked for, not the fallback, so the next items of a failed kind do
        // not look for a program again.
        lastKind = index;
        lastMaterial = nullptr;  // the new program has not seen the material yet
      }
      glUniformMatrix4fv(at->model, 1, GL_FALSE, item.model.m);
      glUniformMatrix4fv(at->normal, 1, GL_FALSE, item.normal.m);
      if (&m != lastMaterial) {
        glUniform4f(at->color, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform1f(at->texScale, m.textureScale);
        glUniform1f(at->smooth, std::clamp(m.smoothness, 0.0f, 1.0f));
        // TextureHandle may upload and thereby bind, so the unit is chosen before the call. Unit 0
        // is made active again because the main texture below is bound without choosing one.
        if (detail) {
          glActiveTexture(GL_TEXTURE3);
          glBindTexture(GL_TEXTURE_2D, TextureHandle(m.detailTexture));
          glActiveTexture(GL_TEXTURE0);
        }
        if (lightMapped) {
          glActiveTexture(GL_TEXTURE4);
          glBindTexture(GL_TEXTURE_2D, TextureHandle(m.lightMap, Sizes::FullOnly));
          glActiveTexture(GL_TEXTURE0);
        }
        glBindTexture(GL_TEXTURE_2D, TextureHandle(m.mainTexture));
        lastMaterial = &m;
      }
      if (item.mesh != lastMesh) glBindVertexArray(item.mesh->vao), lastMesh = item.mesh;
      glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
      ++stats_.drawCalls;
    }
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
}

// `sceneColor_` is a texture without multisampling and a renderbuffer with it. The two kinds have
// separate names, so the wrong delete call could hit an unrelated object; `sceneColorIsTexture_`
// tells which it is. Zeros are ignored by the array deletes.
void SceneRenderer::FreeTargets() {
  if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
  if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
  glDeleteFramebuffers(2, bloomFbo_);
  if (sceneColorIsTexture_) {
    if (sceneColor_) glDeleteTextures(1, &sceneColor_);
  } else if (sceneColor_) {
    glDeleteRenderbuffers(1, &sceneColor_);
  }
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
  if (resolveColor_) glDeleteTextures(1, &resolveColor_);
  glDeleteTextures(2, bloomColor_);
  sceneFbo_ = sceneColor_ = sceneDepth_ = resolveFbo_ = resolveColor_ = 0;
  bloomFbo_[0] = bloomFbo_[1] = bloomColor_[0] = bloomColor_[1] = 0;
  targetWidth_ = targetHeight_ = 0;
  targetSamples_ = -1;
  targetDirect_ = false;
}

namespace {
// Leaves the texture bound. Clamping matters to the blur, whose taps reach past the picture's edge
// and would otherwise fetch the opposite side.
unsigned ColorTexture(int w, int h, GLenum format) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, GL_RGBA, format == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}
// Leaves the new framebuffer bound, which Photograph relies on when it attaches its depth buffer.
unsigned FramebufferFor(unsigned texture) {
  GLuint f = 0;
  glGenFramebuffers(1, &f);
  glBindFramebuffer(GL_FRAMEBUFFER, f);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  return f;
}
}  // namespace

// Keeps the offscreen buffers as long as size, samples, post-processing and directness stay the
// same, and otherwise frees them all and starts over. `frameSamples_` must be set before the call.
// When the scene goes straight out there is nothing to make, but the choice is recorded so the
// next frame compares equal.
void SceneRenderer::EnsureTargets(int width, int height, bool post, bool direct) {
  int samples = frameSamples_;
  if (width == targetWidth_ && height == targetHeight_ && samples == targetSamples_ && post == targetPost_ &&
      direct == targetDirect_)
    return;
  FreeTargets();
  targetWidth_ = width;
  targetHeight_ = height;
  targetSamples_ = samples;
  targetPost_ = post;
  targetDirect_ = direct;
  if (direct) return;

  // Half floats let light brighter than 1 reach the bloom and the tone curve; bytes would cut it
  // at 1.
  GLenum format = post ? GL_RGBA16F : GL_RGBA8;
  glGenFramebuffers(1, &sceneFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glGenRenderbuffers(1, &sceneDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  if (samples > 0) {
    sceneColorIsTexture_ = false;
    glGenRenderbuffers(1, &sceneColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    // Colour and depth must have the same number of samples, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
  } else {
    sceneColorIsTexture_ = true;
    sceneColor_ = ColorTexture(width, height, format);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  }
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("Scene framebuffer is incomplete");
  // A multisampled renderbuffer cannot be read by a shader, so ResolveScene copies it down into
  // this plain texture.
  if (samples > 0) {
    resolveColor_ = ColorTexture(width, height, format);
    resolveFbo_ = FramebufferFor(resolveColor_);
  }
  if (post) {
    // RenderPost works out the same half size for its viewport, so the two have to agree. The
    // lower limit is for scenes one pixel wide or high.
    int bw = std::max(1, width / 2), bh = std::max(1, height / 2);
    for (int i = 0; i < 2; ++i) {
      bloomColor_[i] = ColorTexture(bw, bh, GL_RGBA16F);
      bloomFbo_[i] = FramebufferFor(bloomColor_[i]);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the scene's colour as a texture a shader can read; the targets still own it. A
// single-sampled scene was drawn into a texture already, while a multisampled one is blitted,
// which needs equal rectangles. Depth, and the samples after the blit, are not read again and are
// given up.
unsigned SceneRenderer::ResolveScene(int sceneWidth, int sceneHeight) {
  if (targetSamples_ > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, sceneWidth, sceneHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    Invalidate(GL_READ_FRAMEBUFFER, {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT});
    return resolveColor_;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  Invalidate(GL_FRAMEBUFFER, {GL_DEPTH_ATTACHMENT});
  return sceneColor_;
}

// Covers the whole output, so a smaller scene is stretched by the source's linear filter.
void SceneRenderer::Present(unsigned source, unsigned output, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, output);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  present_.Use();
  glUniform1i(present_.Uniform("uSource"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

// Bright parts go into bloom texture 0 at half size, get blurred, and are added to the scene on
// the way to the output. The passes before the final one bind to whichever unit is active, so unit
// 0 has to be active on entry, as RenderItems leaves it.
void SceneRenderer::RenderPost(const PostSettings& post, unsigned source, int sceneWidth, int sceneHeight,
                               unsigned output, int width, int height) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(emptyVao_);
  int bw = std::max(1, sceneWidth / 2), bh = std::max(1, sceneHeight / 2);
  glViewport(0, 0, bw, bh);
  glBindFramebuffer(GL_FRAMEBUFFER, bloomFbo_[0]);
  bright_.Use();
  glUniform1i(bright_.Uniform("uSource"), 0);
  glUniform2f(bright_.Uniform("uTexel"), 1.0f / sceneWidth, 1.0f / sceneHeight);
  glUniform1f(bright_.Uniform("uThreshold"), post.bloomThreshold);
  glBindTexture(GL_TEXTURE_2D, source);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  blur_.Use();
  glUniform1i(blur_.Uniform("uSource"), 0);
  for (int pass = 0; pass < 2; ++pass) {
    // Pass 0 blurs sideways from texture 0 into 1, pass 1 up and down from 1 back into 0. A
    // texture must not be read while it is drawn into, and the composite below finds the result in
    // 0.
    glBindFramebuffer(GL_FRAMEBUFFER, bloomFbo_[1 - pass]);
    glUniform2f(blur_.Uniform("uStep"), pass == 0 ? 1.0f / bw : 0.0f, pass == 0 ? 0.0f : 1.0f / bh);
    glBindTexture(GL_TEXTURE_2D, bloomColor_[pass]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, output);
  glViewport(0, 0, width, height);
  composite_.Use();
  glUniform1i(composite_.Uniform("uScene"), 0);
  glUniform1i(composite_.Uniform("uBloom"), 1);
  glUniform1f(composite_.Uniform("uExposure"), post.exposure);
  glUniform1f(composite_.Uniform("uBloomIntensity"), post.bloomIntensity);
  glUniform1f(composite_.Uniform("uVignette"), post.vignette);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, bloomColor_[0]);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

void SceneRenderer::Render(Scene* scene, int width, int height, float scale, float pixelRatio) {
  if (!ready_ || width <= 0 || height <= 0) return;
  RenderInto(0, scene, width, height, scale, pixelRatio);
}

// Renders once into a framebuffer of its own and returns the picture top row first with full
// alpha. On an incomplete framebuffer `rgba` is left as it was; after another OpenGL error it may
// be filled although the result is false, so use it only on true.
bool SceneRenderer::Photograph(Scene& scene, int width, int height, std::vector<uint8_t>& rgba) {
  if (!ready_ || width <= 0 || height <= 0) return false;
  while (glGetError() != GL_NO_ERROR) {
  }  // what went wrong before is not this picture's fault
  unsigned color = ColorTexture(width, height, GL_RGBA8);
  unsigned fbo = FramebufferFor(color);
  GLuint depth = 0;
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  bool drawn = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (drawn) {
    RenderInto(fbo, &scene, width, height, 1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL reads the bottom row first.
    rgba.resize(pixels.size());
    for (int y = 0; y < height; ++y)
      std::copy_n(&pixels[size_t(height - 1 - y) * width * 4], size_t(width) * 4, &rgba[size_t(y) * width * 4]);
    // Blended surfaces mix their alpha into the target, which would make parts of the picture
    // see-through.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &depth);
  glDeleteTextures(1, &color);
  return drawn && glGetError() == GL_NO_ERROR;
}

// `output` is a framebuffer name, 0 for the window. The collected items feed both the shadows and
// the surfaces, the shadow square needs the view and the sun, and `frameSamples_` has to be known
// before EnsureTargets, so the steps cannot change places freely.
void SceneRenderer::RenderInto(unsigned output, Scene* scene, int width, int height, float scale, float pixelRatio) {
  stats_ = {};
  if (++frame_ % 300 == 0) SweepDeadResources();
  float aspect = float(width) / float(height);
  // lround has no meaningful result for an infinite scale or one that is not a number. Others are
  // limited by the clamps: at width 1920 a scale of 0.75 gives 1440, and 1.5 still gives 1920.
  if (!std::isfinite(scale)) scale = 1;
  const int sceneWidth = std::clamp(int(std::lround(width * scale)), 1, width);
  const int sceneHeight = std::clamp(int(std::lround(height * scale)), 1, height);
  if (scene) {
    CollectDrawItems(*scene);
  } else {
    items_.clear();
  }
  View view = ChooseView(scene, aspect);
  Sun sun = ChooseSun(scene);
  Sky sky = ChooseSky(scene);
  PostSettings post = ChoosePost(scene);

  bool shadows = sun.shadows && quality_.shadowMapSize > 0;
  if (shadows) RenderShadows(view, sun, sceneWidth, sceneHeight);
  // Drawn (when it changed) before the scene's own target is bound, as the shadow maps are.
  skyFromTexture_ = PrepareSkyTexture(sun, sky, post.active);

  // Without multisampling, post-processing or a smaller scene, the scene goes straight out, into
  // an output with a depth buffer.
  frameSamples_ = MultisamplesThatPay(quality_.msaaSamples, pixelRatio * float(sceneHeight) / float(height));
  // The window is drawn to directly only if `windowHasDepth_` is set; a framebuffer passed in has
  // to bring its own depth buffer, as the one in Photograph does.
  const bool direct = frameSamples_ == 0 && !post.active && sceneWidth == width && sceneHeight == height &&
                      (output != 0 || windowHasDepth_);
  EnsureTargets(sceneWidth, sceneHeight, post.active, direct);
  glBindFramebuffer(GL_FRAMEBUFFER, direct ? output : sceneFbo_);
  glViewport(0, 0, sceneWidth, sceneHeight);
  // Clearing obeys the scissor box and the depth mask, so both are opened first. Colour is not
  // cleared: what the opaque surfaces leave open is covered by the sky.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  RenderItems(view, sun, sky, shadows, post.active, [&] { RenderSky(view, sun, sky, aspect); });

  if (!direct) {
    unsigned source = ResolveScene(sceneWidth, sceneHeight);
    if (post.active) {
      RenderPost(post, source, sceneWidth, sceneHeight, output, width, height);
    } else {
      Present(source, output, width, height);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
