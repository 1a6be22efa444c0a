#include "content/ParkBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "content/BakedOcclusion.h"
#include "content/ParkFile.h"
#include "content/SurfaceTextures.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleBurst.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "grind/Spline.h"
#include "profile/Settings.h"

using namespace engine;

namespace {

class Builder {
 public:
  Builder(Scene& scene, const ParkFile& park) : scene_(scene), park_(park), textures_(SurfaceCacheFolder(scene)) {
    for (const auto& m : park.materials) {
      auto mat = std::make_shared<Material>(m.name, m.color);
      mat->smoothness = m.smoothness;
      materials_[m.name] = mat;
    }
    for (const auto& e : park.elements)
      if (e.kind == ParkElement::Kind::Ground) groundTops_.push_back(e.position.y);
  }

  void Element(const ParkElement& e) {
    switch (e.kind) {
      case ParkElement::Kind::Ground: Ground(e); break;
      case ParkElement::Kind::Box: Solid(e, Mesh::Box(e.size), 0, true); break;
      case ParkElement::Kind::Ramp: Solid(e, Mesh::Wedge(e.size), 0, false); break;
      case ParkElement::Kind::Ledge: Ledge(e); break;
      case ParkElement::Kind::QuarterPipe: QuarterPipe(e); break;
      case ParkElement::Kind::Stairs: Stairs(e); break;
      case ParkElement::Kind::Rail: Rail(e); break;
      case ParkElement::Kind::Terrain: Terrain(e); break;
      case ParkElement::Kind::Pyramid: Pyramid(e); break;
      case ParkElement::Kind::Bowl: Bowl(e); break;
      case ParkElement::Kind::Hubba: Hubba(e); break;
      case ParkElement::Kind::Fence: Fence(e); break;
    }
  }

 private:
  MaterialPtr MaterialOf(const ParkElement& e) { return Dressed(e.material); }
  // The material with its surface's pictures, drawn the first time a piece of the park uses it.
  MaterialPtr Dressed(const std::string& name) {
    MaterialPtr m = materials_.at(name);
    if (m->worldMapped) return m;
    const ParkMaterial* source = park_.FindMaterial(name);
    const SurfaceTexturePair& look = textures_.Get(source ? source->look : SurfaceLook::Plain);
    m->mainTexture = look.color;
    m->detailTexture = look.detail;
    m->textureScale = 1 / look.metres;
    m->worldMapped = true;
    return m;
  }
  PhysicMaterial PhysicsOf(const ParkElement& e) const {
    PhysicMaterial pm;
    const ParkMaterial* m = park_.FindMaterial(e.material);
    pm.friction = m->friction;
    pm.surface = int(m->surface);
    return pm;
  }
  // Park pieces never move, so the renderer may merge them with others of their material.
  MeshRenderer* AddRenderer(GameObject* o, MeshPtr mesh, const ParkElement& e) {
    auto* r = o->AddComponent<MeshRenderer>(std::move(mesh), MaterialOf(e));
    r->isStatic = true;
    shaded_.push_back(r);
    return r;
  }
  GameObject* Create(const ParkElement& e, int layer) {
    GameObject* o = scene_.CreateObject(e.name);
    o->SetLayer(layer);
    return o;
  }
  // A triangle-mesh collider with the mesh's own shape (ramps, quarter pipes, tubes, terrain).
  void AddMeshCollider(GameObject* o, const ParkElement& e, const Mesh& mesh) {
    auto* c = o->AddComponent<MeshCollider>(mesh.vertices, mesh.indices);
    c->material = PhysicsOf(e);
  }
  // A mesh obstacle standing on the ground is solid all through: the mesh carries the board, and
  // convex pieces under its surface push out whoever got inside. They sit on an object of their
  // own beside the obstacle (whose children may be grind path points), on the layer casts
  // ignore, so probes, rail sweeps and the camera see only the surface.
  void AddSolidMeshCollider(GameObject* o, const ParkElement& e, const Mesh& mesh) {
    AddMeshCollider(o, e, mesh);
    GameObject* solid = scene_.CreateObject(e.name + " Solid");
    solid->SetLayer(kIgnoreRaycastLayer);
    solid->transform().SetPositionAndRotation(o->transform().position(), o->transform().rotation());
    solid->AddComponent<SolidCollider>(SolidCollider::UnderSurface(mesh.vertices, mesh.indices))->material =
        PhysicsOf(e);
  }
  // A block's collider; one standing on the ground reaches a little way down into it, so a body
  // pressed against the block's foot meets its face, never an edge to slip under.
  void AddBlockCollider(GameObject* o, const ParkElement& e, Vec3 size, Vec3 centre) {
    auto* c = o->AddComponent<BoxCollider>(size);
    c->center = centre;
    c->material = PhysicsOf(e);
    const float bottom = o->transform().position().y + centre.y - size.y * 0.5f;
    for (float top : groundTops_)
      if (std::fabs(bottom - top) < 0.01f) {
        c->SetSize(size + Vec3{0, kFootDepth, 0});
        c->center = centre - Vec3{0, kFootDepth * 0.5f, 0};
        break;
      }
  }
  // A ground's top: its patches (inside the fence and beyond it) on the grid lines `xs` x `zs`
  // about `centre`, the middle of the top.
  struct GroundGrid {
    std::vector<MeshRenderer*> patches;
    std::vector<float> xs, zs;
    Vec3 centre;
    Vec2 size;
  };
  std::vector<GroundGrid> groundGrids_;
  static constexpr float kFootDepth = 0.3f;
  static constexpr float kGroundCell = 0.5f;

 public:
  // Bakes the light the obstacles take from each other into their meshes (not rails, coping
  // and posts: too thin to hide much, and left out of the map).
  void BakeOcclusion() {
    Vec3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
    for (const ParkElement& e : park_.elements)
      if (e.kind == ParkElement::Kind::Ground) {
        lo = {std::min(lo.x, e.position.x - e.size.x * 0.5f), 0, std::min(lo.z, e.position.z - e.size.z * 0.5f)};
        hi = {std::max(hi.x, e.position.x + e.size.x * 0.5f), 0, std::max(hi.z, e.position.z + e.size.z * 0.5f)};
      }
    if (lo.x > hi.x) return;
    BakedOcclusion occlusion({lo.x, lo.z}, {hi.x, hi.z}, 0.15f);
    std::vector<MeshRenderer*> solid;
    for (MeshRenderer* r : shaded_) {
      const std::string& name = r->gameObject()->name;
      if (name == "Terrain" || r->mesh->name == "Tube" || r->mesh->name == "Cylinder") continue;
      const Transform& t = r->gameObject()->transform();
      occlusion.AddMesh(*r->mesh, t.position(), t.rotation());
      if (!IsGroundPatch(r)) solid.push_back(r);
    }
    for (MeshRenderer* r : solid) {
      const Transform& t = r->gameObject()->transform();
      occlusion.Bake(*r->mesh, t.position(), t.rotation());
    }
    for (const GroundGrid& g : groundGrids_) LightGround(g, occlusion);
  }

 private:
  bool IsGroundPatch(const MeshRenderer* r) const {
    for (const GroundGrid& g : groundGrids_)
      if (std::find(g.patches.begin(), g.patches.end(), r) != g.patches.end()) return true;
    return false;
  }
  // The ground's light goes into a small map with a texel on every point of its even grid, read
  // with linear filtering as the vertex colours were. Its patches then need no vertex where the
  // light changes and merge into a few large quads: thousands of thin triangles cost a software
  // rasteriser far more than the same pixels in a few.
  void LightGround(const GroundGrid& g, const BakedOcclusion& occlusion) {
    const int nx = GridCells(g.size.x), nz = GridCells(g.size.y);
    const int width = nx + 1, height = nz + 1;
    const float cellX = g.size.x / float(nx), cellZ = g.size.y / float(nz);
    const float x0 = -g.size.x * 0.5f, z0 = -g.size.y * 0.5f;
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 255);
    for (int iz = 0; iz < height; ++iz)
      for (int ix = 0; ix < width; ++ix) {
        const Vec3 point = g.centre + Vec3{x0 + float(ix) * cellX, 0, z0 + float(iz) * cellZ};
        const auto light = uint8_t(std::lround(std::clamp(occlusion.LightAt(point, Vec3::Up()), 0.0f, 1.0f) * 255));
        // Rows are stored top to bottom, and v rises with z.
        uint8_t* texel = &rgba[(size_t(height - 1 - iz) * width + size_t(ix)) * 4];
        texel[0] = texel[1] = texel[2] = light;
      }
    auto map = std::make_shared<Texture>();
    map->name = "Ground light";
    map->repeat = false;
    map->SetPixels(width, height, std::move(rgba));
    for (MeshRenderer* r : g.patches) {
      Mesh& patch = *r->mesh;
      patch.colors.assign(patch.vertices.size(), Color::White());
      patch.uvs.resize(patch.vertices.size());
      for (size_t i = 0; i < patch.vertices.size(); ++i)
        patch.uvs[i] = {((patch.vertices[i].x - x0) / cellX + 0.5f) / float(width),
                        ((patch.vertices[i].z - z0) / cellZ + 0.5f) / float(height)};
      BakedOcclusion::MergeEvenCells(patch, g.xs, g.zs);
      // A material of its own: the map belongs to this ground alone.
      auto lit = std::make_shared<Material>(*r->material);
      lit->lightMap = map;
      r->material = std::move(lit);
    }
  }

  void Ground(const ParkElement& e) {
    GameObject* o = Create(e, 0);
    o->transform().SetPosition(e.position + Vec3{0, -0.5f, 0});
    Vec3 size{e.size.x, 1, e.size.z};
    // The slab's top as a grid, so that the light baked into its corners has vertices to live in.
    // Beyond the park's fence the same slab is drawn as grass or gravel: the grid also runs
    // along the fence's outer faces, so the change of surface hides under the fence.
    const std::optional<Enclosure> fence = EnclosureOn(e);
    const std::vector<float> xs = GridLines(e.size.x, fence ? fence->Edges(0, e.position.x) : std::vector<float>{});
    const std::vector<float> zs = GridLines(e.size.z, fence ? fence->Edges(2, e.position.z) : std::vector<float>{});
    auto inside = [&](Vec3 local) { return !fence || fence->Contains(local + e.position); };
    MeshPtr top = GroundPatch(xs, zs, 0.5f, inside, true);
    top->name = "Ground";
    GroundGrid grid{{}, xs, zs, e.position, {e.size.x, e.size.z}};
    MeshRenderer* topRenderer = AddRenderer(o, top, e);
    topRenderer->castShadows = false;
    grid.patches.push_back(topRenderer);
    if (fence) {
      MeshPtr beyond = GroundPatch(xs, zs, 0.5f, inside, false);
      beyond->name = "Ground Outside";
      if (!beyond->indices.empty()) {
        GameObject* outside = scene_.CreateObject(e.name + " Outside");
        outside->transform().SetPosition(o->transform().position());
        auto* r = outside->AddComponent<MeshRenderer>(beyond, OutsideMaterial(e));
        r->isStatic = true;
        r->castShadows = false;
        shaded_.push_back(r);
        grid.patches.push_back(r);
      }
    }
    groundGrids_.push_back(std::move(grid));
    o->AddComponent<BoxCollider>(size)->material = PhysicsOf(e);
    Enclose(e);
  }

  // The riding area's outline on the ground: the fence's outer faces (a rectangle turned by its
  // yaw about its centre).
  struct Enclosure {
    Vec3 centre;
    Quat turn;
    float halfX = 0, halfZ = 0;
    bool Contains(Vec3 p) const {
      const Vec3 local = turn.Inverse() * (p - centre);
      return std::fabs(local.x) <= halfX && std::fabs(local.z) <= halfZ;
    }
    // The outline's lines across `axis` (0: x, 2: z) in the frame of a ground centred at `origin`;
    // none when the outline is turned, as its edges then cross the grid anyway.
    std::vector<float> Edges(int axis, float origin) const {
      const Vec3 along = turn * Vec3{1, 0, 0};
      if (std::fabs(along.z) > 1e-4f && std::fabs(along.x) > 1e-4f) return {};
      const bool swapped = std::fabs(along.x) < 0.5f;
      const float half = (axis == 0) != swapped ? halfX : halfZ;
      const float middle = (axis == 0 ? centre.x : centre.z) - origin;
      return {middle - half, middle + half};
    }
  };
  // The park's fence on this ground, or the four long walls that close it in (a wall on each
  // side, each at least half as long as the ground along it, as plazas are built).
  std::optional<Enclosure> EnclosureOn(const ParkElement& ground) const {
    const float gx = ground.size.x * 0.5f, gz = ground.size.z * 0.5f;
    auto onGround = [&](Vec3 p) { return std::fabs(p.x - ground.position.x) < gx && std::fabs(p.z - ground.position.z) < gz; };
    for (const ParkElement& e : park_.elements)
      if (e.kind == ParkElement::Kind::Fence && onGround(e.position))
        return Enclosure{e.position, Quat::Euler(0, e.yaw, 0), e.size.x * 0.5f + e.thickness,
                         e.size.z * 0.5f + e.thickness};
    float north = -1e9f, south = 1e9f, east = -1e9f, west = 1e9f;
    int sides = 0;
    for (const ParkElement& e : park_.elements) {
      if (e.kind != ParkElement::Kind::Box || !onGround(e.position)) continue;
      const float quarterTurns = e.yaw / 90;
      if (std::fabs(quarterTurns - std::round(quarterTurns)) > 1e-3f) continue;
      const bool across = int(std::lround(quarterTurns)) % 2 != 0;
      const float sx = across ? e.size.z : e.size.x, sz = across ? e.size.x : e.size.z;
      const float x = e.position.x - ground.position.x, z = e.position.z - ground.position.z;
      if (sx >= gx && sz < sx * 0.1f) {
        if (z > 0 && z + sz * 0.5f > north) sides |= 1, north = z + sz * 0.5f;
        if (z < 0 && z - sz * 0.5f < south) sides |= 2, south = z - sz * 0.5f;
      } else if (sz >= gz && sx < sz * 0.1f) {
        if (x > 0 && x + sx * 0.5f > east) sides |= 4, east = x + sx * 0.5f;
        if (x < 0 && x - sx * 0.5f < west) sides |= 8, west = x - sx * 0.5f;
      }
    }
    if (sides != 15) return std::nullopt;
    const Vec3 centre = ground.position + Vec3{(east + west) * 0.5f, 0, (north + south) * 0.5f};
    return Enclosure{centre, Quat{}, (east - west) * 0.5f, (north - south) * 0.5f};
  }
  // Grid lines across a ground of `size` about its middle: every kGroundCell, and at `edges`.
  static int GridCells(float size) { return std::clamp(int(std::ceil(size / kGroundCell)), 1, 400); }
  static std::vector<float> GridLines(float size, std::vector<float> edges) {
    const int n = GridCells(size);
    std::vector<float> lines;
    for (int i = 0; i <= n; ++i) lines.push_back((float(i) / n - 0.5f) * size);
    for (float edge : edges)
      if (std::fabs(edge) < size * 0.5f) lines.push_back(edge);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end(), [](float a, float b) { return b - a < 1e-3f; }), lines.end());
    return lines;
  }
  // The flat cells of the grid at `height` whose middles are (`keep` true) or are not inside.
  template <class Inside>
  static MeshPtr GroundPatch(const std::vector<float>& xs, const std::vector<float>& zs, float height,
                             const Inside& inside, bool keep) {
    auto m = std::make_shared<Mesh>();
    const float width = xs.back() - xs.front(), depth = zs.back() - zs.front();
    std::vector<int64_t> index(xs.size() * zs.size(), -1);
    auto vertex = [&](size_t ix, size_t iz) {
      int64_t& k = index[iz * xs.size() + ix];
      if (k < 0) {
        k = int64_t(m->vertices.size());
        m->vertices.push_back({xs[ix], height, zs[iz]});
        m->normals.push_back({0, 1, 0});
        m->uvs.push_back({(xs[ix] - xs.front()) / width, (zs[iz] - zs.front()) / depth});
      }
      return uint32_t(k);
    };
    for (size_t iz = 0; iz + 1 < zs.size(); ++iz)
      for (size_t ix = 0; ix + 1 < xs.size(); ++ix) {
        const Vec3 middle{(xs[ix] + xs[ix + 1]) * 0.5f, height, (zs[iz] + zs[iz + 1]) * 0.5f};
        if (inside(middle) != keep) continue;
        const uint32_t a = vertex(ix, iz), b = vertex(ix + 1, iz), c = vertex(ix + 1, iz + 1), d = vertex(ix, iz + 1);
        // Wound to face up, as the height field's are.
        m->indices.insert(m->indices.end(), {a, c, b, a, d, c});
      }
    return m;
  }
  // Grass beyond a park of smooth concrete, gravel beyond street paving and asphalt.
  MaterialPtr OutsideMaterial(const ParkElement& ground) {
    const ParkMaterial* floor = park_.FindMaterial(ground.material);
    const bool street = floor && (floor->look == SurfaceLook::Asphalt || floor->look == SurfaceLook::StreetConcrete);
    if (!street) return Dressed("grass");
    if (!gravel_) {
      gravel_ = std::make_shared<Material>("gravel", Color{0.6f, 0.57f, 0.52f, 1});
      gravel_->smoothness = 0.05f;
      const SurfaceTexturePair& look = textures_.Get(SurfaceLook::Gravel);
      gravel_->mainTexture = look.color;
      gravel_->detailTexture = look.detail;
      gravel_->textureScale = 1 / look.metres;
      gravel_->worldMapped = true;
    }
    return gravel_;
  }

  // Unseen walls along the ground's edges, higher than any jump: nobody rides off the world.
  // They sit on the layer casts ignore, so no probe or rail sweep ever meets them.
  void Enclose(const ParkElement& e) {
    constexpr float kHeight = 8, kThickness = 1;
    const Vec3 half{e.size.x * 0.5f, 0, e.size.z * 0.5f};
    const struct {
      Vec3 centre, size;
    } walls[] = {
        {{0, 0, half.z + kThickness * 0.5f}, {e.size.x + 2 * kThickness, kHeight, kThickness}},
        {{0, 0, -half.z - kThickness * 0.5f}, {e.size.x + 2 * kThickness, kHeight, kThickness}},
        {{half.x + kThickness * 0.5f, 0, 0}, {kThickness, kHeight, e.size.z}},
        {{-half.x - kThickness * 0.5f, 0, 0}, {kThickness, kHeight, e.size.z}},
    };
    for (const auto& w : walls) {
      GameObject* wall = scene_.CreateObject(e.name + " Edge");
      wall->SetLayer(kIgnoreRaycastLayer);
      wall->transform().SetPosition(e.position + w.centre + Vec3{0, kHeight * 0.5f - 1, 0});
      wall->AddComponent<BoxCollider>(w.size)->material = PhysicsOf(e);
    }
  }

  // A centred mesh standing on the element's position, turned by its yaw.
  GameObject* Solid(const ParkElement& e, MeshPtr mesh, int layer, bool box) {
    GameObject* o = Create(e, layer);
    Vec3 lo = mesh->boundsMin();
    o->transform().SetPositionAndRotation(e.position + Vec3{0, -lo.y, 0}, Quat::Euler(0, e.yaw, 0));
    AddRenderer(o, mesh, e);
    if (box)
      AddBlockCollider(o, e, e.size, {});
    else
      AddSolidMeshCollider(o, e, *mesh);
    return o;
  }

  // Grind path points as children of a path object, which carries the Spline.
  void AddPath(GameObject* path, const std::vector<Vec3>& localPoints, std::optional<Surface> surface) {
    for (size_t i = 0; i < localPoints.size(); ++i) {
      GameObject* p = scene_.CreateObject("Point " + std::to_string(i), path);
      p->SetLayer(path->layer());
      p->transform().SetLocalPosition(localPoints[i]);
    }
    path->AddComponent<Spline>()->surface = surface;
  }
  // A rail's or ledge's grind sounds (and sparks) like its material when the material names its
  // surface (wood, metal or its own "surface"); otherwise the path grinds by its layer.
  std::optional<Surface> GrindSurfaceOf(const ParkElement& e) const {
    const ParkMaterial* m = park_.FindMaterial(e.material);
    if (m && m->surfaceNamed) return m->surface;
    return std::nullopt;
  }

  // A ledge: a box whose grind path runs along the middle of its top, along its length (z).
  void Ledge(const ParkElement& e) {
    GameObject* o = Solid(e, Mesh::Box(e.size), e.layer, true);
    float top = e.size.y * 0.5f + kGrindPathClearance, half = e.size.z * 0.5f;
    AddPath(o, {{0, top, -half}, {0, top, half}}, GrindSurfaceOf(e));
  }

  // Facets short enough that the board's wheelbase spans several of them: each facet edge is a
  // small kink the wheels roll over.
  static int TransitionSegments(float radius, float height) {
    constexpr float kFacetLength = 0.08f;
    if (!(radius > 0) || !(height > 0)) return 16;
    const float arc = radius * std::acos(std::clamp(1 - height / radius, -1.0f, 1.0f));
    return std::clamp(static_cast<int>(std::ceil(arc / kFacetLength)), 16, 256);
  }

  void QuarterPipe(const ParkElement& e) {
    GameObject* o = Create(e, 0);
    o->transform().SetPositionAndRotation(e.position, Quat::Euler(0, e.yaw, 0));
    MeshPtr mesh = Mesh::QuarterPipe(e.width, e.radius, e.height, e.deck, TransitionSegments(e.radius, e.height));
    AddRenderer(o, mesh, e);
    AddSolidMeshCollider(o, e, *mesh);
    if (!e.coping) return;
    float lip = e.radius * std::sin(std::acos(1 - e.height / e.radius));
    Coping(o, e, {{-e.width * 0.5f, e.height, lip}, {e.width * 0.5f, e.height, lip}});
  }

  // A metal pipe along a lip (points in the owner's frame, on the riding surface's top) with
  // its grind path on layer 10. The pipe only shows: the wall's own collider carries the board.
  void Coping(GameObject* owner, const ParkElement& e, const std::vector<Vec3>& lip) {
    GameObject* path = scene_.CreateObject(e.name + " Coping", owner);
    path->SetLayer(10);
    const float radius = 0.03f;
    std::vector<Vec3> points, axis;
    for (const Vec3& p : lip) {
      points.push_back(p + Vec3{0, kGrindPathClearance, 0});
      axis.push_back(p - Vec3{0, radius, 0});
    }
    auto* r = path->AddComponent<MeshRenderer>(Mesh::Tube(axis, radius, 10), Dressed("metal"));
    r->isStatic = true;
    AddPath(path, points, Surface::Metal);
  }

  void Bowl(const ParkElement& e) {
    GameObject* o = Create(e, 0);
    o->transform().SetPositionAndRotation(e.position, Quat::Euler(0, e.yaw, 0));
    const int open = e.openSide == ParkElement::Front   ? 0
                     : e.openSide == ParkElement::Right ? 1
                     : e.openSide == ParkElement::Back  ? 2
                     : e.openSide == ParkElement::Left  ? 3
                                                        : -1;
    std::vector<Vec3> lip;
    MeshPtr mesh = Mesh::Bowl({e.size.x, e.size.z}, e.radius, e.height, e.deck, open,
                              TransitionSegments(e.radius, e.height), &lip);
    AddRenderer(o, mesh, e);
    AddSolidMeshCollider(o, e, *mesh);
    if (e.coping) Coping(o, e, lip);
  }

  void Pyramid(const ParkElement& e) {
    auto run = [&](int side) { return e.sides & side ? e.run : 0.0f; };
    MeshPtr mesh = Mesh::SlopedBlock({e.size.x, e.size.z}, e.size.y, run(ParkElement::Left), run(ParkElement::Right),
                                     run(ParkElement::Back), run(ParkElement::Front));
    Solid(e, mesh, 0, false);
  }

  // A ledge whose top rises from `size.y` at its -z end to `size.y + rise` at its +z end, as
  // beside a stair set; the grind path runs along the middle of its top.
  void Hubba(const ParkElement& e) {
    float half = e.size.z * 0.5f, low = e.size.y, high = e.size.y + e.rise;
    // The side profile in (z, y), extruded across the ledge's width and turned so that its
    // first axis runs along z.
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Hubba";
    mesh->Append(*Mesh::Extrude({{-half, 0}, {half, 0}, {half, high}, {-half, low}}, e.size.x), {},
                 Quat::Euler(0, -90, 0));
    GameObject* o = Solid(e, mesh, e.layer, false);
    AddPath(o, {{0, low + kGrindPathClearance, -half}, {0, high + kGrindPathClearance, half}}, GrindSurfaceOf(e));
  }

  // Four walls around a rectangle of `size` (inside), `height` tall.
  void Fence(const ParkElement& e) {
    const float hx = e.size.x * 0.5f, hz = e.size.z * 0.5f, t = e.thickness;
    struct Wall {
      const char* side;
      Vec3 centre, size;
    };
    const Wall walls[] = {{"North", {0, 0, hz + t * 0.5f}, {e.size.x + 2 * t, e.height, t}},
                          {"South", {0, 0, -hz - t * 0.5f}, {e.size.x + 2 * t, e.height, t}},
                          {"East", {hx + t * 0.5f, 0, 0}, {t, e.height, e.size.z}},
                          {"West", {-hx - t * 0.5f, 0, 0}, {t, e.height, e.size.z}}};
    const Quat turn = Quat::Euler(0, e.yaw, 0);
    for (const Wall& w : walls) {
      GameObject* o = scene_.CreateObject(e.name + " " + w.side);
      o->transform().SetPositionAndRotation(e.position + turn * (w.centre + Vec3{0, e.height * 0.5f, 0}), turn);
      AddRenderer(o, Mesh::Box(w.size), e);
      AddBlockCollider(o, e, w.size, {});
    }
  }

  // Steps rising along the local z axis from the position; step i is a block from the base up
  // to (i + 1) step heights, so each step is one solid box.
  void Stairs(const ParkElement& e) {
    GameObject* o = Create(e, 0);
    o->transform().SetPositionAndRotation(e.position, Quat::Euler(0, e.yaw, 0));
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Stairs";
    for (int i = 0; i < e.steps; ++i) {
      Vec3 size{e.width, e.stepHeight * (i + 1), e.stepDepth};
      Vec3 centre{0, size.y * 0.5f, e.stepDepth * (i + 0.5f)};
      mesh->Append(*Mesh::Box(size), centre);
      AddBlockCollider(o, e, size, centre);
    }
    AddRenderer(o, mesh, e);
  }

  // A rail: the path object (on the rail's layer) carries the tube's mesh and collider just
  // below the path, and one child per path point. Posts are objects of their own on layer 0.
  void Rail(const ParkElement& e) {
    GameObject* o = Create(e, e.layer);
    float drop = e.radius + kGrindPathClearance;
    std::vector<Vec3> axis;
    for (const Vec3& p : e.points) axis.push_back(p - Vec3{0, drop, 0});
    MeshPtr tube = Mesh::Tube(axis, e.radius, 10);
    AddRenderer(o, tube, e);
    // One capsule per segment, on objects of their own: the rail's children are its path
    // points. Capsules keep the grind sweeps cheap where a triangle tube would not.
    for (size_t i = 0; i + 1 < axis.size(); ++i) {
      Vec3 from = axis[i], to = axis[i + 1];
      float length = Vec3::Distance(from, to);
      GameObject* part = scene_.CreateObject(e.name + " Tube " + std::to_string(i));
      part->SetLayer(e.layer);
      part->transform().SetPositionAndRotation((from + to) * 0.5f, Quat::LookRotation(to - from));
      part->AddComponent<CapsuleCollider>(e.radius, length + 2 * e.radius, 2)->material = PhysicsOf(e);
    }
    AddPath(o, e.points, GrindSurfaceOf(e));
    if (!e.posts) return;
    for (size_t i = 0; i < axis.size(); ++i) {
      float floor = e.floors.empty() ? 0.0f : e.floors[i];
      float length = axis[i].y - floor;
      if (length < 0.02f) continue;
      GameObject* post = scene_.CreateObject(e.name + " Post " + std::to_string(i));
      post->transform().SetPosition({axis[i].x, floor + length * 0.5f, axis[i].z});
      AddRenderer(post, Mesh::Cylinder(e.radius * 0.9f, length, 10), e);
      float w = e.radius * 1.8f;
      post->AddComponent<BoxCollider>(Vec3{w, length, w})->material = PhysicsOf(e);
    }
  }

  // Hills around a flat middle: the height rises smoothly from the flat square's border and
  // varies with a few seeded waves, so each seed gives its own skyline.
  void Terrain(const ParkElement& e) {
    GameObject* o = Create(e, 0);
    o->name = "Terrain";
    o->transform().SetPosition(e.position);
    int n = e.resolution;
    float phase[6];
    uint32_t s = static_cast<uint32_t>(e.seed) * 2654435761u + 12345u;
    for (float& p : phase) {
      s = s * 1664525u + 1013904223u;
      p = float(s >> 8) / float(1u << 24) * 2 * kPi;
    }
    std::vector<float> heights;
    heights.reserve(size_t(n + 1) * (n + 1));
    const float rise = 25;
    for (int iz = 0; iz <= n; ++iz)
      for (int ix = 0; ix <= n; ++ix) {
        float x = (float(ix) / n - 0.5f) * e.size.x, z = (float(iz) / n - 0.5f) * e.size.z;
        float outside = std::max(std::fabs(x), std::fabs(z)) - e.flat * 0.5f;
        float t = mathf::Clamp01(outside / rise);
        float ramp = t * t * (3 - 2 * t);
        float waves = 0.6f + 0.2f * std::sin(x * 0.05f + phase[0]) * std::cos(z * 0.04f + phase[1]) +
                      0.12f * std::sin(x * 0.13f + z * 0.07f + phase[2]) + 0.08f * std::sin(z * 0.21f + phase[3]);
        heights.push_back(outside <= 0 ? -0.05f : ramp * e.height * waves - 0.05f);
      }
    MeshPtr mesh = Mesh::HeightField(e.size.x, e.size.z, n, n, heights);
    AddRenderer(o, mesh, e)->castShadows = false;
    AddMeshCollider(o, e, *mesh);
    o->SetActive(Settings::Terrain);  // the level set-up applies the setting again at start
  }

  // The data folder's cache keeps the surface pictures between starts; none without a data folder.
  static std::string SurfaceCacheFolder(Scene& scene) {
    const std::string data = scene.engine().platform().dataFolder();
    if (data.empty()) return "";
    const std::string cache = data + "/cache";
    if (!files::DirectoryExists(cache) && !files::CreateDirectory(cache)) return "";
    return cache + "/surfaces";
  }

  Scene& scene_;
  const ParkFile& park_;
  std::map<std::string, MaterialPtr> materials_;
  SurfaceTextureSet textures_;
  std::vector<MeshRenderer*> shaded_;  // every renderer of the park's pieces
  std::vector<float> groundTops_;      // heights of the ground slabs' tops
  MaterialPtr gravel_;                 // the ground beyond a street park's fence
};

}  // namespace

GameObject* BuildPark(Scene& scene, const ParkFile& park) {
  GameObject* env = scene.CreateObject("Environment");
  auto* environment = env->AddComponent<Environment>();
  environment->skyTop = park.skyTop;
  environment->skyHorizon = park.skyHorizon;
  environment->fogColor = park.fogColor;
  environment->fogStart = park.fogStart;
  environment->fogEnd = park.fogEnd;

  GameObject* sun = scene.CreateObject("Sun");
  sun->transform().SetRotation(Quat::Euler(park.sunPitch, park.sunYaw, 0));
  auto* light = sun->AddComponent<Light>();
  light->color = park.sunColor;
  light->intensity = park.sunIntensity;
  light->ambient = park.sunAmbient;
  light->shadows = Settings::Shadows;

  GameObject* post = scene.CreateObject("PostProcessing");
  post->AddComponent<PostProcessing>();
  post->SetActive(Settings::PostProcessing);

  environment->skyline = park.skyline;
  for (const ParkElement& e : park.elements)
    if (e.kind == ParkElement::Kind::Ground)
      if (const ParkMaterial* m = park.FindMaterial(e.material)) {
        // What the ground throws back: its own colour in the sun, dimmed.
        environment->groundBounce = {m->color.r * park.sunColor.r * 0.75f, m->color.g * park.sunColor.g * 0.75f,
                                     m->color.b * park.sunColor.b * 0.75f, 1};
        break;
      }

  Builder builder(scene, park);
  for (const ParkElement& e : park.elements) builder.Element(e);
  builder.BakeOcclusion();

  // Dust where the board slams down or the rider falls, tinted by the ground; sparks where
  // trucks grind a metal rail.
  Color dustColour{0.74f, 0.7f, 0.64f, 0.62f};
  for (const ParkElement& e : park.elements)
    if (e.kind == ParkElement::Kind::Ground)
      if (const ParkMaterial* m = park.FindMaterial(e.material)) {
        dustColour = {0.45f + 0.45f * m->color.r, 0.45f + 0.45f * m->color.g, 0.45f + 0.45f * m->color.b, 0.62f};
        break;
      }
  auto* dust = scene.CreateObject("Dust")->AddComponent<ParticleBurst>();
  dust->style = {dustColour, 0.9f, 0.2f, 0.7f, 1.4f, 1.0f, 0.5f, 2.5f, 0, false};
  auto* sparks = scene.CreateObject("Sparks")->AddComponent<ParticleBurst>();
  sparks->style = {{1, 0.78f, 0.35f, 0.98f}, 0.4f, 0.03f, 0, 2.8f, 0.7f, 9.8f, 0.5f, 0.045f, true};

  // The menu's picture of the park is taken by this camera; it stays off while the park is played.
  GameObject* preview = scene.CreateObject("PreviewCamera");
  Vec3 eye = park.previewPosition, target = park.previewTarget;
  if (!park.hasPreview) {
    Quat facing = Quat::Euler(0, park.spawnYaw, 0);
    eye = park.spawnPosition + facing * Vec3{0, 3.5f, -5};
    target = park.spawnPosition + facing * Vec3{0, 0, 14};
  }
  preview->transform().SetPositionAndRotation(eye, Quat::LookRotation((target - eye).Normalized()));
  auto* previewCamera = preview->AddComponent<Camera>();
  previewCamera->fieldOfView = park.fieldOfView;
  previewCamera->depth = 100;
  preview->SetActive(false);

  GameObject* spawn = scene.CreateObject("SpawnPoint");
  spawn->tag = "SpawnPoint";
  spawn->transform().SetPositionAndRotation(park.spawnPosition, Quat::Euler(0, park.spawnYaw, 0));
  return spawn;
}
