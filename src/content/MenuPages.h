#pragma once
// The main menu's pages under the profile's menu panel: the main page (park carousel, free
// skating and arcade buttons, video clips, links), the settings page and the customization
// page that holds the profile's lists, with the menu controller that runs them.
namespace engine {
class Scene;
class GameObject;
}  // namespace engine

class MainMenu;

// `customization` is the page the catalogue's lists were put on; it becomes page 2.
MainMenu* BuildMenuPages(engine::Scene& scene, engine::GameObject* menuPanel, engine::GameObject* customization);
