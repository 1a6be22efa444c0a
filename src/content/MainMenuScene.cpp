#include "content/MainMenuScene.h"

#include <functional>
#include <string>

#include "content/AddWidget.h"
#include "content/CustomizationTextures.h"
#include "content/HairModels.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/ui/Widget.h"
#include "profile/GameProfile.h"
#include "profile/Haircut.h"
#include "profile/Settings.h"

using namespace engine;

namespace {

GameObject* AddShape(Scene& scene, const char* name, GameObject* parent, MeshPtr mesh, MaterialPtr material,
                     Vec3 localPosition, Quat localRotation = Quat::Identity()) {
  GameObject* o = scene.CreateObject(name, parent);
  o->transform().SetLocalPosition(localPosition);
  o->transform().SetLocalRotation(localRotation);
  o->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
  return o;
}

Text* AddText(Scene& scene, const char* name, GameObject* parent, Anchor anchor, Vec2 offset, Vec2 size,
              const std::string& text, Text::Align align = Text::Align::Left) {
  Text* t = AddWidget<Text>(scene, name, parent, anchor, offset, size);
  t->text = text;
  t->align = align;
  return t;
}

struct SlotMaterials {
  MaterialPtr deck = std::make_shared<Material>("Deck");
  MaterialPtr deckWear = std::make_shared<Material>("DeckWear");
  MaterialPtr grip = std::make_shared<Material>("Grip");
  MaterialPtr top = std::make_shared<Material>("Top");
  MaterialPtr bottom = std::make_shared<Material>("Bottom");
  MaterialPtr shoes = std::make_shared<Material>("Shoes");
  MaterialPtr skin = std::make_shared<Material>("Skin");
  MaterialPtr wheels = std::make_shared<Material>("Wheels");
};

void BuildStage(Scene& scene) {
  scene.CreateObject("Environment")->AddComponent<Environment>();
  GameObject* sun = scene.CreateObject("Sun");
  sun->transform().SetRotation(Quat::Euler(45, -35, 0));
  sun->AddComponent<Light>();

  auto concrete = std::make_shared<Material>("Concrete", Color{0.6f, 0.6f, 0.58f});
  AddShape(scene, "Ground", nullptr, Mesh::Box({20, 0.2f, 20}), concrete, {0, -0.1f, 0});

  // The character stands left of the screen's centre, leaving the right side to the lists.
  GameObject* cam = scene.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0.75f, 1.15f, 2.9f});
  cam->transform().LookAt({0.1f, 0.85f, 0});
  cam->AddComponent<Camera>()->fieldOfView = 50;
}

// Simple shapes in the slot materials, so every catalogue choice shows on the character.
void BuildCharacter(Scene& scene, const SlotMaterials& m) {
  GameObject* character = scene.CreateObject("MenuCharacter");
  character->transform().SetPosition({0, 0, 0});
  character->transform().SetRotation(Quat::Euler(0, 15, 0));  // facing the camera, turned a little

  for (float side : {-1.0f, 1.0f}) {
    AddShape(scene, side < 0 ? "LeftLeg" : "RightLeg", character, Mesh::Capsule(0.075f, 0.85f), m.bottom,
             {0.11f * side, 0.5f, 0});
    AddShape(scene, side < 0 ? "LeftShoe" : "RightShoe", character, Mesh::Box({0.12f, 0.09f, 0.28f}), m.shoes,
             {0.11f * side, 0.045f, 0.05f});
    AddShape(scene, side < 0 ? "LeftArm" : "RightArm", character, Mesh::Capsule(0.05f, 0.62f), m.skin,
             {0.27f * side, 1.12f, 0}, Quat::Euler(0, 0, 8 * side));
  }
  AddShape(scene, "Torso", character, Mesh::Capsule(0.18f, 0.7f), m.top, {0, 1.15f, 0});
  AddShape(scene, "Neck", character, Mesh::Cylinder(0.045f, 0.1f), m.skin, {0, 1.5f, 0});
  GameObject* head = AddShape(scene, "Head", character, Mesh::Sphere(HairModels::kHeadRadius), m.skin, {0, 1.64f, 0});

  auto hairMaterial = std::make_shared<Material>("Hair", Color{0.22f, 0.14f, 0.08f});
  Haircut* haircut = character->AddComponent<Haircut>();
  for (int i = 0; i < HairModels::kCount; ++i) {
    GameObject* hair = AddShape(scene, ("Hair " + HairModels::Name(i)).c_str(), head, HairModels::Build(i),
                                hairMaterial, {0, 0, 0});
    haircut->Haircuts.emplace_back(hair);
  }

  // The board leans against the character's side with its graphic towards the camera.
  GameObject* board = scene.CreateObject("MenuBoard");
  board->transform().SetPosition({0.55f, 0.42f, 0.1f});
  board->transform().SetRotation(Quat::Euler(-75, -15, 0));
  const Vec3 deckSize{0.21f, 0.014f, 0.8f};
  AddShape(scene, "Deck", board, Mesh::Box(deckSize), m.deck, {0, 0, 0});
  AddShape(scene, "Grip", board, Mesh::Box({deckSize.x, 0.002f, deckSize.z}), m.grip, {0, 0.008f, 0});
  AddShape(scene, "DeckWear", board, Mesh::Box({deckSize.x, 0.002f, deckSize.z}), m.deckWear, {0, -0.008f, 0});
  auto metal = std::make_shared<Material>("Truck", Color{0.72f, 0.72f, 0.75f});
  for (float end : {-1.0f, 1.0f}) {
    AddShape(scene, end < 0 ? "BackTruck" : "FrontTruck", board, Mesh::Box({0.16f, 0.04f, 0.04f}), metal,
             {0, -0.03f, 0.26f * end});
    for (float side : {-1.0f, 1.0f})
      AddShape(scene, "Wheel", board, Mesh::Cylinder(0.027f, 0.032f), m.wheels, {0.09f * side, -0.05f, 0.26f * end},
               Quat::Euler(0, 0, 90));
  }
}

struct SlotList {
  const char* label;
  Ref<Dropdown> GameProfile::*list;
  void (GameProfile::*select)();
};

void BuildProfileWidgets(Scene& scene, GameProfile& profile) {
  GameObject* ui = scene.CreateObject("Canvas");

  GameObject* mainMenu = scene.CreateObject("MainMenu", ui);
  profile.MainMenu = mainMenu;
  profile.UsernameText =
      AddText(scene, "Username", mainMenu, Anchor::TopLeft, {170, 40}, {300, 36}, "", Text::Align::Left);
  profile.UsernameText->fontSize = 30;
  profile.LevelText = AddText(scene, "Level", mainMenu, Anchor::TopLeft, {170, 78}, {300, 28}, "Level : 1");
  profile.CurLevelNbr =
      AddText(scene, "CurLevelNbr", mainMenu, Anchor::TopLeft, {35, 112}, {40, 24}, "1", Text::Align::Center);
  profile.LevelSlider = AddWidget<Slider>(scene, "LevelSlider", mainMenu, Anchor::TopLeft, {170, 112}, {220, 16});
  profile.LevelSlider->interactable = false;
  profile.NextLevelNbr =
      AddText(scene, "NextLevelNbr", mainMenu, Anchor::TopLeft, {305, 112}, {40, 24}, "2", Text::Align::Center);
  profile.BalanceText = AddText(scene, "Balance", mainMenu, Anchor::TopRight, {-150, 40}, {260, 30}, "Balance : 0$",
                                Text::Align::Right);

  // The customization lists, one row per slot down the right side.
  const SlotList slots[] = {
      {"Deck", &GameProfile::SkateList, &GameProfile::SelectDeck},
      {"Deck wear", &GameProfile::DeckWearList, &GameProfile::SelectDeckWear},
      {"Grip", &GameProfile::GripList, &GameProfile::SelectGrip},
      {"Top", &GameProfile::TopList, &GameProfile::SelectTop},
      {"Bottom", &GameProfile::BottomList, &GameProfile::SelectBottom},
      {"Shoes", &GameProfile::ShoesList, &GameProfile::SelectShoes},
      {"Skin", &GameProfile::SkinList, &GameProfile::SelectSkin},
      {"Wheels", &GameProfile::WheelsList, &GameProfile::SelectWheel},
  };
  Ref<GameProfile> self(&profile);
  float y = -180;
  for (const SlotList& slot : slots) {
    AddText(scene, (std::string(slot.label) + " label").c_str(), mainMenu, Anchor::Right, {-300, y}, {110, 34},
            slot.label, Text::Align::Right);
    Dropdown* list = AddWidget<Dropdown>(scene, (std::string(slot.label) + " list").c_str(), mainMenu,
                                         Anchor::Right, {-130, y}, {220, 34});
    profile.*slot.list = list;
    list->onValueChanged.AddListener([self, select = slot.select](int) {
      if (GameProfile* p = self.Get()) (p->*select)();
    });
    y += 44;
  }
  Button* refresh = AddWidget<Button>(scene, "Refresh items", mainMenu, Anchor::Right, {-130, y + 6}, {220, 34});
  refresh->label = "Reload my items";
  refresh->onClick.AddListener([self] {
    if (GameProfile* p = self.Get()) p->RefreshCustomization();
  });

  // The name prompt, shown at the first start only.
  GameObject* prompt = scene.CreateObject("UsernameMenu", ui);
  profile.UsernameMenu = prompt;
  prompt->SetActive(false);
  AddText(scene, "Prompt", prompt, Anchor::Center, {0, -70}, {480, 40}, "What's your name, skater?",
          Text::Align::Center)
      ->fontSize = 30;
  InputField* field = AddWidget<InputField>(scene, "UsernameField", prompt, Anchor::Center, {0, 0}, {360, 44});
  field->placeholder = "Player";
  field->characterLimit = 24;
  profile.UsernameField = field;
  Button* ok = AddWidget<Button>(scene, "Confirm", prompt, Anchor::Center, {0, 64}, {160, 44});
  ok->label = "Let's skate";
  ok->onClick.AddListener([self] {
    if (GameProfile* p = self.Get()) p->SaveProfile();
  });
}

}  // namespace

void BuildMainMenuScene(Scene& scene) {
  scene.CreateObject("Settings")->AddComponent<Settings>();

  SlotMaterials materials;
  BuildStage(scene);
  BuildCharacter(scene, materials);

  GameProfile* profile = scene.CreateObject("GameProfile")->AddComponent<GameProfile>();
  // A new player's start values.
  profile->CurrentLevel = 1;
  profile->CurrentXP = 0;
  profile->LastLevelXP = 0;
  profile->NextLevelXP = 100;
  profile->Balance = 0;

  profile->SkateMaterial = materials.deck;
  profile->DeckWearMaterial = materials.deckWear;
  profile->GripMaterial = materials.grip;
  profile->TopMaterial = materials.top;
  profile->BottomMaterial = materials.bottom;
  profile->ShoesMaterial = materials.shoes;
  profile->SkinMaterial = materials.skin;
  profile->WheelMaterial = materials.wheels;

  profile->DefaultDeck = CustomizationTextures::DefaultDeck();
  profile->DefaultDeckWear = CustomizationTextures::DefaultDeckWear();
  profile->DefaultGrip = CustomizationTextures::DefaultGrip();
  profile->DefaultTop = CustomizationTextures::DefaultTop();
  profile->DefaultBottom = CustomizationTextures::DefaultBottom();
  profile->DefaultShoes = CustomizationTextures::DefaultShoes();
  profile->DefaultSkin = CustomizationTextures::DefaultSkin();
  profile->DefaultWheels = CustomizationTextures::DefaultWheels();

  BuildProfileWidgets(scene, *profile);
}
