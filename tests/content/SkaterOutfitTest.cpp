// The outfit and haircut chosen in the menu are worn by the live skater and the replay puppet,
// and a park started on its own wears the saved ones without touching the saved files.
#include <stb_image_write.h>

#include <functional>
#include <set>
#include <vector>

#include "content/MainMenuScene.h"
#include "content/ParkFile.h"
#include "content/ParkScene.h"
#include "content/SkaterOutfit.h"
#include "engine/graphics/MeshRenderer.h"
#include "profile/GameProfile.h"
#include "profile/Haircut.h"
#include "profile/ProfileTestSupport.h"
#include "replay/Replay.h"
#include "scenario/SimRunner.h"

namespace {

using profiletest::DataFolderTest;
using Outfit = std::map<std::string, std::string>;

// Puts pictures and sealed save files into the test's data folder, loads the menu (scene 0) or a
// park (scene 1), and reads back what the riders wear. Item names come from
// SkaterOutfit::ItemsWornBy, colours from the materials' textures and haircuts from the index of
// the shown model. The files have to be in place before the scene that should use them is loaded,
// and haircuts are read only after a frame has run. Expected outfits start as a copy of this map
// with the changed slots replaced; whole maps are compared, so a missing or extra slot fails too.
const Outfit kBuiltIn = {{"deck", "Default Deck"}, {"deckwear", "Default DeckWear"}, {"grip", "Default Grip"},
                         {"top", "Default Top"},   {"bottom", "Default Bottom"},     {"shoes", "Default Shoes"},
                         {"skin", "Default Skin"}, {"wheels", "Default Wheels"}};

class SkaterOutfitTest : public DataFolderTest {
 protected:
  // The base class goes first because the helpers work in its data folder. A failed assertion here
  // keeps the test body from running with an empty park.
  void SetUp() override {
    DataFolderTest::SetUp();
    std::string error;
    ASSERT_TRUE(ParkFile::Parse(R"({"name": "Flat", "elements": [
        {"kind": "ground", "name": "Ground", "size": [20, 20]},
        {"kind": "spawn", "position": [0, 0.05, 0], "yaw": 0}]})",
                                "flat.json", park_, error))
        << error;
  }

  // The file name carries slot and item: "deck_Flames.png" is expected as item "Flames" in slot
  // "deck". The picture is one flat colour, so Red() can recognise it by a single pixel.
  void AddImage(const std::string& fileName, uint8_t red) {
    engine::files::CreateDirectory(dir + "/Customization/");
    // Four RGB pixels, 12 bytes; the stride passed below is 6, one row of two pixels.
    const uint8_t rgb[] = {red, 40, 90, red, 40, 90, red, 40, 90, red, 40, 90};
    ASSERT_TRUE(stbi_write_png((dir + "/Customization/" + fileName).c_str(), 2, 2, 3, rgb, 6));
  }

  GameProfile& StartMenu() { return *Load(0, BuildMainMenuScene).FindComponent<GameProfile>(); }
  // The builder reads park_ through the captured fixture, so it works only while the fixture
  // lives.
  engine::Scene& StartPark() {
    return Load(1, [this](engine::Scene& s) { BuildParkScene(s, park_); });
  }

  static engine::GameObject& LiveSkater(engine::Scene& park) { return *park.FindWithTag("Player"); }
  static engine::GameObject& Puppet(engine::Scene& park) { return *park.FindComponent<Replay>()->player.Get(); }
  static engine::GameObject& MenuCharacter(engine::Scene& menu) { return *menu.Find("MenuCharacter"); }

  // The models shown by every haircut under `rider`: one entry per character.
  static std::vector<int> Haircuts(const engine::GameObject& rider) {
    // A list rather than one number: comparing with {3} also fails when a rider has no haircut
    // component or has two.
    std::vector<int> shown;
    for (const Haircut* h : rider.GetComponentsInChildren<Haircut>(true)) shown.push_back(h->ShownIndex());
    return shown;
  }
  // Gives the red of the first textured material with that name, or -1, which no pixel can equal.
  // The added 0.5 rounds to nearest, so a 120 stored as a fraction and read back as 119.99999 does
  // not become 119.
  static int Red(const engine::GameObject& rider, const char* materialName) {
    for (const engine::MeshRenderer* r : rider.GetComponentsInChildren<engine::MeshRenderer>(true))
      if (r->material && r->material->name == materialName && r->material->mainTexture)
        return int(r->material->mainTexture->GetPixel(0, 0).r * 255 + 0.5f);
    return -1;
  }

  ParkFile park_;
};

TEST_F(SkaterOutfitTest, AMenuChoiceShowsOnTheLiveSkaterAndThePuppet) {
  AddImage("deck_Flames.png", 200);
  AddImage("shoes_High Tops.png", 120);
  GameProfile& profile = StartMenu();
  // Index 1 is the added picture in each list. No frame runs before the colours are checked, so
  // the choice has to dress the character at once.
  profile.SkateList->SetValue(1);  // the player picks Flames and High Tops
  profile.ShoesList->SetValue(1);
  // Counted from 0, so 3 is the fourth. The setting is static and outlives the change of scene.
  Settings::Haircut = 3;  // and the fourth haircut on the settings page
  engine::Scene& menu = *engine.activeScene();
  EXPECT_EQ(Red(MenuCharacter(menu), "Shoes"), 120);
  EXPECT_EQ(Red(*menu.Find("MenuBoard"), "Deck"), 200);

  engine::Scene& park = StartPark();
  Outfit expected = kBuiltIn;
  expected["deck"] = "Flames";
  expected["shoes"] = "High Tops";
  for (engine::GameObject* rider : {&LiveSkater(park), &Puppet(park)}) {
    SCOPED_TRACE(rider->name);
    EXPECT_EQ(SkaterOutfit::ItemsWornBy(*rider), expected);
    EXPECT_EQ(Red(*rider, "Deck"), 200);
    EXPECT_EQ(Red(*rider, "Shoes"), 120);
  }
  engine.RunFrame(1 / 60.0);  // the haircuts show their model when the scene starts
  EXPECT_EQ(Haircuts(LiveSkater(park)), std::vector<int>{3});
  EXPECT_EQ(Haircuts(Puppet(park)), std::vector<int>{3});

  // Back in the menu the same materials dress the character: nothing was lost on the way.
  StartMenu();
  EXPECT_EQ(Red(MenuCharacter(*engine.activeScene()), "Shoes"), 120);
}

// No menu is loaded first, so the choices can only come from the two saved files.
TEST_F(SkaterOutfitTest, AParkStartedOnItsOwnWearsTheSavedChoicesWithoutWritingAnything) {
  AddImage("deck_Flames.png", 200);
  AddImage("top_Tee.png", 90);
  // The deck is saved as "flames" while the item is "Flames": the match ignores case, and the
  // outfit reports the item's own spelling.
  WriteSealed("/player.data", "#PlayerData#\nUsername:Zoe\nBalance:40\nSkateName:flames\nTopName:Tee\nGripName:Gone");
  WriteSealed("/settings.data", "#Settings#\nHaircut:2\nMaxSpeed:8");
  const std::string profileBefore = RawFile("/player.data"), settingsBefore = RawFile("/settings.data");

  engine::Scene& park = StartPark();
  engine.RunFrame(1 / 60.0);
  Outfit expected = kBuiltIn;
  expected["deck"] = "Flames";
  expected["top"] = "Tee";  // the saved "Gone" matches no item: the grip keeps the built-in
  for (engine::GameObject* rider : {&LiveSkater(park), &Puppet(park)}) {
    SCOPED_TRACE(rider->name);
    EXPECT_EQ(SkaterOutfit::ItemsWornBy(*rider), expected);
    EXPECT_EQ(Haircuts(*rider), std::vector<int>{2});
  }
  // The profile read stays the run's profile, so the arcade pays into the player's own money.
  ASSERT_NE(GameProfile::GetInstance(), nullptr);
  EXPECT_EQ(GameProfile::GetInstance()->Balance, 40);

  // A second park in the same run reads nothing again and wears the same.
  engine::files::WriteAllTextAtomic(dir + "/player.data", "damaged");
  // The file now holds no usable profile, so Flames and Tee can only come from the one already in
  // memory.
  engine::Scene& next = StartPark();
  EXPECT_EQ(SkaterOutfit::ItemsWornBy(LiveSkater(next)), expected);
  // Quit comes before the file checks so that anything saved on the way out would show up in them.
  engine.Quit();
  EXPECT_EQ(RawFile("/settings.data"), settingsBefore);
  // Still the text put there above: the loaded profile was not saved over it.
  EXPECT_EQ(RawFile("/player.data"), "damaged");
  EXPECT_NE(profileBefore, "");
}

// The saved deck and its picture both exist, so wearing the built-ins shows that the profile was
// left unread, not that the item was missing.
TEST_F(SkaterOutfitTest, AParkBuiltForItsPictureWearsTheBuiltInsAndReadsNoProfile) {
  AddImage("deck_Flames.png", 200);
  WriteSealed("/player.data", "#PlayerData#\nUsername:Zoe\nSkateName:flames");
  engine.RegisterScene(1, "Flat", [this](engine::Scene& s) { BuildParkScene(s, park_); });
  std::unique_ptr<engine::Scene> picture = engine.BuildSceneApart(1);
  ASSERT_TRUE(picture);
  EXPECT_EQ(SkaterOutfit::ItemsWornBy(LiveSkater(*picture)), kBuiltIn);
  EXPECT_EQ(GameProfile::GetInstance(), nullptr) << "a picture does not become the run's profile";
}

TEST_F(SkaterOutfitTest, AMissingOrUnreadableProfileLeavesTheBuiltInsAndIsNotRewritten) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"missing", [] {}},
      {"unreadable", [this] { engine::files::WriteAllTextAtomic(dir + "/player.data", "not a sealed file"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one test body, so SetUp does not run between them. The static profile and
    // settings must be cleared by hand, or the second case would start with the first one's state.
    GameProfile::ResetInstance();
    Settings::ResetToDefaults();
    // Removing a path that does not exist is no error, so this also suits the first pass.
    std::filesystem::remove_all(dir + "/player.data");
    c.prepare();
    // Taken after prepare() and before the park loads: false for "missing", true for "unreadable".
    // The checks after Quit expect the same state again.
    const bool existed = engine::files::FileExists(dir + "/player.data");
    const std::string before = RawFile("/player.data");

    engine::Scene& park = StartPark();
    engine.RunFrame(1 / 60.0);
    EXPECT_EQ(SkaterOutfit::ItemsWornBy(LiveSkater(park)), kBuiltIn);
    EXPECT_EQ(SkaterOutfit::ItemsWornBy(Puppet(park)), kBuiltIn);
    EXPECT_EQ(Haircuts(LiveSkater(park)), std::vector<int>{0});
    EXPECT_EQ(GameProfile::GetInstance(), nullptr);
    engine.Quit();
    EXPECT_EQ(engine::files::FileExists(dir + "/player.data"), existed);
    EXPECT_EQ(RawFile("/player.data"), before);
    // Neither the settings file nor the customization folder is made by a park.
    EXPECT_FALSE(engine::files::FileExists(dir + "/settings.data"));
    // AddImage is not called in this test, so the folder could only come from the park.
    EXPECT_FALSE(engine::files::DirectoryExists(dir + "/Customization/"));
  }
}

TEST_F(SkaterOutfitTest, AHaircutOutsideTheModelsHidesAllHairOnBothRiders) {
  WriteSealed("/settings.data", "#Settings#\nHaircut:7");
  engine::Scene& park = StartPark();
  engine.RunFrame(1 / 60.0);
  // The -1 is one haircut component showing no model, which differs from an empty list, where
  // there would be no component at all.
  EXPECT_EQ(Haircuts(LiveSkater(park)), std::vector<int>{-1});
  EXPECT_EQ(Haircuts(Puppet(park)), std::vector<int>{-1});
}

TEST_F(SkaterOutfitTest, TheSimSummaryNamesWhatTheSkaterWears) {
  AddImage("deck_Flames.png", 200);
  WriteSealed("/player.data", "#PlayerData#\nUsername:Zoe\nSkateName:Flames");
  WriteSealed("/settings.data", "#Settings#\nHaircut:4");
  SimResult park = RunSim("--scene 1 --frames 5 --data-dir " + dir);
  ASSERT_EQ(park.status, 0) << park.err;
  // A string map converts to a JSON object, so the summary is compared slot by slot with the same
  // built-ins.
  nlohmann::json expected(kBuiltIn);
  expected["deck"] = "Flames";
  EXPECT_EQ(park.summary()["outfit"], expected);
  EXPECT_EQ(park.summary()["haircut"], 4);

  // The menu has no live skater.
  SimResult menu = RunSim("--scene 0 --frames 5 --data-dir " + dir);
  ASSERT_EQ(menu.status, 0) << menu.err;
  EXPECT_TRUE(menu.summary()["outfit"].is_null());
  EXPECT_TRUE(menu.summary()["haircut"].is_null());
}

// The whole way a player goes: pick a deck and a haircut in the menu's pages, then skate.
TEST_F(SkaterOutfitTest, WhatThePlayerPicksInTheMenuIsWornInThePark) {
  AddImage("deck_Flames.png", 200);
  WriteSealed("/player.data", "#PlayerData#\nUsername:Zoe");
  // One JSON object per line, played in order. The steps take 6 * 2 + 20 = 32 frames, within the
  // 40 the run is given. The saved profile names no deck, so Flames has to come from the list.
  const std::string picks =
      "{\"frames\": 2, \"click\": \"CustomizePage\"}\n"
      "{\"frames\": 2, \"set\": {\"Deck list\": 1}}\n"
      "{\"frames\": 2, \"click\": \"Back\"}\n"
      "{\"frames\": 2, \"click\": \"SettingsPage\"}\n"
      "{\"frames\": 2, \"set\": {\"HairSlider\": 2}}\n"
      "{\"frames\": 2, \"click\": \"Back\"}\n"
      "{\"frames\": 20, \"click\": \"FreeSkate\"}\n";
  SimResult run = RunSim("--scene 0 --frames 40 --data-dir " + dir, picks);
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json expected(kBuiltIn);
  expected["deck"] = "Flames";
  EXPECT_EQ(run.summary()["outfit"], expected);
  EXPECT_EQ(run.summary()["haircut"], 2);
}

// The menu's character is the parks' rider: the same joints, every shape hanging on one of them.
TEST_F(SkaterOutfitTest, TheMenuShowsTheParksRider) {
  // Collects the names from "Hips" downwards, leaving out objects with a MeshRenderer, since those
  // are shapes and not joints. The walk is a std::function so that it can call itself.
  auto joints = [](const engine::GameObject& rider) {
    std::set<std::string> names;
    std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& o) {
      if (o.GetComponent<engine::MeshRenderer>() == nullptr) names.insert(o.name);
      for (const engine::GameObject* child : o.children()) walk(*child);
    };
    walk(*rider.GetComponentInChildren<Haircut>(true)->gameObject()->Find("Hips"));
    return names;
  };
  // The names are copied into a set before the park is loaded, so the comparison needs nothing
  // from the menu scene.
  const std::set<std::string> menu = joints(MenuCharacter(StartMenu().gameObject()->scene()));
  EXPECT_EQ(menu, joints(LiveSkater(StartPark())));
  // Guards against two sets that are equal only because both are empty or cut short.
  EXPECT_TRUE(menu.count("LeftForeArm") && menu.count("RightUpLeg"));
}

}  // namespace
