/*
 * Checks that the hair selector leaves only the model active whose index is in the static
 * Settings::Haircut. Two tests use a small scene with plain objects as models, and the last one
 * loads the main menu with an index read from a sealed settings file. The selector runs at scene
 * start and again through UpdateHair.
 */
#include "profile/Haircut.h"

#include <vector>

#include "ProfileTestSupport.h"
#include "content/HairModels.h"
#include "content/MainMenuScene.h"
#include "engine/Log.h"

namespace {

using profiletest::DataFolderTest;

class HaircutTest : public DataFolderTest {
 protected:
  // Four models, all shown before the selector runs.
  Haircut* StartWithModels(int count) {
    // The component's list is filled while the scene is being built, so it is complete when the
    // scene start runs the selector.
    engine::Scene& scene = Load(1, [count](engine::Scene& s) {
      engine::GameObject* character = s.CreateObject("Character");
      Haircut* haircut = character->AddComponent<Haircut>();
      for (int i = 0; i < count; ++i) haircut->Haircuts.emplace_back(s.CreateObject("Hair", character));
    });
    return scene.FindComponent<Haircut>();
  }
  static std::vector<bool> Shown(const Haircut& h) {
    std::vector<bool> shown;
    for (auto& model : h.Haircuts) shown.push_back(model->activeSelf());
    return shown;
  }
};

// An index outside the list hides all models and logs one warning; a valid one logs none. Each
// case loads the scene again, so the models begin shown.
TEST_F(HaircutTest, ShowsExactlyTheChosenModel) {
  struct Case {
    int index;
    std::vector<bool> shown;
    bool warns;
  };
  const Case cases[] = {
      {0, {true, false, false, false}, false},
      {2, {false, false, true, false}, false},
      {3, {false, false, false, true}, false},
      {4, {false, false, false, false}, true},  // an edited file may hold any index
      {-1, {false, false, false, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Settings::Haircut = c.index;
    engine::LogCapture log;
    Haircut* haircut = StartWithModels(4);  // scene start runs the selector
    EXPECT_EQ(Shown(*haircut), c.shown);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.warns ? 1 : 0);
  }
}

TEST_F(HaircutTest, UpdateHairFollowsTheSettingsSlider) {
  // Starts with the default index 0, so the update has to hide model 0 as well as show model 1.
  Haircut* haircut = StartWithModels(4);
  Settings::Haircut = 1;
  haircut->UpdateHair();
  EXPECT_EQ(Shown(*haircut), (std::vector<bool>{false, true, false, false}));
}

// Also guards an order: the settings must be read before the selector runs in the same scene
// start, or model 0 would show instead of 3.
TEST_F(HaircutTest, TheMenuCharacterWearsTheStoredHaircut) {
  WriteSealed("/settings.data", "#Settings#\nHaircut:3");
  Haircut* haircut = Load(0, BuildMainMenuScene).FindComponent<Haircut>();
  ASSERT_NE(haircut, nullptr);
  ASSERT_EQ(haircut->Haircuts.size(), size_t(HairModels::kCount));
  std::vector<bool> expected(HairModels::kCount, false);
  expected[3] = true;
  EXPECT_EQ(Shown(*haircut), expected);
  for (int i = 0; i < HairModels::kCount; ++i) EXPECT_FALSE(HairModels::Build(i)->indices.empty()) << i;
}

}  // namespace
