// Graphics components register with their scene so the renderer finds them without a search.
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"

namespace engine {

// The scene is given a bare pointer, so each attach here is matched by an Unregister on detach.
void MeshRenderer::OnAttach() { scene().Register(this); }
void MeshRenderer::OnDetach() { scene().Unregister(this); }
void Camera::OnAttach() { scene().Register(this); }
void Camera::OnDetach() { scene().Unregister(this); }
// Walks the cameras in the order the scene lists them. Only a strictly greater depth replaces the
// best so far: depths 0, 5, 5 give the second camera. Dead, disabled or inactive ones are passed
// over, and null comes back when none is left.
Camera* RenderingCamera(Scene& scene) {
  Camera* best = nullptr;
  for (Camera* c : scene.Registered<Camera>())
    if (c->IsAlive() && c->enabled() && c->gameObject()->IsAlive() && c->gameObject()->activeInHierarchy() &&
        (!best || c->depth > best->depth))
      best = c;
  return best;
}

void Light::OnAttach() { scene().Register(this); }
void Light::OnDetach() { scene().Unregister(this); }
void PostProcessing::OnAttach() { scene().Register(this); }
void PostProcessing::OnDetach() { scene().Unregister(this); }
void Environment::OnAttach() { scene().Register(this); }
void Environment::OnDetach() { scene().Unregister(this); }

}  // namespace engine
