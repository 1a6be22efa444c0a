#include "content/MenuMedia.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "content/ClipFrames.h"
#include "content/GameScenes.h"
#include "content/ParkFile.h"
#include "content/ParkScene.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SoftwareRenderer.h"
#include "engine/ui/Widget.h"

using namespace engine;

namespace {

// Raise these when the pictures' look changes, so that cached ones are made anew.
constexpr int kScreenshotVersion = 2;  // 2: parks with surface textures, baked corners and a skyline
constexpr int kClipVersion = 3;

// FNV-1a over what a picture shows.
class Fingerprint {
 public:
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
  }
  void Add(float v) { Add(&v, sizeof v); }
  void Add(int v) { Add(&v, sizeof v); }
  void Add(Vec3 v) { Add(v.x), Add(v.y), Add(v.z); }
  void Add(Quat q) { Add(q.x), Add(q.y), Add(q.z), Add(q.w); }
  void Add(Color c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
  void Add(const std::string& s) { Add(s.data(), s.size()), Add(int(s.size())); }
  std::string Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
  }

 private:
  uint64_t hash_ = 1469598103934665603ull;
};

std::string CacheFolder(Engine& engine) {
  std::string folder = engine.platform().dataFolder() + "/cache";
  if (!files::DirectoryExists(folder) && !files::CreateDirectory(folder))
    Log::Warning("Cannot make the picture cache " + folder);
  return folder;
}

// Pictures and clips the build made from the shipped parks (`plankrunner media` at build
// time): $PLANKRUNNER_MEDIA_DIR when set, else media/cache beside the program.
std::string BuiltMediaFolder() {
  if (const char* env = std::getenv("PLANKRUNNER_MEDIA_DIR"); env && *env) return env;
  return files::ExecutableFolder() + "/media/cache";
}

// A cached picture of the expected size, or null (missing, damaged or of another size).
TexturePtr LoadCached(const std::string& path, int width, int height) {
  if (!files::FileExists(path)) return nullptr;
  auto texture = std::make_shared<Texture>();
  std::optional<std::vector<uint8_t>> bytes = files::ReadAllBytes(path);
  std::string error;
  if (!bytes || !texture->LoadImage(*bytes, &error) || texture->width() != width || texture->height() != height) {
    Log::Warning("Cached picture " + path + " is unusable (" + (error.empty() ? "wrong size" : error) +
                 "); making it anew");
    return nullptr;
  }
  return texture;
}

// The player's own cache first, then what the build made.
TexturePtr FindCached(Engine& engine, const std::string& name, int width, int height) {
  if (TexturePtr t = LoadCached(CacheFolder(engine) + "/" + name, width, height)) return t;
  return LoadCached(BuiltMediaFolder() + "/" + name, width, height);
}

// Written beside its name and moved in place, so a crash never leaves half a picture.
void SaveCached(const Texture& texture, const std::string& path) {
  std::string temporary = path + ".part";
  if (!texture.SavePNG(temporary) || !files::RenameFile(temporary, path)) {
    files::DeleteFile(temporary);
    Log::Warning("Cannot write the cached picture " + path);
  }
}

// Makes the park's preview camera the one that draws; a scene without one is drawn from its
// own camera.
void UsePreviewCamera(Scene& scene) {
  if (GameObject* camera = scene.Find("PreviewCamera")) camera->SetActive(true);
}

// Everything the renderers draw: meshes and where they stand, materials, light, sky, camera.
std::string SceneKey(Scene& scene) {
  Fingerprint f;
  f.Add(kScreenshotVersion);
  f.Add(kParkScreenshotWidth), f.Add(kParkScreenshotHeight);
  for (MeshRenderer* r : scene.Registered<MeshRenderer>()) {
    if (!r->enabled() || !r->gameObject()->activeInHierarchy() || !r->mesh) continue;
    const Transform& t = r->gameObject()->transform();
    f.Add(t.position()), f.Add(t.rotation()), f.Add(t.lossyScale());
    f.Add(r->mesh->vertices.data(), r->mesh->vertices.size() * sizeof(Vec3));
    f.Add(r->mesh->indices.data(), r->mesh->indices.size() * sizeof(uint32_t));
    if (r->material) f.Add(r->material->color);
  }
  for (Light* l : scene.Registered<Light>())
    f.Add(l->gameObject()->transform().rotation()), f.Add(l->color), f.Add(l->intensity);
  for (Environment* e : scene.Registered<Environment>()) f.Add(e->skyTop), f.Add(e->skyHorizon), f.Add(e->fogColor);
  for (Camera* c : scene.Registered<Camera>())
    if (c->enabled() && c->gameObject()->activeInHierarchy())
      f.Add(c->gameObject()->transform().position()), f.Add(c->gameObject()->transform().rotation()),
          f.Add(c->fieldOfView), f.Add(c->depth);
  return f.Hex();
}

TexturePtr GreyPicture() {
  return std::make_shared<Texture>(kParkScreenshotWidth, kParkScreenshotHeight, Color{0.35f, 0.36f, 0.38f, 1});
}

}  // namespace

TexturePtr ParkScreenshot(Engine& engine, int sceneIndex) {
  std::unique_ptr<Scene> scene = sceneIndex >= 1 ? engine.BuildSceneApart(sceneIndex) : nullptr;
  if (!scene) return GreyPicture();
  UsePreviewCamera(*scene);
  const std::string name = "park-" + SceneKey(*scene);
  TexturePtr picture = FindCached(engine, name + "-gpu.png", kParkScreenshotWidth, kParkScreenshotHeight);
  if (!picture) picture = FindCached(engine, name + ".png", kParkScreenshotWidth, kParkScreenshotHeight);
  if (!picture) {
    picture = std::make_shared<Texture>(kParkScreenshotWidth, kParkScreenshotHeight);
    SoftwareRenderer().Render(*scene, *picture);
    SaveCached(*picture, CacheFolder(engine) + "/" + name + ".png");
  }
  picture->name = scene->name();
  return picture;
}

int PhotographParks(Engine& engine, const ScenePhotographer& photographer) {
  int taken = 0;
  for (int index = 1; engine.HasScene(index); ++index) {
    std::unique_ptr<Scene> scene = engine.BuildSceneApart(index);
    UsePreviewCamera(*scene);
    const std::string path = CacheFolder(engine) + "/park-" + SceneKey(*scene) + "-gpu.png";
    if (files::FileExists(path)) continue;
    Texture photo(kParkScreenshotWidth, kParkScreenshotHeight);
    if (!photographer(*scene, photo)) {
      Log::Warning("Cannot photograph park " + scene->name() + " on the GPU; the menu draws it in software");
      continue;
    }
    SaveCached(photo, path);
    ++taken;
  }
  return taken;
}

namespace {

// Sticks and buttons held for a number of frames, as a player would.
struct ClipStep {
  int frames;
  float lx = 0, ly = 0, rx = 0, ry = 0;
  bool push = false, left = false, right = false;
};

// A scripted run in one of the shipped parks: where the skater starts, what he does and which
// of its frames (at 60 per second) the clip shows.
struct ClipPlan {
  const char* name;
  const char* parkFile;  // in the parks folder
  Vec3 start;
  float yaw;
  std::vector<ClipStep> steps;
  int firstFrame, lastFrame;
};

const std::vector<ClipPlan>& ClipPlans() {
  // Push for a second and a half, load the tail, let go (with the front foot flicked for a flip).
  static const std::vector<ClipPlan> plans = {
      {"Kickflip",
       "01-plaza.json",
       {0, 0.05f, -14},
       0,
       {{90, 0, 0, 0, 0, true}, {10, 0, 0, 0, -1}, {3, -0.6f}},
       30,
       200},
      {"Grind", "01-plaza.json", {-3, 0.05f, -13.5f}, 0, {{90, 0, 0, 0, 0, true}, {10, 0, 0, 0, -1}}, 40, 250},
      // The street spot's hubba from the upper plaza, then a kickflip on the street below.
      {"Line",
       "03-street.json",
       {2.45f, 0.95f, 21},
       180,
       {{90, 0, 0, 0, 0, true}, {85}, {10, 0, 0, 0, -1}, {150}, {10, 0, 0, 0, -1}, {3, -0.6f}},
       140,
       420},
      // Into the transition park's bowl, up its wall and back.
      {"Bowl", "02-transition.json", {0, 0.05f, -16}, 0, {{120, 0, 0, 0, 0, true}}, 300, 500},
  };
  return plans;
}

std::string ClipKey(const ClipPlan& plan, const std::string& parkText) {
  Fingerprint f;
  f.Add(kClipVersion);
  f.Add(kClipWidth), f.Add(kClipHeight), f.Add(kClipFramesPerSecond);
  f.Add(parkText);
  f.Add(plan.start), f.Add(plan.yaw), f.Add(plan.firstFrame), f.Add(plan.lastFrame);
  for (const ClipStep& s : plan.steps) {
    f.Add(s.frames), f.Add(s.lx), f.Add(s.ly), f.Add(s.rx), f.Add(s.ry);
    f.Add(int(s.push) | int(s.left) << 1 | int(s.right) << 2);
  }
  return f.Hex();
}

// Puts a step on the scene's on-screen controls.
void HoldControls(Scene& scene, const ClipStep& step) {
  auto stick = [&](const char* name, Vec2 v) {
    if (GameObject* o = scene.Find(name))
      if (auto* j = o->GetComponent<VirtualJoystick>()) j->Set(v);
  };
  auto hold = [&](const char* name, bool pressed) {
    if (GameObject* o = scene.Find(name))
      if (auto* b = o->GetComponent<HoldButton>()) b->pressed = pressed;
  };
  stick("LeftStick", {step.lx, step.ly});
  stick("RightStick", {step.rx, step.ry});
  hold("PushButton", step.push);
  hold("LeftButton", step.left);
  hold("RightButton", step.right);
}

// A clip's frames, recorded once and read from the cache file (one PNG a frame) as they are
// shown, so that no clip stays decoded in memory however long the game runs.
class RecordedClip {
 public:
  RecordedClip(const ClipPlan& plan, Engine& engine) : plan_(plan), engine_(engine) {}

  int frameCount() const { return frames_.count(); }
  // Loads or records the frames once; false when the clip cannot be made (logged).
  bool Ready() {
    if (!tried_) {
      tried_ = true;
      Make();
    }
    return frameCount() > 0 && !broken_;
  }
  void Paint(Texture& target, float t) {
    if (!Ready()) return;
    int frame = std::clamp(int(t * kClipFramesPerSecond), 0, frameCount() - 1);
    // The player asks every frame tick; an unchanged picture is not read or uploaded again.
    if (&target == lastTarget_ && frame == lastFrame_ && target.version() == lastVersion_) return;
    std::vector<uint8_t> png;
    std::string error;
    const auto clipSized = [&] {
      const auto size = Texture::ImageSize(png, &error);
      return size && size->first == kClipWidth && size->second == kClipHeight;
    };
    if (!frames_.Read(frame, png, error) || !clipSized() || !decoded_.LoadImage(png, &error)) {
      // The file changed under the game: the clip stops on its last good frame for this run.
      Log::Warning("Clip \"" + std::string(plan_.name) + "\" cannot show frame " + std::to_string(frame) + " (" +
                   (error.empty() ? "wrong size" : error) + ")");
      broken_ = true;
      return;
    }
    target.SetPixels(kClipWidth, kClipHeight, decoded_.pixels());
    lastTarget_ = &target;
    lastFrame_ = frame;
    lastVersion_ = target.version();
  }

 private:
  void Make() {
    const std::string parkPath = FindParksFolder() + "/" + plan_.parkFile;
    std::optional<std::string> text = files::ReadAllText(parkPath);
    ParkFile park;
    std::string error;
    if (!text || !ParkFile::Parse(*text, parkPath, park, error)) {
      Log::Warning("Clip \"" + std::string(plan_.name) + "\" has no park: " + (error.empty() ? parkPath : error));
      return;
    }
    const std::string name = "clip-" + std::string(plan_.name) + "-" + ClipKey(plan_, *text) + ".frames";
    const int frames = (plan_.lastFrame - plan_.firstFrame) / (60 / kClipFramesPerSecond) + 1;
    // The player's own cache first, then what the build made.
    for (const std::string& path : {CacheFolder(engine_) + "/" + name, BuiltMediaFolder() + "/" + name}) {
      if (!files::FileExists(path)) continue;
      if (frames_.Open(path, kClipWidth, kClipHeight, frames, error)) return;
      Log::Warning("Cached clip " + path + " is unusable (it " + error + "); making it anew");
    }
    std::vector<std::vector<uint8_t>> recorded = Record(park, frames);
    if (int(recorded.size()) != frames) return;
    const std::string path = CacheFolder(engine_) + "/" + name;
    if (files::WriteAllTextAtomic(path, ClipFrames::Pack(kClipWidth, kClipHeight, recorded), &error) &&
        frames_.Open(path, kClipWidth, kClipHeight, frames, error))
      return;
    Log::Warning("Cannot write the cached clip " + path + " (" + error + "); keeping it in memory");
    frames_.Keep(std::move(recorded));
  }

  // Each frame as PNG bytes; empty when the park cannot be run or a frame cannot be encoded.
  std::vector<std::vector<uint8_t>> Record(ParkFile park, int frames) {
    park.spawnPosition = plan_.start;
    park.spawnYaw = plan_.yaw;
    Engine run;
    run.platform().SetDataFolder(engine_.platform().dataFolder());
    run.time().fixedDeltaTime = 0.02f;
    run.random().Seed(1);
    run.RegisterScene(1, park.name, [&park](Scene& scene) { BuildParkScene(scene, park); });
    if (!run.LoadSceneNow(1)) return {};

    std::vector<std::vector<uint8_t>> recorded;
    SoftwareRenderer renderer;
    Texture picture(kClipWidth, kClipHeight);
    const ClipStep released{0};
    auto stepAt = [&](int frame) -> const ClipStep& {
      for (const ClipStep& step : plan_.steps) {
        if (frame < step.frames) return step;
        frame -= step.frames;
      }
      return released;
    };
    for (int frame = 0; frame <= plan_.lastFrame; ++frame) {
      HoldControls(*run.activeScene(), stepAt(frame));
      run.RunFrame(1.0 / 60);
      int sinceFirst = frame - plan_.firstFrame;
      if (sinceFirst >= 0 && sinceFirst % (60 / kClipFramesPerSecond) == 0 && int(recorded.size()) < frames) {
        renderer.Render(*run.activeScene(), picture);
        recorded.push_back(picture.EncodePNG());
        if (recorded.back().empty()) {
          Log::Warning("Clip \"" + std::string(plan_.name) + "\" cannot encode its frames");
          return {};
        }
      }
    }
    return recorded;
  }

  const ClipPlan& plan_;
  Engine& engine_;
  bool tried_ = false, broken_ = false;
  ClipFrames frames_;
  Texture decoded_{kClipWidth, kClipHeight};
  const Texture* lastTarget_ = nullptr;
  int lastFrame_ = -1;
  uint64_t lastVersion_ = 0;
};

}  // namespace

std::vector<VideoClipPtr> GameClips(Engine& engine) {
  std::vector<VideoClipPtr> clips;
  for (const ClipPlan& plan : ClipPlans()) {
    auto recorded = std::make_shared<RecordedClip>(plan, engine);
    auto clip = std::make_shared<VideoClip>();
    clip->name = plan.name;
    clip->length = float(plan.lastFrame - plan.firstFrame) / 60.0f;
    clip->renderFrame = [recorded](Texture& target, float t) { recorded->Paint(target, t); };
    clips.push_back(clip);
  }
  return clips;
}

void PrepareGameClips(const std::vector<VideoClipPtr>& clips) {
  Texture scratch(kClipWidth, kClipHeight);
  for (const VideoClipPtr& clip : clips)
    if (clip && clip->renderFrame) clip->renderFrame(scratch, 0);
}
