// Widgets of a scene take their upright places while the screen stands upright and their own
// ones again when it turns back; one added while the screen is upright goes to its upright place
// at once.
#include "engine/ui/UprightLayout.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"

using namespace engine;

namespace {

TEST(UprightLayoutTest, WidgetsFollowTheScreensShapeAndLateOnesStartInTheirPlace) {
  Engine engine;
  Button* early = nullptr;
  Scene* scene = nullptr;
  const UprightLayout::Place upright{Anchor::Bottom, {0, -100}, {680, 60}};
  engine.RegisterScene(1, "Screen", [&](Scene& s) {
    scene = &s;
    early = s.CreateObject("Early")->AddComponent<Button>();
    early->anchor = Anchor::TopLeft;
    early->offset = {200, 50};
    early->size = {300, 40};
    UprightLayout::Of(s).Add(early, upright);
  });
  ASSERT_TRUE(engine.LoadSceneNow(1));
  engine.RunFrame(1 / 60.0);
  EXPECT_EQ(early->anchor, Anchor::TopLeft);

  engine.platform().SetScreenSize({720, 1280});
  engine.RunFrame(1 / 60.0);
  EXPECT_EQ(early->anchor, Anchor::Bottom);
  EXPECT_EQ(early->offset, upright.offset);
  EXPECT_EQ(early->size, upright.size);

  // Built while the screen stands upright (a list filled later): upright from its first frame.
  Button* late = scene->CreateObject("Late")->AddComponent<Button>();
  late->anchor = Anchor::Right;
  late->offset = {-100, 0};
  UprightLayout::Of(*scene).Add(late, {Anchor::Top, {0, 80}, {400, 40}});
  EXPECT_EQ(late->anchor, Anchor::Top);
  EXPECT_EQ(late->offset, Vec2(0, 80));

  engine.platform().SetScreenSize({1280, 720});
  engine.RunFrame(1 / 60.0);
  EXPECT_EQ(early->anchor, Anchor::TopLeft);
  EXPECT_EQ(early->offset, Vec2(200, 50));
  EXPECT_EQ(early->size, Vec2(300, 40));
  EXPECT_EQ(late->anchor, Anchor::Right);
  EXPECT_EQ(late->offset, Vec2(-100, 0));
}

}  // namespace
