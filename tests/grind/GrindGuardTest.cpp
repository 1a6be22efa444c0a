// The grind's deliberate guards: hand-overs and starts that name no segment, missing parts,
// a path that goes away mid-grind and points that coincide. None may leave the skater stuck
// with the grind flag set, hanging in the air or at a position that is not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "GrindTestScene.h"
#include "engine/GameObject.h"

using engine::Vec3;

namespace {

// One way of upsetting a grind, run by the parameterised test below against a scene of its own.
struct Guard {
  const char* name;
  // Left empty, the scene keeps the rail its layout comes with.
  std::vector<Vec3> railPoints;
  // What happens to the level once it runs.
  std::function<void(GrindTestScene&)> act;
  // The state expected right after act returns. Even where it is true, the test still requires the
  // grind to end by itself within 120 frames.
  bool grindsAfterwards;
};
// GoogleTest finds this by argument type, so a failing case is reported by its name instead of a
// dump of the struct's bytes.
void PrintTo(const Guard& g, std::ostream* os) { *os << g.name; }

class GrindGuard : public testing::TestWithParam<Guard> {};

TEST_P(GrindGuard, LeavesTheSkaterFree) {
  const Guard& g = GetParam();
  GrindTestScene::Layout layout;
  if (!g.railPoints.empty()) layout.railPoints = g.railPoints;
  GrindTestScene s(layout);
  engine::LogCapture log;  // the refusals are warnings, not failures
  g.act(s);
  // The skater's flag and the follower's must agree; one left set without the other is a skater
  // stuck in a grind that nothing moves along.
  EXPECT_EQ(s.skater->IsGrinding, g.grindsAfterwards);
  EXPECT_EQ(s.follower->follow, g.grindsAfterwards);
  // Cases that end with no grind skip this loop, since follow is already false; a running grind
  // gets up to 120 frames to finish.
  for (int i = 0; i < 120 && s.follower->follow; ++i) s.Frame();
  EXPECT_FALSE(s.follower->follow) << "the grind never ended";
  EXPECT_FALSE(s.skater->IsGrinding);
  const Vec3 p = s.body->transform().position();
  // A direction taken between two coinciding points has no length, and dividing by that would give
  // a NaN or infinite position, which isfinite rejects.
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// The last argument turns each name into part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Grind, GrindGuard,
    testing::Values(Guard{"HandOverOfASegmentPastThePathsEnd",
                          {},
                          [](GrindTestScene& s) { s.skater->StartFollow(1, 2, s.rail, 0, {}); },
                          false},
                    Guard{"HandOverOfANegativeSegment",
                          {},
                          [](GrindTestScene& s) { s.skater->StartFollow(-1, 0, s.rail, 0, {}); },
                          false},
                    Guard{"HandOverWithoutAPath",
                          {},
                          [](GrindTestScene& s) { s.skater->StartFollow(0, 1, nullptr, 0, {}); },
                          false},
                    Guard{"HandOverWithoutAFollower",
                          {},
                          [](GrindTestScene& s) {
                            // Only the skater's reference is cleared; the scene's own follower
                            // pointer stays usable for the checks afterwards.
                            s.skater->SplineFollow.Reset(nullptr);
                            s.skater->StartFollow(0, 1, s.rail, 0, {});
                          },
                          false},
                    Guard{"FollowStartingAtThePathsLastPoint",
                          {},
                          [](GrindTestScene& s) { s.follower->StartFollow(s.rail, 3, true, 1, 0, {}); },
                          false},
                    Guard{"FollowStartingBackwardsAtThePathsFirstPoint",
                          {},
                          [](GrindTestScene& s) { s.follower->StartFollow(s.rail, 3, false, 0, 0, {}); },
                          false},
                    Guard{"PathGoneMidGrind",
                          {},
                          [](GrindTestScene& s) {
                            s.TouchWith({3, 0, 0});
                            // The grind has to be running before the path goes, or the case would
                            // show nothing. A failed ASSERT here leaves only the lambda; the
                            // checks in the test body still run.
                            ASSERT_TRUE(s.follower->follow);
                            s.rail->gameObject()->scene().Destroy(s.rail->gameObject());
                            s.Frame();  // the path is freed at the frame's end
                            // The first frame still has the path while it runs, so this second one
                            // is the first to run without it.
                            s.Frame();
                          },
                          false},
                    Guard{"ZeroLengthSegmentInTheMiddle",
                          {{-2, 0, 0}, {1, 0, 0}, {1, 0, 0}, {3, 0, 0}},
                          [](GrindTestScene& s) {
                            s.TouchWith({3, 0, 0});
                            ASSERT_TRUE(s.follower->follow);
                          },
                          true}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterised case accepts a grind that ends anywhere. This one uses the same rail, whose
// second and third points coincide at x = 1, and checks how far the skater gets.
TEST(GrindGuardPath, ZeroLengthSegmentIsCrossedOnTheWayToTheEnd) {
  GrindTestScene::Layout layout;
  layout.railPoints = {{-2, 0, 0}, {1, 0, 0}, {1, 0, 0}, {3, 0, 0}};
  GrindTestScene s(layout);
  engine::LogCapture log;
  s.TouchWith({3, 0, 0});
  ASSERT_TRUE(s.follower->follow);
  s.RunUntilGrindEnds(400);
  EXPECT_FALSE(s.follower->follow);
  // A grind that gave up at the doubled point would leave the skater near x = 1; passing 2.8 shows
  // that the last segment, from 1 to 3, was ridden almost to its end.
  EXPECT_GT(s.body->transform().position().x, 2.8f) << "stopped at the doubled point";
}

}  // namespace
