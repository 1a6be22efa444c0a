#include <gtest/gtest.h>

#include "app/ScriptedInput.h"
#include "content/AddWidget.h"
#include "engine/Engine.h"

TEST(ScriptedInput, StepsCoverTheirFramesThenEverythingIsReleased) {
  std::string error;
  auto script = ScriptedInput::Parse(
      "{\"frames\": 2, \"ry\": -1, \"push\": true}\n"
      "\n"
      "{\"frames\": 3, \"lx\": -0.5, \"axes\": {\"RTrigger\": 1}, \"buttons\": [\"Respawn\"]}\n",
      error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->totalFrames(), 5);
  EXPECT_EQ(script->StepForFrame(0).ry, -1);
  EXPECT_TRUE(script->StepForFrame(1).push);
  EXPECT_EQ(script->StepForFrame(2).ry, 0);
  EXPECT_EQ(script->StepForFrame(4).lx, -0.5f);
  EXPECT_EQ(script->StepForFrame(4).axes.at("RTrigger"), 1);
  EXPECT_EQ(script->StepForFrame(4).buttons, std::vector<std::string>{"Respawn"});
  EXPECT_EQ(script->StepForFrame(5).lx, 0);
  EXPECT_FALSE(script->StepForFrame(5).push);
}

TEST(ScriptedInput, MalformedLinesAreNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"frames\": 2}\n{oops", "line 2: not valid JSON"},
      {"[1,2]", "line 1: each line must be a JSON object"},
      {"{\"ry\": 1}", "line 1: \"frames\" must be a whole number"},
      {"{\"frames\": -3}", "line 1: \"frames\" must be a whole number"},
      {"{\"frames\": 1, \"lx\": \"left\"}", "line 1: \"lx\" must be a number"},
      {"{\"frames\": 1, \"push\": 1}", "line 1: \"push\" must be true or false"},
      {"{\"frames\": 1, \"jump\": true}", "line 1: unknown key \"jump\""},
      {"{\"frames\": 1, \"buttons\": \"Push\"}", "line 1: \"buttons\" must be a list"},
      {"{\"frames\": 1, \"axes\": {\"L_Hor\": null}}", "line 1: axis \"L_Hor\" must be a number"},
      {"{\"frames\": 1, \"axes\": {\"L_Horizontal\": 1}}", "line 1: unknown axis \"L_Horizontal\""},
      {"{\"frames\": 1, \"buttons\": [\"Jump\"]}", "line 1: unknown button \"Jump\""},
      {"{\"frames\": 1, \"click\": 3}", "line 1: \"click\" must be a widget name or a list"},
      {"{\"frames\": 1, \"hold\": [\"A\", 2]}", "line 1: \"hold\" must be a widget name or a list"},
      {"{\"frames\": 1, \"stick\": {\"S\": [1]}}", "line 1: \"stick\" must map widget names to [x, y]"},
      {"{\"frames\": 1, \"drag\": [1, 2]}", "line 1: \"drag\" must map widget names to [x, y]"},
      {"{\"frames\": 1, \"set\": {\"S\": null}}", "line 1: \"set\" value of \"S\" must be a number"},
  };
  for (auto [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(ScriptedInput::Parse(text, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
  }
}

// A small screen of every widget kind a script can reach, with what each one was told.
struct ScriptedWidgets : testing::Test {
  engine::Engine engine;
  engine::Scene* scene = nullptr;
  int clicks = 0;
  std::vector<float> sliderValues;
  std::vector<std::string> submitted;
  void SetUp() override {
    engine.RegisterScene(1, "Editor", [](engine::Scene&) {});
    engine.LoadSceneNow(1);
    scene = engine.activeScene();
    using engine::Anchor;
    engine::GameObject* root = scene->CreateObject("Root");
    AddWidget<engine::Button>(*scene, "Play", root, Anchor::Center, {}, {})->onClick.AddListener([&] { ++clicks; });
    AddWidget<engine::Slider>(*scene, "SpeedSlider", root, Anchor::Center, {}, {})
        ->onValueChanged.AddListener([&](float v) { sliderValues.push_back(v); });
    AddWidget<engine::Toggle>(*scene, "Fisheye", root, Anchor::Center, {}, {});
    AddWidget<engine::InputField>(*scene, "NameField", root, Anchor::Center, {}, {})
        ->onEndEdit.AddListener([&](const std::string& t) { submitted.push_back(t); });
    AddWidget<engine::HoldButton>(*scene, "FreeCamUp", root, Anchor::Center, {}, {});
    AddWidget<engine::OnScreenStick>(*scene, "FreeCamStick", root, Anchor::Center, {}, {});
    AddWidget<engine::DragField>(*scene, "FreeCamDrag", root, Anchor::Center, {}, {});
    AddWidget<engine::Button>(*scene, "Hidden", root, Anchor::Center, {}, {})->gameObject()->SetActive(false);
  }
  template <class W>
  W* Get(const char* name) {
    return scene->Find(name)->GetComponent<W>();
  }
  ScriptedInput Script(const std::string& text) {
    std::string error;
    auto script = ScriptedInput::Parse(text, error);
    EXPECT_TRUE(script) << error;
    return script ? *script : ScriptedInput();
  }
};

TEST_F(ScriptedWidgets, SetsAndClicksHappenOnceAtTheLineStartAndHoldsLastTheWholeLine) {
  ScriptedInput script = Script(
      "{\"frames\": 3, \"set\": {\"SpeedSlider\": 0.5, \"Fisheye\": true, \"NameField\": \"Kim\"}, "
      "\"click\": [\"Play\", \"Play\"], \"hold\": \"FreeCamUp\", \"stick\": {\"FreeCamStick\": [0, 1]}, "
      "\"drag\": {\"FreeCamDrag\": [4, -2]}}\n"
      "{\"frames\": 1, \"click\": \"Fisheye\"}\n");
  std::string error;
  for (long frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(script.Apply(engine, frame, error)) << error;
    EXPECT_TRUE(Get<engine::HoldButton>("FreeCamUp")->pressed) << frame;
    EXPECT_EQ(Get<engine::OnScreenStick>("FreeCamStick")->value.y, 1) << frame;
    EXPECT_EQ(Get<engine::DragField>("FreeCamDrag")->delta.x, 4) << frame;
  }
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(sliderValues, std::vector<float>{0.5f});
  EXPECT_EQ(submitted, std::vector<std::string>{"Kim"});
  EXPECT_TRUE(Get<engine::Toggle>("Fisheye")->isOn());

  ASSERT_TRUE(script.Apply(engine, 3, error)) << error;  // the next line lets go and clicks the toggle
  EXPECT_FALSE(Get<engine::HoldButton>("FreeCamUp")->pressed);
  EXPECT_EQ(Get<engine::OnScreenStick>("FreeCamStick")->value.y, 0);
  EXPECT_EQ(Get<engine::DragField>("FreeCamDrag")->delta.x, 0);
  EXPECT_FALSE(Get<engine::Toggle>("Fisheye")->isOn());
}

TEST_F(ScriptedWidgets, AClickedHoldButtonIsDownForOneFrame) {
  ScriptedInput script = Script("{\"frames\": 2, \"click\": \"FreeCamUp\"}\n");
  std::string error;
  ASSERT_TRUE(script.Apply(engine, 0, error)) << error;
  EXPECT_TRUE(Get<engine::HoldButton>("FreeCamUp")->pressed);
  ASSERT_TRUE(script.Apply(engine, 1, error)) << error;
  EXPECT_FALSE(Get<engine::HoldButton>("FreeCamUp")->pressed);
}

TEST_F(ScriptedWidgets, WidgetsThatCannotBeReachedStopTheScriptWithTheirName) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"frames\": 1}\n{\"frames\": 1, \"click\": \"Paws\"}", "line 2: no widget named \"Paws\" in scene \"Editor\""},
      {"{\"frames\": 1, \"click\": \"Hidden\"}", "line 1: \"Hidden\" is hidden and cannot be clicked"},
      {"{\"frames\": 1, \"click\": \"SpeedSlider\"}", "line 1: \"SpeedSlider\" is not a widget that can be clicked"},
      {"{\"frames\": 1, \"hold\": \"Play\"}", "line 1: \"Play\" is not a widget that can be held"},
      {"{\"frames\": 1, \"set\": {\"SpeedSlider\": \"fast\"}}", "line 1: \"SpeedSlider\" cannot be set to \"fast\""},
      {"{\"frames\": 1, \"set\": {\"Fisheye\": 1}}", "line 1: \"Fisheye\" cannot be set to 1"},
      {"{\"frames\": 1, \"drag\": {\"FreeCamStick\": [1, 1]}}", "line 1: \"FreeCamStick\" is not a widget that can be dragged"},
  };
  for (auto [text, message] : cases) {
    ScriptedInput script = Script(text);
    std::string error;
    bool ok = true;
    for (long frame = 0; ok && frame < script.totalFrames(); ++frame) ok = script.Apply(engine, frame, error);
    EXPECT_FALSE(ok) << text;
    EXPECT_EQ(error, message) << text;
  }
  EXPECT_EQ(clicks, 0);
}
