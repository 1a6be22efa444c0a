#pragma once
// Scene 0, the main menu: the settings store, the player profile with its widgets, the eight
// customization lists, the name prompt and the menu character wearing the chosen items.
namespace engine {
class Scene;
}

void BuildMainMenuScene(engine::Scene& scene);
