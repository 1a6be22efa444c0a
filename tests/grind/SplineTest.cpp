#include "grind/Spline.h"

#include <gtest/gtest.h>

#include <string>

#include "GrindTestScene.h"

using engine::Vec3;

namespace {

TEST(SplineDetection, StartCopiesChildPositionsInChildOrder) {
  GrindTestScene::Layout layout;
  layout.railPoints = {{-2, 0, 0}, {0, 0.5f, 0}, {2, 0, 1}};
  layout.skaterPos = {0, 5, 0};  // away from the rail
  GrindTestScene s(layout);
  ASSERT_EQ(s.rail->points.size(), 3u);
  ASSERT_EQ(s.rail->transforms.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.rail->points[i], layout.railPoints[i]);
    EXPECT_EQ(s.rail->transforms[i].Get(), s.rail->gameObject()->child(i));
  }
  EXPECT_EQ(s.rail->player.Get(), s.skater);
}

TEST(SplineDetection, PathsWithoutASegmentNeverHandOver) {
  struct Case {
    const char* name;
    std::vector<Vec3> points;
  };
  const Case cases[] = {
      {"no child", {}},
      {"one child at the skater", {{0.5f, 0, 0}}},
      {"two children at one place, inside the skater", {{0.5f, 0, 0}, {0.5f, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GrindTestScene::Layout layout;
    layout.railPoints = c.points;
    GrindTestScene s(layout);
    for (int i = 0; i < 5; ++i) s.TouchWith({3, 0, 0});
    EXPECT_FALSE(s.skater->IsGrinding);
    EXPECT_FALSE(s.follower->follow);
  }
}

TEST(SplineDetection, LowestTouchedSegmentWinsAndDistanceIsFromItsFirstPoint) {
  GrindTestScene::Layout layout;
  layout.railPoints = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  layout.skaterPos = {2.9f, 0, 0};
  layout.skaterHalfSize = 0.2f;  // reaches across point 3 into segment 3
  GrindTestScene s(layout);
  // Moving against the point order: the grind starts from point 3 of segment 2..3.
  s.TouchWith({-3, 0, 0});
  ASSERT_TRUE(s.follower->follow);
  EXPECT_EQ(s.follower->currentPoint, 3);
  EXPECT_FALSE(s.follower->Forward);
  // Contact 0.69 m from point 2 along the 1 m segment: 0.31 of the way from point 3.
  const float fraction = (s.Now() - s.follower->timeStarted) / s.follower->duration;
  EXPECT_NEAR(fraction, 1 - (0.7f - Spline::kSweepRadius), 0.01f);
}

TEST(SplineDetection, NearerColliderOnAnotherLayerHidesTheSkaterOnThatSegmentOnly) {
  // Segment 0 runs along x through a blocker and then the skater; segment 1 comes back from
  // the far side and meets the skater before the blocker.
  struct Case {
    int blockerLayer;  // -1: no blocker
    int grindPoint;
  };
  for (Case c : {Case{-1, 0}, Case{0, 1}, Case{9, 1}}) {
    SCOPED_TRACE("blocker layer " + std::to_string(c.blockerLayer));
    GrindTestScene::Layout layout;
    layout.railPoints = {{0, 0, 0}, {2, 0, 0}, {0, 0, 0.1f}};
    layout.skaterPos = {1, 0, 0};
    layout.skaterHalfSize = 0.2f;
    if (c.blockerLayer >= 0)
      layout.extra = [layer = c.blockerLayer](engine::Scene& scene) {
        engine::GameObject* b = scene.CreateObject("Blocker");
        b->SetLayer(layer);
        b->transform().SetPosition({0.5f, 0, 0});
        b->AddComponent<engine::BoxCollider>(Vec3(0.1f, 0.4f, 0.4f));
      };
    GrindTestScene s(layout);
    s.TouchWith({0, 0, 0});
    ASSERT_TRUE(s.follower->follow);
    EXPECT_EQ(s.follower->currentPoint, c.grindPoint);
    EXPECT_TRUE(s.follower->Forward);
  }
}

TEST(SplineDetection, HandOverWritesContactFieldsAndLogsTheBodyPosition) {
  GrindTestScene s;
  engine::LogCapture log;
  s.follower->lastGrindTime = s.Now();  // refuse, so only the hand-over itself shows
  s.TouchWith({3, 0, 0});
  EXPECT_FALSE(s.follower->follow);
  EXPECT_EQ(s.follower->ContactPoint, Vec3(0.5f, 0, 0));
  EXPECT_EQ(s.follower->OldRot, s.skater->transform().rotation());
  EXPECT_TRUE(log.Contains("(0.5, 0, 0)"));
}

TEST(SplineDetection, MovingChildrenAfterStartChangesNothing) {
  GrindTestScene s;
  s.rail->gameObject()->child(1)->transform().SetPosition({2, 10, 0});
  s.rail->gameObject()->child(0)->transform().SetPosition({-2, 10, 0});
  s.TouchWith({3, 0, 0});
  ASSERT_TRUE(s.follower->follow);
  EXPECT_EQ(s.rail->points[1], Vec3(2, 0, 0));
  s.Frame();
  // Seated on the path where it lay at start (across it, on the deck), not 10 m up.
  EXPECT_NEAR(s.body->transform().position().y, -(Spline::kPathClearance + s.follower->DeckSeat), 1e-4f);
}

// An ollie onto a rail's end lands the board over the path's first point: the sweep that starts
// inside the board cannot see it, the rail still hands over the grind.
TEST(SplineDetection, ABoardAstrideThePathsFirstPointIsFound) {
  GrindTestScene::Layout layout;
  layout.skaterPos = {-2, 0, 0};  // on the first point of the rail from (-2, 0, 0) to (2, 0, 0)
  layout.skaterHalfSize = 0.2f;
  GrindTestScene s(layout);
  s.TouchWith({3, 0, 0});
  ASSERT_TRUE(s.follower->follow);
  EXPECT_EQ(s.follower->currentPoint, 0);
  EXPECT_TRUE(s.follower->Forward);
}

}  // namespace
