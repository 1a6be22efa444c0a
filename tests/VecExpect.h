#pragma once
// Component-wise closeness of two vectors, reported per axis.
#include <gtest/gtest.h>

#include "engine/Math.h"

inline void ExpectNear(engine::Vec3 a, engine::Vec3 b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
