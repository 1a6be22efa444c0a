#include "engine/graphics/RenderScale.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Platform.h"

using namespace engine;

namespace {

// Feeds `seconds` of frames of one length and returns the scale after them.
float Feed(AutoRenderScale& scale, float frameSeconds, float seconds, float ceiling = 1) {
  for (float t = 0; t < seconds; t += frameSeconds) scale.Update(frameSeconds, ceiling);
  return scale.scale();
}

TEST(RenderScaleTest, TheDefaultKeepsAboutOneAndAHalfScenePixelsPerLayoutPixel) {
  struct Case {
    float pixelRatio, expected;
  } cases[] = {{1, 1},     {1.5f, 1}, {2, 0.75f}, {2.625f, 0.57f}, {3, 0.5f},    {4, 0.4f},
               {10, 0.4f}, {0, 1},    {-2, 1},    {NAN, 1},        {INFINITY, 1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(DefaultRenderScale(c.pixelRatio), c.expected) << c.pixelRatio;
}

TEST(RenderScaleTest, LongFramesLowerTheScaleOnceASecondAndNeverBelowTheFloor) {
  AutoRenderScale scale(1);
  // Frames of 40 ms at full scale: the first second decides once, aiming at the 60 Hz budget.
  scale.Update(0.04f, 1);
  EXPECT_FLOAT_EQ(scale.scale(), 1) << "no decision before a second of frames";
  float afterOne = Feed(scale, 0.04f, 1.0f);
  EXPECT_LT(afterOne, 1);
  EXPECT_GE(afterOne, 0.67f) << "never more than a third at once";
  // However long the frames stay, each second lowers at most once and the floor holds.
  float previous = afterOne;
  for (int second = 0; second < 10; ++second) {
    float now = Feed(scale, 0.04f, 1.0f);
    EXPECT_GE(now, previous * 0.67f - 1e-5f);
    previous = now;
  }
  EXPECT_FLOAT_EQ(scale.scale(), kMinRenderScale);
}

TEST(RenderScaleTest, ACanvasWithFewerPixelsThanTheScreenKeepsTheFloorInTheScreensPixels) {
  struct Case {
    float windowRatio, deviceRatio, expected;
  } cases[] = {{2, 2.625f, 0.525f}, {2, 3, 0.6f}, {1, 1, kMinRenderScale}, {2, 2, kMinRenderScale},
               {2, 1, kMinRenderScale}, {0.1f, 4, 1}, {0, 3, kMinRenderScale}, {2, NAN, kMinRenderScale},
               {2, INFINITY, kMinRenderScale}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(AutoRenderScaleFloor(c.windowRatio, c.deviceRatio), c.expected) << c.windowRatio << " " << c.deviceRatio;
  // Long frames lower the scale to the floor given, not past it; a floor above the ceiling
  // gives way to the ceiling.
  AutoRenderScale scale(1);
  for (float t = 0; t < 20; t += 0.04f) scale.Update(0.04f, 1, 0.525f);
  EXPECT_FLOAT_EQ(scale.scale(), 0.525f);
  EXPECT_FLOAT_EQ(scale.Update(0.04f, 0.45f, 0.525f), 0.45f);
}

TEST(RenderScaleTest, RoomRaisesItStepByStepUpToTheCeilingButNotStraightAfterALowering) {
  AutoRenderScale scale(1);
  Feed(scale, 0.03f, 1.05f);
  const float lowered = scale.scale();
  ASSERT_LT(lowered, 1);
  // Frames on time again: nothing for a few seconds, then a step a second.
  EXPECT_FLOAT_EQ(Feed(scale, 1.0f / 60, 2.0f), lowered);
  Feed(scale, 1.0f / 60, 2.0f);
  EXPECT_GT(scale.scale(), lowered);
  EXPECT_LE(scale.scale(), lowered + 2 * AutoRenderScale::kStep + 1e-5f);
  // The scale that ran long is tried again only after a while; then up to the ceiling, not past it.
  Feed(scale, 1.0f / 60, 60.0f, 0.9f);
  EXPECT_FLOAT_EQ(scale.scale(), 0.9f);
  // A lower ceiling (the player's slider) applies at once.
  EXPECT_FLOAT_EQ(scale.Update(1.0f / 60, 0.6f), 0.6f);
}

TEST(RenderScaleTest, AScaleThatRanLongIsNotTriedAgainAtOnce) {
  AutoRenderScale scale(0.8f);
  Feed(scale, 0.03f, 1.05f);  // 0.8 ran long
  const float lowered = scale.scale();
  Feed(scale, 1.0f / 60, 10.0f);  // plenty of room, but 0.8 is still remembered
  EXPECT_LT(scale.scale(), 0.8f);
  EXPECT_GT(scale.scale(), lowered);
}

TEST(RenderScaleTest, LoadingHitchesAndNonsenseFrameTimesAreNotCounted) {
  AutoRenderScale scale(1);
  for (float t : {2.0f, 0.5f, 0.0f, -1.0f, NAN, INFINITY}) scale.Update(t, 1);
  EXPECT_FLOAT_EQ(Feed(scale, 1.0f / 60, 5.0f), 1);
  for (int hitch = 0; hitch < 5; ++hitch) {  // now and then one long frame among quick ones
    scale.Update(0.5f, 1);
    Feed(scale, 1.0f / 60, 1.0f);
  }
  EXPECT_FLOAT_EQ(scale.scale(), 1);
}

TEST(RenderScaleTest, ADeviceTooSlowForAQuarterSecondAFrameIsLoweredToo) {
  AutoRenderScale scale(0.57f);
  EXPECT_FLOAT_EQ(Feed(scale, 0.3f, 6.0f), kMinRenderScale);
}

TEST(RenderScaleTest, ThePlatformResolvesTheChosenScaleOrTheDevicesDefault) {
  Platform platform;
  EXPECT_FLOAT_EQ(platform.renderScale(), 1);
  platform.SetDeviceRenderScale(DefaultRenderScale(2.625f));
  EXPECT_FLOAT_EQ(platform.renderScale(), 0.57f);
  platform.SetRenderScale(0.8f);
  EXPECT_FLOAT_EQ(platform.renderScale(), 0.8f);
  // A damaged file's values: out of range is clamped, nonsense is the device's default again.
  platform.SetRenderScale(7);
  EXPECT_FLOAT_EQ(platform.renderScale(), 1);
  platform.SetRenderScale(0.1f);
  EXPECT_FLOAT_EQ(platform.renderScale(), kMinRenderScale);
  for (float nonsense : {0.0f, -1.0f, NAN, INFINITY}) {
    platform.SetRenderScale(nonsense);
    EXPECT_FLOAT_EQ(platform.chosenRenderScale(), 0) << nonsense;
    EXPECT_FLOAT_EQ(platform.renderScale(), 0.57f) << nonsense;
  }
}

}  // namespace

namespace {

TEST(RenderScaleTest, MultisamplingIsUsedOnlyWhereItPays) {
  struct Case {
    int samples;
    float density;  // scene pixels per layout pixel
    int expected;
  } cases[] = {{4, 1, 4}, {8, 1, 4},  {2, 1, 0}, {0, 1, 0}, {4, 0.5f, 4}, {4, 1.5f, 0}, {4, 2.625f * 0.57f, 0},
               {4, 3, 0}, {4, NAN, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(MultisamplesThatPay(c.samples, c.density), c.expected) << c.samples << " at " << c.density;
}

}  // namespace
