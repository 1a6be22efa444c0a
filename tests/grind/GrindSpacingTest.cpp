// The grind's speed along a rail does not depend on how closely the rail's points lie: the time
// left over at each point carries into the next segment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GrindTestScene.h"

using engine::Vec3;

namespace {

struct Spacing {
  const char* name;
  float step;  // metres between the rail's points
};

class GrindSpacing : public testing::TestWithParam<Spacing> {};

TEST_P(GrindSpacing, RidesAtTheClampedSpeedWithoutJumps) {
  GrindTestScene::Layout layout;
  layout.railPoints.clear();
  const float length = 6;
  const int segments = static_cast<int>(length / GetParam().step + 0.5f);
  for (int i = 0; i <= segments; ++i) layout.railPoints.push_back({-3 + length * i / segments, 0, 0});
  layout.skaterPos = {-2.9f, 0, 0};
  GrindTestScene s(layout);
  s.skater->MaxSpeed = 6.5f;
  s.TouchWith({9, 0, 0});  // faster than the cap
  ASSERT_TRUE(s.follower->follow);
  ASSERT_FLOAT_EQ(s.follower->Speed, 6.5f);

  s.Frame();  // the body is placed on the path at the contact
  float before = s.body->transform().position().x;
  for (int i = 0; i < 30 && s.follower->follow; ++i) {
    s.Frame();
    if (!s.follower->follow) break;
    const float now = s.body->transform().position().x;
    EXPECT_NEAR((now - before) / GrindTestScene::kFrame, 6.5f, 0.05f) << "frame " << i;
    before = now;
  }
}

INSTANTIATE_TEST_SUITE_P(Rails, GrindSpacing,
                         testing::Values(Spacing{"PointsSixCentimetresApart", 0.06f},
                                         Spacing{"PointsTwelveCentimetresApart", 0.12f},
                                         Spacing{"PointsHalfAMetreApart", 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
