// Leaving a grind leaves the rail behind: the rail just left cannot carry the skater again until
// he has been clear of it; and a follower with no body to carry refuses the grind.
#include <gtest/gtest.h>

#include "GrindTestScene.h"

using engine::Vec3;

// A hop off a ledge that lands straight back on it: the same rail refuses the skater, however
// long after, until a frame in which its sweep does not find him; then it takes him again.
TEST(GrindLeave, TheRailJustLeftWaitsUntilTheSkaterIsClearOfIt) {
  GrindTestScene s;
  s.TouchWith({3, 0, 0});
  ASSERT_TRUE(s.follower->follow);
  s.follower->StopFollow();  // a pop: the skater is still touching the rail
  s.body->SetVelocity(Vec3::Zero());
  s.skater->transform().SetPosition({0.5f, 0, 0});
  for (int i = 0; i < 64; ++i) {  // a whole second on the rail, past the grind delay
    s.TouchWith({-1, 0, 0});
    ASSERT_FALSE(s.follower->follow) << "grabbed again at frame " << i;
    ASSERT_FALSE(s.skater->IsGrinding);
  }
  s.skater->transform().SetPosition({0.5f, 1, 0});  // up and away from the rail
  s.Frame();
  s.skater->transform().SetPosition({0.5f, 0, 0});  // and back onto it
  s.TouchWith({-1, 0, 0});
  EXPECT_TRUE(s.follower->follow) << "a new grind on the rail once the skater had left it";
}

TEST(GrindLeave, FollowerWithoutABodyRefusesAndClearsTheGrindFlag) {
  GrindTestScene s;
  s.follower->rb.Reset(nullptr);
  s.TouchWith({3, 0, 0});
  EXPECT_FALSE(s.follower->follow);
  EXPECT_FALSE(s.skater->IsGrinding);
}
