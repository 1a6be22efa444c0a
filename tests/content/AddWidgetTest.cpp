/*
 * Wires widget events to methods of a target component through CallOn and checks what reaches the
 * target. Each test acts on the widgets as a player would, and the target writes every call into a
 * list owned by the fixture, so both the order and the arguments can be compared, even after the
 * target has been destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/AddWidget.h"
#include "engine/Engine.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

// Stands in for a menu or an editor that the builders wire widgets to.
struct Target : Component {
  std::vector<std::string>* calls = nullptr;  // kept outside, so it outlives the target
  void Refresh() { calls->push_back("Refresh"); }
  void Switch(int page) { calls->push_back("Switch " + std::to_string(page)); }
  void SetShown(bool on) { calls->push_back(on ? "SetShown on" : "SetShown off"); }
};

struct Builders : testing::Test {
  Engine engine;
  Scene* scene = nullptr;
  GameObject* root = nullptr;
  Target* target = nullptr;
  std::vector<std::string> calls;
  void SetUp() override {
    engine.RegisterScene(1, "UI", [](Scene&) {});
    engine.LoadSceneNow(1);
    scene = engine.activeScene();
    root = scene->CreateObject("Root");
    target = scene->CreateObject("Target")->AddComponent<Target>();
    // Must be set before any widget is used, since the target's methods write through this pointer
    // unchecked.
    target->calls = &calls;
  }
};

}  // namespace

TEST_F(Builders, ListenersPassBoundValuesAndTheEventsValueOnlyWhereTheMethodTakesIt) {
  Ref<Target> t(target);
  // The 2 is stored in the listener, as a click brings no value of its own.
  Button* page = AddButton(*scene, "Page", root, Anchor::Center, {}, {100, 40}, "Page", CallOn(t, &Target::Switch, 2));
  Toggle* toggle = AddWidget<Toggle>(*scene, "Shown", root, Anchor::Center, {}, {100, 40});
  // SetShown takes a bool, so it receives the toggle's new state.
  toggle->onValueChanged.AddListener(CallOn(t, &Target::SetShown));
  Slider* slider = AddWidget<Slider>(*scene, "Speed", root, Anchor::Center, {}, {100, 40});
  slider->onValueChanged.AddListener(CallOn(t, &Target::Refresh));  // the value is dropped
  EXPECT_EQ(page->label, "Page");

  page->Click();
  toggle->SetIsOn(true);
  toggle->SetIsOn(false);
  slider->SetValue(0.5f);
  EXPECT_EQ(calls, (std::vector<std::string>{"Switch 2", "SetShown on", "SetShown off", "Refresh"}));
}

TEST_F(Builders, AListenerDoesNothingOnceItsTargetIsGone) {
  Button* refresh = AddButton(*scene, "Refresh", root, Anchor::Center, {}, {100, 40}, "Refresh",
                              CallOn(Ref<Target>(target), &Target::Refresh));
  refresh->Click();
  scene->Destroy(target->gameObject());
  scene->FreeDestroyed();  // its memory is gone too
  // The listener still exists but its Ref no longer leads to a target, so the list keeps its
  // single entry from the first click.
  refresh->Click();
  EXPECT_EQ(calls, std::vector<std::string>{"Refresh"});
}
