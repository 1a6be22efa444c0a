// Every screen of the game on landscape and upright windows, desktops' and phones': each widget
// on screen (a backdrop may cover it all), nothing a finger presses over another, no text or
// picture over a control, and on a phone everything a thumb presses at least 44 CSS pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/GameScenes.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"
#include "menus/ArcadePanel.h"
#include "profile/ProfileTestSupport.h"

using namespace engine;

namespace {

struct Rect {
  Vec2 min, max;
  bool Overlaps(const Rect& o, float slack) const {
    return min.x < o.max.x - slack && o.min.x < max.x - slack && min.y < o.max.y - slack && o.min.y < max.y - slack;
  }
};
Rect OnScreen(const Widget& w, Vec2 screen) {
  Vec2 half = w.ScreenSize(screen) * 0.5f;
  return {w.ScreenCenter(screen) - half, w.ScreenCenter(screen) + half};
}
bool Pressable(const Widget& w) { return ThumbPresses(w); }
bool Within(const GameObject* child, const GameObject* parent) {
  for (const GameObject* o = child; o; o = o->parent())
    if (o == parent) return true;
  return false;
}

struct View {
  const char* name;
  int scene;
  std::function<void(Scene&)> open;  // from the scene's start to the screen looked at
};
// A picture (a park's photo, a clip) is content like a text; a plain coloured image is a panel.
bool Picture(const Widget& w) {
  if (auto* i = dynamic_cast<const Image*>(&w)) return bool(i->texture);
  if (auto* r = dynamic_cast<const RawImage*>(&w)) return bool(r->texture);
  return false;
}
// Some skating first, so that the replay editor has a recording to open.
void Skate(Scene& s) {
  for (int i = 0; i < 90; ++i) s.engine().RunFrame(1 / 60.0);
}
void Click(Scene& s, const char* name) {
  GameObject* o = s.Find(name);
  ASSERT_NE(o, nullptr) << name;
  o->GetComponent<Button>()->Click();
}
const View kViews[] = {
    {"NamePrompt", 0, [](Scene&) {}},
    {"MainPage", 0, [](Scene& s) { Click(s, "NameOk"); }},
    {"SettingsPage", 0, [](Scene& s) { Click(s, "NameOk"), Click(s, "SettingsPage"); }},
    {"CustomizePage", 0, [](Scene& s) { Click(s, "NameOk"), Click(s, "CustomizePage"); }},
    {"GoalsPage", 0, [](Scene& s) { Click(s, "NameOk"), Click(s, "GoalsPage"); }},
    {"ParkHud", 1, [](Scene&) {}},
    {"Pause", 1, [](Scene& s) { Skate(s), Click(s, "Pause"); }},
    {"ReplayEditor", 1, [](Scene& s) { Skate(s), Click(s, "Pause"), Click(s, "ReplayEditor"); }},
    {"Results", 1, [](Scene& s) { s.FindComponent<ArcadePanel>()->Show(120, 2, 80, true); }},
};

struct Window {
  const char* name;
  Vec2 size;
};
// Desktop windows in pixels, phones in the browser's CSS pixels (the size the game lays out in):
// 915x412 at a pixel ratio of 2.625, 844x390 at 3, and upright the same phones and a 720x1280
// screen at 2.
const Window kWindows[] = {{"Landscape1280x720", {1280, 720}},  {"Landscape2400x1080", {2400, 1080}},
                           {"Upright1080x2400", {1080, 2400}},  {"Upright720x1280", {720, 1280}},
                           {"Phone915x412", {915, 412}},        {"Phone844x390", {844, 390}},
                           {"PhoneUpright412x915", {412, 915}}, {"PhoneUpright390x844", {390, 844}},
                           {"PhoneUpright360x640", {360, 640}}};

class ScreenLayout : public profiletest::DataFolderTest,
                     public testing::WithParamInterface<std::tuple<View, Window>> {};

TEST_P(ScreenLayout, FitsWithoutOverlap) {
  const auto& [view, window] = GetParam();
  const Vec2 screen = window.size;
  std::string error;
  ASSERT_TRUE(RegisterGameScenes(engine, SceneOptions{}, error)) << error;
  engine.platform().SetScreenSize(screen);
  ASSERT_TRUE(engine.LoadSceneNow(view.scene));
  engine.RunFrame(1 / 60.0);
  view.open(*engine.activeScene());
  for (int i = 0; i < 3; ++i) engine.RunFrame(1 / 60.0);

  struct Seen {
    const Widget* widget;
    std::string name;
    Rect rect;
  };
  std::vector<Seen> seen;
  for (Widget* w : engine.activeScene()->Registered<Widget>())
    if (w->IsAlive() && w->enabled() && w->visible()) {
      if (auto* t = dynamic_cast<const Text*>(w); t && t->text.empty()) continue;  // draws nothing
      seen.push_back({w, w->gameObject()->name, OnScreen(*w, screen)});
    }
  ASSERT_FALSE(seen.empty());
  const float slack = 0.5f;
  for (const Seen& s : seen) {
    const bool backdrop =
        s.rect.min.x <= 0 && s.rect.min.y <= 0 && s.rect.max.x >= screen.x && s.rect.max.y >= screen.y;
    if (backdrop || dynamic_cast<const DragField*>(s.widget)) continue;
    EXPECT_TRUE(s.rect.min.x >= -slack && s.rect.min.y >= -slack && s.rect.max.x <= screen.x + slack &&
                s.rect.max.y <= screen.y + slack)
        << s.name << " leaves the screen: " << s.rect.min.x << "," << s.rect.min.y << " .. " << s.rect.max.x << ","
        << s.rect.max.y;
  }
  // What a thumb presses on a phone is at least 44 CSS pixels each way.
  if (Widget::PhoneScreen(screen)) {
    for (const Seen& s : seen) {
      if (!Pressable(*s.widget)) continue;
      EXPECT_TRUE(s.rect.max.x - s.rect.min.x >= 44 - slack && s.rect.max.y - s.rect.min.y >= 44 - slack)
          << s.name << " is " << s.rect.max.x - s.rect.min.x << "x" << s.rect.max.y - s.rect.min.y
          << " CSS pixels, under a thumb's 44";
    }
  }
  for (size_t i = 0; i < seen.size(); ++i)
    for (size_t j = i + 1; j < seen.size(); ++j) {
      const Seen &a = seen[i], &b = seen[j];
      const bool pa = Pressable(*a.widget), pb = Pressable(*b.widget);
      const bool text = dynamic_cast<const Text*>(a.widget) || dynamic_cast<const Text*>(b.widget) ||
                        Picture(*a.widget) || Picture(*b.widget);
      if (!(pa && pb) && !(text && (pa || pb))) continue;
      // A caption on its own control is meant to be there.
      if (Within(a.widget->gameObject(), b.widget->gameObject()) ||
          Within(b.widget->gameObject(), a.widget->gameObject()))
        continue;
      EXPECT_FALSE(a.rect.Overlaps(b.rect, slack)) << a.name << " overlaps " << b.name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenLayout,
                         testing::Combine(testing::ValuesIn(kViews), testing::ValuesIn(kWindows)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
