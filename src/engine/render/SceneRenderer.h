#pragma once
// Draws a scene with OpenGL 3.3 (WebGL 2 in the browser): a directional sun with a shadow map,
// a sky gradient, distance fog, optional multisampling and, while a PostProcessing object is
// active, tone mapping, bloom and a vignette. Meshes and textures go to the GPU on first use and again whenever
// their version changes; GPU copies of meshes and textures that no longer exist are freed.
// Opaque renderers marked static are merged per material into world-space batches, rebuilt
// whenever the set of them, their meshes, materials or placements change.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/Texture.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Mat4.h"

namespace engine {

class Scene;
class MeshRenderer;

struct RenderStats {
  int drawCalls = 0;  // scene draws of the last frame, shadow pass included
  int shadowCasters = 0;
  int culled = 0;         // renderers outside the view
  int staticBatches = 0;  // merged draws standing in for static renderers
};

// What a quality level costs: shadow map size and multisample count.
struct QualitySettings {
  int shadowMapSize = 1024;
  int msaaSamples = 0;
  int shadowTaps = 1;          // filtered shadow-map lookups per pixel
  bool surfaceDetail = false;  // surfaces' bumps and roughness (a texture lookup per pixel)
  bool highlights = false;     // the sun's glints on smooth surfaces
  // The sky is drawn once into the six faces of a cube of this many texels a side and looked up
  // per pixel from then on; 0 works it out per pixel every frame.
  int skyTextureSize = 0;
  // Pictures blend the two nearest sizes of themselves (true) or take the nearest one only,
  // which halves the texture work of every pixel.
  bool blendMipLevels = true;
  static QualitySettings ForLevel(int level);
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs a current OpenGL 3.3 context; false with a message when a shader does not build.
  bool Init(std::string& error);
  // Frees every GPU object; call while the context is still current.
  void Shutdown();
  void SetQuality(int level);
  const QualitySettings& quality() const { return quality_; }
  // Without a depth buffer in the default framebuffer the scene always goes through a target of
  // its own, even at full scale.
  void SetWindowHasDepth(bool hasDepth) { windowHasDepth_ = hasDepth; }
  // Draws the active scene (null: only the sky) into the default framebuffer of width x height
  // pixels; the scene itself at `scale` of them along each side (0.4 to 1), scaled up to fill it.
  // `pixelRatio`: window pixels per layout pixel (the browser's device pixel ratio), which
  // decides whether multisampling is worth it.
  void Render(Scene* scene, int width, int height, float scale = 1, float pixelRatio = 1);
  // Draws the scene as its active camera sees it into a picture of its own, at full scale, and
  // reads it back as RGBA rows, top row first; false when the GPU cannot.
  bool Photograph(Scene& scene, int width, int height, std::vector<uint8_t>& rgba);
  // How a texture is read where it covers fewer pixels than it has texels: from its smaller
  // sizes (pictures with detail, which would shimmer), or from itself alone (maps of smooth
  // light, which have texels half a metre wide: they are shrunk only far away, where they
  // hardly change, and a software renderer saves choosing a size at every pixel).
  enum class Sizes { Mipmapped, FullOnly };
  // The texture's OpenGL name, uploaded first when its pixels changed (widget images).
  unsigned TextureHandle(const TexturePtr& texture, Sizes sizes = Sizes::Mipmapped);
  const RenderStats& stats() const { return stats_; }

 private:
  struct GpuMesh {
    std::weak_ptr<Mesh> owner;
    unsigned vao = 0, vbo = 0, ebo = 0;
    uint64_t version = 0;
    int indexCount = 0;
    Vec3 centre{};
    float radius = 0;
  };
  struct GpuTexture {
    std::weak_ptr<Texture> owner;
    unsigned id = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
    Sizes sizes = Sizes::Mipmapped;
  };
  struct DrawItem {
    const GpuMesh* mesh;
    const Material* material;
    Mat4 model, normal;
    Vec3 centre;  // world bounding sphere
    float radius;
    bool castShadows;
    bool mirrored;
    bool isStatic;  // a static renderer's (or a batch of them): it only moves when the park is edited
  };
  // A static renderer as the batches were last built from it; any difference rebuilds them.
  struct StaticPart {
    const MeshRenderer* renderer;
    MeshPtr mesh;  // held, so that a freed mesh's address cannot pass for it
    uint64_t meshVersion;
    MaterialPtr material;
    bool castShadows;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  struct Batch {
    MeshPtr mesh;
    MaterialPtr material;  // null: the default material
    bool castShadows;
  };
  struct ShadowCaster {
    const GpuMesh* mesh;
    uint64_t meshVersion;
    Mat4 model;
    bool mirrored;
  };
  // A depth map seen from the sun, and what it was last drawn from.
  struct ShadowMap {
    unsigned fbo = 0, texture = 0;
    int size = 0;
    Mat4 lightViewProj;
    float texelWorld = 0;  // the side of one texel in metres
    bool valid = false;
    std::vector<ShadowCaster> casters;
  };
  struct View {
    Vec3 position;
    Quat rotation;
    float fov, nearClip, farClip;
    Mat4 viewProj;
  };
  struct Sun {
    Vec3 direction;  // the way the light travels
    Vec3 color;
    float ambient;
    bool shadows;
  };
  struct Sky {
    Vec3 top, horizon, fog, groundBounce;
    float fogStart, fogEnd;
    int skyline;  // 0 none, 1 hills, 2 a city before hills
  };
  struct PostSettings {
    bool active = false;
    float exposure = 1, bloomIntensity = 0, bloomThreshold = 1, vignette = 0;
  };

  const GpuMesh* MeshFor(const MeshPtr& mesh);
  void CollectDrawItems(Scene& scene);
  bool StaticSetChanged(const std::vector<MeshRenderer*>& renderers) const;
  void RebuildBatches(const std::vector<MeshRenderer*>& renderers);
  View ChooseView(Scene* scene, float aspect) const;
  Sun ChooseSun(Scene* scene) const;
  Sky ChooseSky(Scene* scene) const;
  PostSettings ChoosePost(Scene* scene) const;
  // The shadow map's size for a scene of this many pixels: about a texel per pixel along the
  // longer side, at most the quality level's size.
  int ShadowMapSizeFor(int sceneWidth, int sceneHeight) const;
  // Two maps: the park's static casters in a large square that moves only when the camera nears
  // its edge (so it is drawn again seldom), and the moving ones (the rider and the board) in a
  // small square around them, drawn every frame.
  void RenderShadows(const View& view, const Sun& sun, int sceneWidth, int sceneHeight);
  void EnsureShadowMap(ShadowMap& map, int size);
  void DrawShadowMap(ShadowMap& map);
  void FreeShadowMap(ShadowMap& map);
  void RenderSky(const View& view, const Sun& sun, const Sky& sky, float aspect);
  // The sky's cube drawn again when the sky, the sun or its size changed; false when there is
  // none to look up (the sky is then worked out per pixel).
  bool PrepareSkyTexture(const Sun& sun, const Sky& sky, bool hdr);
  void FreeSkyTexture();
  // Opaque items, then `betweenPasses` (the sky), then see-through items.
  void RenderItems(const View& view, const Sun& sun, const Sky& sky, bool shadows, bool hdr,
                   const std::function<void()>& betweenPasses);
  void RenderInto(unsigned output, Scene* scene, int width, int height, float scale, float pixelRatio);
  // The finished scene as a texture: the multisampled buffer resolved into one of the same size
  // and format (which WebGL 2 insists on), or the texture it was drawn into.
  unsigned ResolveScene(int sceneWidth, int sceneHeight);
  // Draws the scene's texture over the whole output, scaling it up when it is smaller.
  void Present(unsigned source, unsigned output, int width, int height);
  void RenderPost(const PostSettings& post, unsigned source, int sceneWidth, int sceneHeight, unsigned output,
                  int width, int height);
  // `direct`: the scene goes straight into the output, with no target of its own.
  void EnsureTargets(int width, int height, bool post, bool direct);
  void FreeTargets();
  void SweepDeadResources();
  int MinFilter(Sizes sizes) const;

  bool ready_ = false;
  bool windowHasDepth_ = true;
  QualitySettings quality_;
  RenderStats stats_;
  // The surface shader is built per kind of frame and surface, so that no pixel pays for what
  // it does not need: without shadows, with one or four taps per map, with or without the
  // moving casters' map, with or without the surface's bumps, pictures taken from the world
  // position, a light map, highlights; and unlit.
  struct SurfaceKind {
    int taps = 0;  // 0: no shadows, 1: one tap, 2: four taps
    bool moving = false, unlit = false, detail = false, worldMapped = false, lightMapped = false, highlight = false;
    int Index() const;
  };
  static constexpr int kSurfaceVariants = 3 * 2 * 2 * 2 * 2 * 2 + 2;  // the lit ones, then two unlit
  struct SurfaceLocations {
    int model = -1, normal = -1, color = -1, texScale = -1, smooth = -1;
  };
  struct SurfaceShader {
    enum class State { NotBuilt, Built, Failed } state = State::NotBuilt;
    GlProgram program;
    SurfaceLocations at;
    unsigned frame = 0;  // the last frame its per-frame uniforms were sent in
  };
  // The program for `kind`, built the first time it is needed; null when it cannot be built
  // (the message in `error` when given, and in the log).
  GlProgram* SurfaceProgram(const SurfaceKind& kind, std::string* error = nullptr);
  SurfaceShader surfaceShaders_[kSurfaceVariants];
  unsigned surfaceFrame_ = 0;
  // The sky without far silhouettes, with hills, with hills and a city.
  static constexpr int kSkylineVariants = 3;
  GlProgram sky_[kSkylineVariants];
  GlProgram skyLookup_;
  // The sky as the cube was last drawn from; `skyTextureReady_` false: nothing usable in it.
  struct SkyTextureKey {
    Vec3 top, horizon, fog, sunDirection, sunColor;
    int skyline = -1, size = 0;
    bool operator==(const SkyTextureKey& o) const {
      return top == o.top && horizon == o.horizon && fog == o.fog && sunDirection == o.sunDirection &&
             sunColor == o.sunColor && skyline == o.skyline && size == o.size;
    }
  };
  unsigned skyTexture_ = 0;
  SkyTextureKey skyTextureKey_;
  bool skyTextureReady_ = false, skyTextureFailed_ = false;
  bool skyFromTexture_ = false;  // this frame's sky is looked up in the cube
  GlProgram depth_, bright_, blur_, composite_, present_;
  unsigned emptyVao_ = 0;  // full-screen triangles need a bound VAO in the core profile
  unsigned whiteTexture_ = 0;

  ShadowMap staticShadow_, movingShadow_;
  bool movingShadows_ = false;  // moving casters this frame
  Vec3 staticShadowCentre_{}, staticShadowSun_{};
  std::vector<ShadowCaster> shadowCastersScratch_;

  // Offscreen targets: the scene (multisampled or not), its resolved copy and the bloom chain.
  unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  bool sceneColorIsTexture_ = false;
  unsigned resolveFbo_ = 0, resolveColor_ = 0;
  unsigned bloomFbo_[2] = {0, 0}, bloomColor_[2] = {0, 0};
  int frameSamples_ = 0;  // the multisample count of this frame
  int targetWidth_ = 0, targetHeight_ = 0, targetSamples_ = -1;
  bool targetPost_ = false, targetDirect_ = false;

  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture*, GpuTexture> textures_;
  std::vector<DrawItem> items_;
  std::vector<size_t> drawOrder_;
  std::vector<float> drawDepth_;
  std::vector<StaticPart> staticParts_;
  std::vector<Batch> batches_;
  std::vector<float> scratch_;
  std::vector<uint8_t> scratchBytes_;
  Material defaultMaterial_;
  long frame_ = 0;
};

}  // namespace engine
