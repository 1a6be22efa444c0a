#include "engine/Engine.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ads/LocalAdService.h"
#include "engine/animation/Animator.h"
#include "engine/graphics/SkinnedMesh.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Engine::Engine()
    : platform_(std::make_unique<Platform>()),
      audio_(CreateSilentAudioDevice()),
      ads_(std::make_unique<LocalAdService>()) {}

Engine::~Engine() {
  scene_.reset();  // the scene's components release their sounds before the device goes
}

void Engine::SetPlatform(std::unique_ptr<Platform> platform) { platform_ = std::move(platform); }

void Engine::SetAudioDevice(std::unique_ptr<AudioDevice> device) { audio_ = std::move(device); }

void Engine::SetAdService(std::unique_ptr<AdService> service) { ads_ = std::move(service); }

void Engine::RegisterScene(int index, std::string name, SceneBuilder builder) {
  builders_[index] = {std::move(name), std::move(builder)};
}

const std::string& Engine::SceneName(int index) const {
  static const std::string none;
  auto it = builders_.find(index);
  return it == builders_.end() ? none : it->second.name;
}

void Engine::LoadScene(int index) {
  if (!HasScene(index)) {
    Log::Error("Unknown scene " + std::to_string(index));
    return;
  }
  pendingLoad_ = index;
}

bool Engine::LoadSceneNow(int index) {
  auto it = builders_.find(index);
  if (it == builders_.end()) {
    Log::Error("Unknown scene " + std::to_string(index));
    return false;
  }
  pendingLoad_ = -1;
  scene_.reset();  // every Ref into the old scene reads null from here on
  accumulator_ = 0;
  fixedTime_ = frameTime_;  // the new scene's first step runs at the clock's time
  scene_ = std::make_unique<Scene>(*this, index, it->second.name);
  it->second.builder(*scene_);
  scene_->AwakeAndStartPending();
  return true;
}

std::unique_ptr<Scene> Engine::BuildSceneApart(int index) {
  auto it = builders_.find(index);
  if (it == builders_.end()) return nullptr;
  auto scene = std::make_unique<Scene>(*this, index, it->second.name);
  scene->builtApart_ = true;
  it->second.builder(*scene);
  return scene;
}

void Engine::CarryOutLoad() {
  if (pendingLoad_ < 0) return;
  int index = pendingLoad_;
  pendingLoad_ = -1;
  LoadSceneNow(index);
}

// The frame order lives here and nowhere else. Within each stage the scene runs its behaviours
// by their ExecutionOrder, lower first, then in creation order; the game's numbers are listed,
// with the reason for each and the whole order they give a park, in content/TickOrder.h.
// One game clock: the physics steps of a frame run at their own times, and the frame's clock is
// where the last step left it plus the time not yet stepped. A slow frame that reaches the step
// cap drops the time it could not step from the clock as well, so no behaviour ever compares a
// frame-tick time with a physics-step time that lags behind it.
// The picture runs behind by a step instead: a window draws more often than the physics steps,
// so a body moved by the physics is drawn between its last two steps (RigidBody::interpolation)
// rather than standing still in the frames no step ran in. That drawn pose is kept apart from
// the transforms (PhysicsWorld::Drawn) and worked out just before the render, so every stage before it
// sees exactly what the physics left.
void Engine::RunFrame(double realDelta, const std::function<void()>& render) {
  const double scaledDelta = realDelta * time_.effectiveScale();
  const double clockBefore = frameTime_;
  time_.unscaledDeltaTime = static_cast<float>(realDelta);
  time_.deltaTime = static_cast<float>(scaledDelta);
  time_.frameCount++;
  Stage("input");

  Scene* scene = scene_.get();
  if (scene) {
    scene->AwakeAndStartPending();
    Stage("start");

    // Fixed steps for the scaled time that has built up, capped so a slow frame cannot spiral.
    accumulator_ += scaledDelta;
    int steps = 0;
    while (accumulator_ >= time_.fixedDeltaTime - 1e-9 && steps < time_.maxStepsPerFrame) {
      time_.inFixedStep = true;
      time_.time = fixedTime_;  // the physics tick sees the clock of its own step
      scene->FixedUpdateAll();
      Stage("fixed");
      scene->physics().Step(time_.fixedDeltaTime);
      Stage("physics");
      fixedTime_ += time_.fixedDeltaTime;
      accumulator_ -= time_.fixedDeltaTime;
      ++steps;
    }
    if (steps == time_.maxStepsPerFrame) accumulator_ = std::min<double>(accumulator_, time_.fixedDeltaTime);
    time_.inFixedStep = false;
    time_.stepShare = static_cast<float>(accumulator_ / time_.fixedDeltaTime);
    frameTime_ = fixedTime_ + accumulator_;
  } else {
    frameTime_ += scaledDelta;
    fixedTime_ = frameTime_;
    time_.stepShare = 0;
  }
  time_.time = frameTime_;
  time_.deltaTime = static_cast<float>(frameTime_ - clockBefore);
  if (scene) {
    scene->UpdateAll();
    Stage("update");
    UpdateAnimators(*scene, time_.deltaTime);
    Stage("animation");
    RunAnimatorIK(*scene);
    Stage("ik");
    scene->LateUpdateAll();
    Stage("late");
    SkinMeshes(*scene);  // the rider's skin follows his bones once everything has moved them
    Stage("skin");
    audio_->Update(time_.time);
  }
  ads_->Update(*this);
  Stage("ads");
  // The picture shows the bodies that interpolate the share of a step built up since the last
  // one past it; nothing the game reads moves.
  if (Scene* drawn = scene_.get()) drawn->physics().PrepareDrawnPoses(time_.stepShare);
  if (render) render();
  Stage("render");
  if (scene) scene->FreeDestroyed();
  CarryOutLoad();
  Stage("load");
}

void Engine::Quit() {
  if (scene_) scene_->ApplicationQuit();
  quitRequested_ = true;
}

}  // namespace engine
