#pragma once
// A camera on its object; the renderer draws from the first active, enabled camera with the
// highest depth.
#include <memory>

#include "engine/Component.h"
#include "engine/graphics/Color.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 68;  // vertical, degrees
  float nearClip = 0.05f;
  float farClip = 500;
  int depth = 0;
  Color background{0.55f, 0.72f, 0.9f, 1};
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Camera>(*this); }
  void OnAttach() override;
  void OnDetach() override;
};

class Scene;
// The camera the scene is seen through: the active, enabled camera with the highest depth
// (the first one among equals), or null.
Camera* RenderingCamera(Scene& scene);

class Light : public Component {
 public:
  Color color{1, 0.97f, 0.9f, 1};
  float intensity = 1.1f;
  float ambient = 0.35f;
  bool shadows = true;  // a directional sun along the object's forward axis
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Light>(*this); }
  void OnAttach() override;
  void OnDetach() override;
};

// The post-processing stack (tone mapping, bloom, vignette): it applies exactly while its
// object is active.
class PostProcessing : public Component {
 public:
  float exposure = 1.0f;
  float bloomIntensity = 0.35f;
  float bloomThreshold = 0.8f;
  float vignette = 0.3f;
  void OnAttach() override;
  void OnDetach() override;
};

// Sky and fog of the scene.
class Environment : public Component {
 public:
  Color skyTop{0.32f, 0.55f, 0.88f, 1};
  Color skyHorizon{0.78f, 0.86f, 0.95f, 1};
  Color fogColor{0.75f, 0.82f, 0.9f, 1};
  float fogStart = 60, fogEnd = 260;
  // The light the ground throws back up: what faces turned down receive as ambient.
  Color groundBounce{0.42f, 0.4f, 0.37f, 1};
  // The far horizon's silhouette drawn in the sky.
  enum class Skyline { None, Hills, City };
  Skyline skyline = Skyline::Hills;
  void OnAttach() override;
  void OnDetach() override;
};

}  // namespace engine
