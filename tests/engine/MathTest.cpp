/*
 * Pins down the conventions of the engine's maths that other code relies on: the order and sign of
 * Euler turns, the angles read back from a rotation, clamped interpolation, rounding and the text
 * form of numbers. Rotations are mostly checked by the vectors they turn or the angle between
 * them, since different Euler triples can describe one rotation.
 */
#include <gtest/gtest.h>

#include "VecExpect.h"

#include "engine/Math.h"

using namespace engine;

TEST(Math, EulerBuildsZThenXThenY) {
  // A positive x tilts the forward axis downwards.
  ExpectNear(Quat::Euler(90, 0, 0) * Vec3::Forward(), {0, -1, 0}, 1e-3f);
  ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), {1, 0, 0}, 1e-3f);
  ExpectNear(Quat::Euler(0, 0, 90) * Vec3::Right(), {0, 1, 0}, 1e-3f);
  // z first, then x, then y: q = qy * qx * qz
  Quat q = Quat::Euler(30, 40, 50);
  // The rightmost factor acts on a vector first, so z is applied before x and x before y. The
  // probe vector has three different components, so a swapped order shows.
  Quat composed =
      Quat::AngleAxis(40, Vec3::Up()) * Quat::AngleAxis(30, Vec3::Right()) * Quat::AngleAxis(50, Vec3::Forward());
  ExpectNear(q * Vec3{0.3f, 0.5f, 0.7f}, composed * Vec3{0.3f, 0.5f, 0.7f}, 1e-5f);
}

// Angles read back within 0 to 360, so -10 becomes 350. An x beyond 90 folds back with y and z
// turned by 180: 120 reads as 180 - 120 = 60.
TEST(Math, EulerReadBackTable) {
  struct Case {
    Vec3 written, readBack;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{45, 190, 0}, {45, 190, 0}},
      {{89, 0, 0}, {89, 0, 0}},
      // The trucks write (-90 - a, 0, 0): a > 0 reads back as (270 + a, 180, 180),
      // a <= 0 as (270 - a, 0, 0).
      {{-90 - 20, 0, 0}, {290, 180, 180}},
      {{-90 - 5, 0, 0}, {275, 180, 180}},
      {{-90 + 15, 0, 0}, {285, 0, 0}},
      {{-90, 0, 0}, {270, 0, 0}},
      {{120, 0, 0}, {60, 180, 180}},
  };
  for (const Case& c : cases) {
    Vec3 e = Quat::Euler(c.written).EulerAngles();
    SCOPED_TRACE(testing::Message() << "written " << c.written.x << "," << c.written.y << "," << c.written.z);
    ExpectNear(e, c.readBack, 2e-2f);
    // The readback describes the same rotation.
    EXPECT_NEAR(Quat::Angle(Quat::Euler(e), Quat::Euler(c.written)), 0, 0.05f);
  }
}

TEST(Math, InterpolationClampsItsFactor) {
  Quat a = Quat::Identity(), b = Quat::Euler(0, 90, 0);
  EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, 0.5f), Quat::Euler(0, 45, 0)), 0, 0.05f);
  EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, 2.0f), b), 0, 0.05f);
  EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, -1.0f), a), 0, 0.05f);
  EXPECT_NEAR(Quat::Angle(Quat::Lerp(a, b, 7.0f), b), 0, 0.05f);
  // Blending the components alone would shorten the result: for these two rotations at 0.3 the
  // squared length would be about 0.88, so Lerp has to normalize.
  Quat n = Quat::Lerp(a, b, 0.3f);
  EXPECT_NEAR(Quat::Dot(n, n), 1.0f, 1e-5f);
  ExpectNear(Vec3::Lerp({0, 0, 0}, {2, 4, 6}, 1.5f), {2, 4, 6}, 1e-3f);
}

TEST(Math, AngleIsZeroForNearZeroVectors) {
  EXPECT_FLOAT_EQ(Vec3::Angle({0, 0, 0}, {1, 0, 0}), 0);
  // The vectors are perpendicular, yet the answer is 0 and not 90: 1e-9 * 1e-7 = 1e-16 falls under
  // the limit.
  EXPECT_FLOAT_EQ(Vec3::Angle({1e-9f, 0, 0}, {0, 1e-7f, 0}), 0);  // product of lengths below 1e-15
  EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {0, 1, 0}), 90, 1e-4);
  EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {-1, 0, 0}), 180, 1e-3);
}

TEST(Math, LookRotationPointsForward) {
  Vec3 dir = Vec3{1, -1, 2}.Normalized();
  ExpectNear(Quat::LookRotation(dir) * Vec3::Forward(), dir, 1e-5f);
  Vec3 up = Quat::LookRotation(dir) * Vec3::Up();
  EXPECT_GT(up.y, 0);
  EXPECT_NEAR(Vec3::Dot(up, dir), 0, 1e-5);
}

// Rounding halves away from zero would give 1 for 0.5 and 3 for 2.5.
TEST(Math, NearestRoundsTiesToEven) {
  const std::pair<double, double> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2},   {-0.5, 0}, {-1.5, -2},
                                             {2.4, 2}, {2.6, 3}, {-2.6, -3}, {7, 7}};
  for (auto [x, want] : cases) EXPECT_EQ(mathf::Nearest(x), want) << x;
  EXPECT_EQ(mathf::Trunc(-2.7), -2);
  EXPECT_EQ(mathf::Trunc(2.7), 2);
  EXPECT_EQ(mathf::Clamp(5.0f, -1.0f, 1.0f), 1.0f);
}

// At most seven significant digits are kept, so 12345678 becomes 1.234568E+07 while 1234567 stays
// plain. Small values switch to an exponent between 0.0001 and 0.00001.
TEST(Math, NumberTexts) {
  const std::pair<float, const char*> cases[] = {
      {220, "220"},
      {6.5f, "6.5"},
      {0.95f, "0.95"},
      {1, "1"},
      {0.0001f, "0.0001"},
      {0.00001f, "1E-05"},
      {1e8f, "1E+08"},
      {1234567, "1234567"},
      {12345678, "1.234568E+07"},
      {-2.5f, "-2.5"},
      {0, "0"},
      {1.2f, "1.2"},
      {0.1f, "0.1"},
      {3.14159265f, "3.141593"},
      {-0.000123456f, "-0.000123456"},
      {100, "100"},
      {1.5e-7f, "1.5E-07"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(FormatFloat(value), text) << value;
  EXPECT_EQ(FormatBool(true), "True");
  EXPECT_EQ(FormatBool(false), "False");
}
