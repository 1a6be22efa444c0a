/*
 * Feeds small scripts, one JSON object per line, to ScriptedInput and checks both halves of its
 * work: Parse turns the text into steps or an error naming the line, and Apply acts out one frame
 * on the widgets of the engine's active scene. The parsing tests need no engine. The others build
 * a scene of widgets first, call Apply with frame numbers rising from 0, and read the outcome from
 * widget state, from recording listeners or from the error text. Frame numbers run on from line to
 * line, and a frame past the last line is still valid: it lets go of whatever was held.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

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
  // The blank line adds no step, so the total is 2 + 3 = 5 and the second step covers frames 2 to
  // 4.
  EXPECT_EQ(script->totalFrames(), 5);
  EXPECT_EQ(script->StepForFrame(0).ry, -1);
  EXPECT_TRUE(script->StepForFrame(1).push);
  // Frame 2 is the first of the second step. That line does not mention "ry", so it is back at 0:
  // a step inherits nothing from the one before.
  EXPECT_EQ(script->StepForFrame(2).ry, 0);
  EXPECT_EQ(script->StepForFrame(4).lx, -0.5f);
  EXPECT_EQ(script->StepForFrame(4).axes.at("RTrigger"), 1);
  EXPECT_EQ(script->StepForFrame(4).buttons, std::vector<std::string>{"Respawn"});
  // Frame 5 equals totalFrames, one past the end, and must give a neutral step instead of
  // repeating the last one.
  EXPECT_EQ(script->StepForFrame(5).lx, 0);
  EXPECT_FALSE(script->StepForFrame(5).push);
}

TEST(ScriptedInput, MalformedLinesAreNamed) {
  // Each pair is a script and the text its error must contain. The first case has a good line
  // ahead of the bad one, which shows that the error counts lines from 1 and names the faulty one.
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
    // Only part of the message is compared, so it may carry further detail around the expected
    // text.
    EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
  }
}

// A small screen of every widget kind a script can reach, with what each one was told.
struct ScriptedWidgets : testing::Test {
  engine::Engine engine;
  // Set by SetUp once the scene is loaded. The engine must outlive every use of it.
  engine::Scene* scene = nullptr;
  int clicks = 0;
  // Keeps each value the listener was given, so a set repeated on later frames would show as extra
  // entries even though the slider ends at the same value.
  std::vector<float> sliderValues;
  std::vector<std::string> submitted;
  void SetUp() override {
    // The scene builder is empty because the widgets are added after loading. The name "Editor"
    // matters: the error for an unknown widget quotes it.
    engine.RegisterScene(1, "Editor", [](engine::Scene&) {});
    engine.LoadSceneNow(1);
    scene = engine.activeScene();
    using engine::Anchor;
    // Tests that add widgets of their own find this parent again by the name "Root".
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
    // The object is switched off but stays in the scene, so a script that clicks it must be told
    // it is hidden, not that no such widget exists.
    AddWidget<engine::Button>(*scene, "Hidden", root, Anchor::Center, {}, {})->gameObject()->SetActive(false);
  }
  // The name must belong to an object in the scene, since the result of Find is used without a
  // check.
  template <class W>
  W* Get(const char* name) {
    return scene->Find(name)->GetComponent<W>();
  }
  // For scripts that are meant to parse. ASSERT_TRUE cannot be used in a function that returns a
  // value, so a failed parse is recorded with EXPECT_TRUE and an empty script is handed back.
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
  // Frames 0 to 2 all belong to the first line. The held button, the stick and the drag must be in
  // force on each of them, and the drag's delta stays 4 per frame instead of adding up to 12.
  for (long frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(script.Apply(engine, frame, error)) << error;
    EXPECT_TRUE(Get<engine::HoldButton>("FreeCamUp")->pressed) << frame;
    EXPECT_EQ(Get<engine::OnScreenStick>("FreeCamStick")->value.y, 1) << frame;
    EXPECT_EQ(Get<engine::DragField>("FreeCamDrag")->delta.x, 4) << frame;
  }
  // "Play" is listed twice, so two clicks are right. If clicks were repeated on every frame of the
  // line, there would be 6 by now.
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(sliderValues, std::vector<float>{0.5f});
  EXPECT_EQ(submitted, std::vector<std::string>{"Kim"});
  EXPECT_TRUE(Get<engine::Toggle>("Fisheye")->isOn());

  ASSERT_TRUE(script.Apply(engine, 3, error)) << error;  // the next line lets go and clicks the toggle
  EXPECT_FALSE(Get<engine::HoldButton>("FreeCamUp")->pressed);
  EXPECT_EQ(Get<engine::OnScreenStick>("FreeCamStick")->value.y, 0);
  EXPECT_EQ(Get<engine::DragField>("FreeCamDrag")->delta.x, 0);
  // The set on the first line turned the toggle on, so this one click turns it off.
  EXPECT_FALSE(Get<engine::Toggle>("Fisheye")->isOn());
}

// What the scene's widget listeners (the menus' click sounds) hear.
struct UseLog : engine::WidgetListener {
  std::vector<std::string> heard;
  void OnWidgetUsed(const engine::Widget& w, engine::WidgetUse use) override {
    // Indexed by the numeric value of the use, so these names must stay in the order of the enum's
    // values, from 0 for "press" to 4 for "choose".
    static const char* kUses[] = {"press", "on", "off", "slide", "choose"};
    heard.push_back(w.gameObject()->name + " " + kUses[int(use)]);
  }
};

TEST_F(ScriptedWidgets, AScriptUsesTheControlsAsThePlayerDoesSoTheyAreHeard) {
  // Adding the component to an object in the scene is all it takes for it to be told; the test
  // registers it nowhere else.
  UseLog* log = scene->CreateObject("Listener")->AddComponent<UseLog>();
  AddWidget<engine::Dropdown>(*scene, "Quality", scene->Find("Root"), engine::Anchor::Center, {}, {})
      ->AddOptions({"low", "high"});
  ScriptedInput script = Script(
      "{\"frames\": 1, \"set\": {\"SpeedSlider\": 0.5, \"Fisheye\": true, \"Quality\": 1}, "
      "\"click\": \"Play\"}\n"
      "{\"frames\": 1, \"click\": \"Fisheye\", \"set\": {\"SpeedSlider\": 0.5, \"Quality\": 1}}\n");
  std::string error;
  ASSERT_TRUE(script.Apply(engine, 0, error)) << error;
  // The sets are heard in the order of the widgets' names, not in the order written, and the click
  // comes after them all.
  EXPECT_EQ(log->heard, (std::vector<std::string>{"Fisheye on", "Quality choose", "SpeedSlider slide", "Play press"}));
  log->heard.clear();
  // Setting what a control already shows changes nothing and is not heard.
  ASSERT_TRUE(script.Apply(engine, 1, error)) << error;
  // Fisheye was turned on in frame 0, so the click is heard as "off".
  EXPECT_EQ(log->heard, std::vector<std::string>{"Fisheye off"});
}

TEST_F(ScriptedWidgets, AClickedHoldButtonIsDownForOneFrame) {
  // The line lasts two frames, so frame 1 still belongs to it. A click must let go by then, where
  // a "hold" would keep the button down.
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
      {"{\"frames\": 1, \"set\": {\"SpeedSlider\": \"fast\"}}",
       "line 1: \"SpeedSlider\" cannot be set to \"fast\": it takes a number"},
      {"{\"frames\": 1, \"set\": {\"Fisheye\": 1}}", "line 1: \"Fisheye\" cannot be set to 1: it takes true or false"},
      {"{\"frames\": 1, \"drag\": {\"FreeCamStick\": [1, 1]}}",
       "line 1: \"FreeCamStick\" is not a widget that can be dragged"},
  };
  for (auto [text, message] : cases) {
    ScriptedInput script = Script(text);
    std::string error;
    bool ok = true;
    // Stops at the first frame that fails, so the error compared below comes from that frame.
    for (long frame = 0; ok && frame < script.totalFrames(); ++frame) ok = script.Apply(engine, frame, error);
    EXPECT_FALSE(ok) << text;
    EXPECT_EQ(error, message) << text;
  }
  // Holding "Play" was refused and must not have counted as a click.
  EXPECT_EQ(clicks, 0);
}

namespace {
// The scene must already hold an object named "Root". Place and size stay at their defaults
// because scripts reach widgets by name.
template <class W>
W* AddKind(engine::Scene& scene, const char* name) {
  return AddWidget<W>(scene, name, scene.Find("Root"), engine::Anchor::Center, {}, {});
}
}  // namespace

// One widget of every kind, each named after its kind, and every thing a script can do to a
// widget: each kind takes what a finger could do to it, with a value of its own type, and
// refuses the rest with a message that names it.
TEST(ScriptedWidgetKinds, EveryKindTakesWhatAFingerCouldDoAndRefusesTheRestByName) {
  using namespace engine;
  Engine engine;
  engine.RegisterScene(1, "Kinds", [](Scene&) {});
  engine.LoadSceneNow(1);
  Scene& scene = *engine.activeScene();
  scene.CreateObject("Root");
  AddKind<Text>(scene, "Text");
  AddKind<Image>(scene, "Image");
  AddKind<RawImage>(scene, "RawImage");
  int clicks = 0;
  AddKind<Button>(scene, "Button")->onClick.AddListener([&] { ++clicks; });
  Slider* slider = AddKind<Slider>(scene, "Slider");
  // With the top at 10, the 1 that the script sets lies inside the range, so the check cannot pass
  // through clamping.
  slider->SetMax(10);
  Toggle* toggle = AddKind<Toggle>(scene, "Toggle");
  Dropdown* list = AddKind<Dropdown>(scene, "Dropdown");
  // Three entries make index 1 a valid choice that differs from the resting 0.
  list->AddOptions({"a", "b", "c"});
  InputField* field = AddKind<InputField>(scene, "InputField");
  VirtualJoystick* joystick = AddKind<VirtualJoystick>(scene, "VirtualJoystick");
  HoldButton* hold = AddKind<HoldButton>(scene, "HoldButton");
  OnScreenStick* stick = AddKind<OnScreenStick>(scene, "OnScreenStick");
  DragField* drag = AddKind<DragField>(scene, "DragField");
  AddKind<InputOverlay>(scene, "InputOverlay");

  struct Action {
    const char* name;
    // A printf format with exactly one %s. The line lasts one frame, so frame 0 acts and frame 1
    // is past the end.
    const char* line;   // %s: the widget's name
    const char* verb;   // in "is not a widget that can ..."
    const char* value;  // for a set: the value as the message shows it
  };
  const Action actions[] = {
      {"set number", "{\"frames\": 1, \"set\": {\"%s\": 1}}", "be set", "1"},
      {"set flag", "{\"frames\": 1, \"set\": {\"%s\": true}}", "be set", "true"},
      {"set text", "{\"frames\": 1, \"set\": {\"%s\": \"Kim\"}}", "be set", "\"Kim\""},
      {"click", "{\"frames\": 1, \"click\": \"%s\"}", "be clicked", nullptr},
      {"hold", "{\"frames\": 1, \"hold\": \"%s\"}", "be held", nullptr},
      {"push", "{\"frames\": 1, \"stick\": {\"%s\": [0, 1]}}", "be pushed", nullptr},
      {"drag", "{\"frames\": 1, \"drag\": {\"%s\": [4, -2]}}", "be dragged", nullptr},
  };
  struct Kind {
    const char* name;
    // The keys must match the names in the actions table exactly. An action without an entry is
    // expected to be refused.
    std::map<std::string, std::function<bool()>> takes;  // action -> what it did
    // Null when the kind takes no "set" at all, which also decides the wording of the refusal.
    const char* valueKind = nullptr;                     // what its "set" takes
  };
  // The checks capture by reference, so they read the widgets as they stand after the action, not
  // as they were when this table was built.
  const Kind kinds[] = {
      {"Text", {}},
      {"Image", {}},
      {"RawImage", {}},
      {"Button", {{"click", [&] { return clicks == 1; }}}},
      {"Slider", {{"set number", [&] { return slider->value() == 1; }}}, "a number"},
      {"Toggle",
       {{"set flag", [&] { return toggle->isOn(); }}, {"click", [&] { return toggle->isOn(); }}},
       "true or false"},
      {"Dropdown", {{"set number", [&] { return list->value() == 1; }}}, "a number"},
      {"InputField", {{"set text", [&] { return field->text() == "Kim"; }}}, "a text"},
      {"VirtualJoystick", {{"push", [&] { return joystick->Vertical() == 1; }}}},
      {"HoldButton", {{"click", [&] { return hold->pressed; }}, {"hold", [&] { return hold->pressed; }}}},
      {"OnScreenStick", {{"push", [&] { return stick->value.y == 1; }}}},
      {"DragField", {{"drag", [&] { return drag->delta.x == 4; }}}},
      {"InputOverlay", {}},
  };
  for (const Kind& kind : kinds)
    for (const Action& action : actions) {
      // Every cell starts from rest.
      clicks = 0;
      // The setters without notification put lasting values back without calling listeners. Held
      // input needs no reset here, since each cell ends by letting go.
      slider->SetValueWithoutNotify(0);
      toggle->SetIsOnWithoutNotify(false);
      list->SetValueWithoutNotify(0);
      field->SetText("");
      char line[200];
      std::snprintf(line, sizeof line, action.line, kind.name);
      std::string error;
      auto script = ScriptedInput::Parse(line, error);
      // Parsing succeeds even for a pair that will be refused, because Parse is given only the
      // text and cannot tell what kind of widget a name belongs to.
      ASSERT_TRUE(script) << error;
      const bool ok = script->Apply(engine, 0, error);
      const std::string cell = std::string(kind.name) + " / " + action.name;
      auto taken = kind.takes.find(action.name);
      if (taken != kind.takes.end()) {
        EXPECT_TRUE(ok) << cell << ": " << error;
        EXPECT_TRUE(taken->second()) << cell;
      } else if (action.value && kind.valueKind) {
        // The kind can be set, but not with this type: Toggle with "set number" gives "cannot be
        // set to 1: it takes true or false".
        EXPECT_EQ(error, "line 1: \"" + std::string(kind.name) + "\" cannot be set to " + action.value + ": it takes " +
                             kind.valueKind)
            << cell;
      } else {
        // The kind does not know the action at all: Button with "set number" gives "is not a
        // widget that can be set", and so does Slider with "click", ending in "be clicked".
        EXPECT_EQ(error, "line 1: \"" + std::string(kind.name) + "\" is not a widget that can " + action.verb) << cell;
      }
      std::string released;
      // This must succeed after a refused action too, and the next cell relies on it because all
      // cells share the same widgets.
      ASSERT_TRUE(script->Apply(engine, 1, released)) << released;  // after the script: everything lets go
      EXPECT_FALSE(hold->pressed) << cell;
      EXPECT_EQ(stick->value.y, 0) << cell;
      EXPECT_EQ(joystick->Vertical(), 0) << cell;
      EXPECT_EQ(drag->delta.x, 0) << cell;
    }
}

// Numbers far outside a list or a slider's range stand at its ends rather than wrapping.
TEST_F(ScriptedWidgets, HugeNumbersSetTheEndsOfAListOrASlider) {
  auto* list = AddWidget<engine::Dropdown>(*scene, "ReplayList", scene->Find("Root"), engine::Anchor::Center, {}, {});
  list->AddOptions({"a", "b", "c"});
  auto* slider = Get<engine::Slider>("SpeedSlider");
  slider->SetMax(2);
  std::string error;
  // 1e300 is far beyond what an int or a float can hold, so a plain conversion would give no
  // usable index or value.
  ScriptedInput script = Script(
      "{\"frames\": 1, \"set\": {\"ReplayList\": 1e300, \"SpeedSlider\": 1e300}}\n"
      "{\"frames\": 1, \"set\": {\"ReplayList\": -1e300, \"SpeedSlider\": -1e300}}\n");
  ASSERT_TRUE(script.Apply(engine, 0, error)) << error;
  // The last of three entries has index 2, and the slider's top was set to 2 as well.
  EXPECT_EQ(list->value(), 2);
  EXPECT_EQ(slider->value(), 2);
  ASSERT_TRUE(script.Apply(engine, 1, error)) << error;
  EXPECT_EQ(list->value(), 0);
  EXPECT_EQ(slider->value(), 0);
}
