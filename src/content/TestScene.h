#pragma once
// A small lit scene: ground, a few static blocks and a box that falls onto the ground. The
// engine's own checks and the renderer's screenshots use it.
namespace engine {
class Scene;
}

void BuildTestScene(engine::Scene& scene);
