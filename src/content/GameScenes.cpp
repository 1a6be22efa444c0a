#include "content/GameScenes.h"

#include "content/TestScene.h"
#include "engine/Engine.h"

bool RegisterGameScenes(engine::Engine& engine, const SceneOptions& options, std::string& error) {
  engine.RegisterScene(1, "Test", BuildTestScene);
  return true;
}
