// The editor's widgets in a whole park: what they show follows the replay across a respawn.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "menus/MenuTestScenes.h"
#include "replay/Replay.h"

namespace {

class EditorInAPark : public menutest::MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    menutest::RegisterFlatPark(engine, park);
    // Settings::Arcade is shared by the whole process, so it is set here and not taken as another
    // test left it.
    Settings::Arcade = false;
    ASSERT_TRUE(engine.LoadSceneNow(1));
  }
  // Sixty frames make one second of game time.
  void Skate(int frames) {
    for (int i = 0; i < frames; ++i) engine.RunFrame(1 / 60.0);
  }
  ParkFile park;
};

TEST_F(EditorInAPark, AfterARespawnThePreviewToggleShowsPreviewOff) {
  Skate(60);
  Click("Pause");
  Click("ReplayEditor");
  Replay& replay = *scene().FindComponent<Replay>();
  ASSERT_TRUE(replay.InReplayEditor());
  Widget<engine::Toggle>("Preview").SetIsOn(true);
  ASSERT_TRUE(replay.PreviewMode);
  Click("ExitEditor");
  Click("Pause");
  Click("Respawn");
  // The reference taken before the respawn is read again here, so the test relies on the Replay
  // component outliving it.
  ASSERT_FALSE(replay.PreviewMode) << "a respawn starts a new recording";
  Skate(60);
  Click("Pause");
  Click("ReplayEditor");
  ASSERT_TRUE(replay.InReplayEditor());
  // The toggle was switched on by hand earlier, so it has to be brought back in line with the
  // replay.
  EXPECT_FALSE(Widget<engine::Toggle>("Preview").isOn()) << "the toggle shows the replay's preview mode";
}

}  // namespace
