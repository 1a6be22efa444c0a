#include "content/MainMenuScene.h"

#include <functional>
#include <string>

#include "content/AddWidget.h"
#include "content/CharacterRig.h"
#include "content/InterfaceSounds.h"
#include "content/MenuPages.h"
#include "content/MusicLoop.h"
#include "content/SkaterBuilder.h"
#include "content/SkaterOutfit.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/ui/Widget.h"
#include "profile/GameProfile.h"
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

void BuildStage(Scene& scene) {
  scene.CreateObject("Environment")->AddComponent<Environment>();
  GameObject* sun = scene.CreateObject("Sun");
  sun->transform().SetRotation(Quat::Euler(45, 160, 0));  // from behind the camera: the character is lit in front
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

// The parks' rider standing at ease, its board upright on the tail beside it with the graphic
// towards the camera, both wearing the run's outfit.
void BuildCharacter(Scene& scene, const SkaterOutfit& outfit) {
  GameObject* character = scene.CreateObject("MenuCharacter");
  character->transform().SetRotation(Quat::Euler(0, 15, 0));  // facing the camera, turned a little
  CharacterRig::BuildStanding(scene, character, "Character", outfit);

  GameObject* stand = scene.CreateObject("MenuBoard");
  stand->transform().SetPosition({0.52f, SkaterBuilder::kDeckLength * 0.5f + 0.03f, 0.12f});
  stand->transform().SetRotation(Quat::Euler(-88, -12, 0));
  SkaterBuilder::BuildBoard(scene, stand, 0.5f, false, outfit);
}

struct SlotList {
  const char* label;
  Ref<Dropdown> GameProfile::*list;
  void (GameProfile::*select)();
};

// Returns the page that holds the customization lists.
GameObject* BuildProfileWidgets(Scene& scene, GameProfile& profile) {
  GameObject* ui = scene.CreateObject("Canvas");

  GameObject* mainMenu = scene.CreateObject("MainMenu", ui);
  profile.MainMenu = mainMenu;
  profile.UsernameText =
      AddLabel(scene, "Username", mainMenu, Anchor::TopLeft, {170, 40}, {300, 36}, "", Text::Align::Left);
  profile.UsernameText->fontSize = 30;
  profile.LevelText = AddLabel(scene, "Level", mainMenu, Anchor::TopLeft, {170, 78}, {300, 28}, "Level : 1");
  profile.CurLevelNbr =
      AddLabel(scene, "CurLevelNbr", mainMenu, Anchor::TopLeft, {35, 112}, {40, 24}, "1", Text::Align::Center);
  profile.LevelSlider = AddWidget<Slider>(scene, "LevelSlider", mainMenu, Anchor::TopLeft, {170, 112}, {220, 16});
  profile.LevelSlider->interactable = false;
  profile.NextLevelNbr =
      AddLabel(scene, "NextLevelNbr", mainMenu, Anchor::TopLeft, {305, 112}, {40, 24}, "2", Text::Align::Center);
  profile.BalanceText =
      AddLabel(scene, "Balance", mainMenu, Anchor::TopRight, {-150, 40}, {260, 30}, "Balance : 0$", Text::Align::Right);

  // The customization lists, one row per slot down the right side of their own page.
  GameObject* customization = scene.CreateObject("Customization", mainMenu);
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
  // On a phone the lists are a thumb high: two columns in landscape (five rows, then the rest and
  // the reload button), one column upright.
  const float thumb = Widget::kThumb, pitch = Widget::kThumbPitch;
  int row = 0;
  const auto phonePlaces = [&](Widget* label, Widget* control) {
    const float x = row < 5 ? -400 : 0, landscapeY = -200 + pitch * float(row % 5);
    const float uprightY = -360 + pitch * float(row);
    if (label) Phone(label, Anchor::Right, {x - 300, landscapeY}, {110, 34});
    Phone(control, Anchor::Right, {x - 130, landscapeY}, {220, thumb});
    if (label) PhoneUpright(label, Anchor::Right, {-300, uprightY}, {110, 34});
    PhoneUpright(control, Anchor::Right, {-130, uprightY}, {220, thumb});
    ++row;
  };
  for (const SlotList& slot : slots) {
    Text* label = AddLabel(scene, (std::string(slot.label) + " label").c_str(), customization, Anchor::Right, {-300, y},
                           {110, 34}, slot.label, Text::Align::Right);
    Dropdown* list = AddWidget<Dropdown>(scene, (std::string(slot.label) + " list").c_str(), customization,
                                         Anchor::Right, {-130, y}, {220, 34});
    phonePlaces(label, list);
    profile.*slot.list = list;
    list->onValueChanged.AddListener(CallOn(self, slot.select));
    y += 44;
  }
  Button* refresh = AddWidget<Button>(scene, "Refresh items", customization, Anchor::Right, {-130, y + 6}, {220, 34});
  refresh->label = "Reload my items";
  phonePlaces(nullptr, refresh);
  refresh->onClick.AddListener(CallOn(self, &GameProfile::RefreshCustomization));

  // Over the menu and the name prompt alike (a save can fail on either), above the page
  // buttons and left of the clip.
  Text* saveProblem =
      AddLabel(scene, "SaveProblem", ui, Anchor::BottomLeft, {380, -102}, {720, 56}, "", Text::Align::Left);
  Upright(saveProblem, Anchor::Bottom, {0, -320}, {700, 56});  // above the name prompt's panel
  saveProblem->fontSize = 20;
  saveProblem->color = Color(1.0f, 0.55f, 0.45f);
  saveProblem->gameObject()->SetActive(false);
  profile.SaveProblem = saveProblem;

  // The name prompt, shown at the first start only, on a panel beside the menu's character (below
  // it on an upright screen).
  GameObject* prompt = scene.CreateObject("UsernameMenu", ui);
  profile.UsernameMenu = prompt;
  prompt->SetActive(false);
  Image* panel = AddWidget<Image>(scene, "NamePanel", prompt, Anchor::Left, {260, 0}, {460, 270});
  panel->color = Color{0.05f, 0.06f, 0.08f, 0.82f};
  Upright(panel, Anchor::Bottom, {0, -150}, {680, 270});
  Text* question = AddLabel(scene, "Prompt", prompt, Anchor::Left, {260, -80}, {420, 44}, "What's your name, skater?",
                            Text::Align::Center);
  question->fontSize = 28;
  Upright(question, Anchor::Bottom, {0, -230});
  InputField* field = AddWidget<InputField>(scene, "NameField", prompt, Anchor::Left, {260, -10}, {400, 54});
  Upright(field, Anchor::Bottom, {0, -160}, {560, 54});
  field->placeholder = "Player";
  field->characterLimit = 24;
  profile.UsernameField = field;
  Button* ok = AddWidget<Button>(scene, "NameOk", prompt, Anchor::Left, {260, 75}, {240, 60});
  Upright(ok, Anchor::Bottom, {0, -75});
  ok->label = "Let's skate";
  // On a phone the field and the button are a thumb high, on a taller panel.
  Phone(panel, Anchor::Left, {260, 10}, {460, 330});
  Phone(question, Anchor::Left, {260, -100}, {420, 44});
  Phone(field, Anchor::Left, {260, -20}, {400, thumb});
  Phone(ok, Anchor::Left, {260, 85}, {260, thumb});
  PhoneUpright(panel, Anchor::Bottom, {0, -165}, {680, 290});
  PhoneUpright(question, Anchor::Bottom, {0, -265}, {420, 44});
  PhoneUpright(field, Anchor::Bottom, {0, -185}, {560, thumb});
  PhoneUpright(ok, Anchor::Bottom, {0, -80}, {280, thumb});
  PhoneUpright(saveProblem, Anchor::Bottom, {0, -350}, {700, 56});
  ok->onClick.AddListener(CallOn(self, &GameProfile::SaveProfile));
  // Enter in the field does what the button does.
  field->onConfirm.AddListener(CallOn(self, &GameProfile::SaveProfile));
  return customization;
}

}  // namespace

void BuildMainMenuScene(Scene& scene) {
  scene.CreateObject("Settings")->AddComponent<Settings>();

  // The run's materials: those the last profile wore, so the parks and the menu dress alike.
  const SkaterOutfit outfit = SkaterOutfit::Of(GameProfile::GetInstance());
  BuildStage(scene);
  BuildCharacter(scene, outfit);

  GameProfile* profile = scene.CreateObject("GameProfile")->AddComponent<GameProfile>();
  // A new player's start values.
  profile->CurrentLevel = 1;
  profile->CurrentXP = 0;
  profile->LastLevelXP = 0;
  profile->NextLevelXP = 100;
  profile->Balance = 0;

  outfit.Dress(*profile);

  GameObject* customization = BuildProfileWidgets(scene, *profile);
  BuildMenuPages(scene, profile->MainMenu.Get(), customization);
  InterfaceSounds::AddTo(scene);
  MusicPlayer::AddTo(scene);
}
