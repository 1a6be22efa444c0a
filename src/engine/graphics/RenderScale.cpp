#include "engine/graphics/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace engine {

float ClampRenderScale(float scale) {
  if (!std::isfinite(scale)) return kMaxRenderScale;
  return std::clamp(scale, kMinRenderScale, kMaxRenderScale);
}

float DefaultRenderScale(float pixelRatio) {
  constexpr float kSceneToLayoutPixels = 1.5f;
  if (!std::isfinite(pixelRatio) || pixelRatio <= kSceneToLayoutPixels) return kMaxRenderScale;
  // Whole percent steps, so that the figure on the settings page is what is drawn.
  return ClampRenderScale(std::round(kSceneToLayoutPixels / pixelRatio * 100) / 100);
}

float AutoRenderScaleFloor(float windowPixelRatio, float devicePixelRatio) {
  if (!(windowPixelRatio > 0) || !(devicePixelRatio > windowPixelRatio) || !std::isfinite(devicePixelRatio))
    return kMinRenderScale;
  return ClampRenderScale(kMinRenderScale * devicePixelRatio / windowPixelRatio);
}

int MultisamplesThatPay(int samples, float scenePixelsPerLayoutPixel) {
  if (samples < 4 || !(scenePixelsPerLayoutPixel < 1.5f - 0.01f)) return 0;
  return 4;
}

AutoRenderScale::AutoRenderScale(float scale) : scale_(ClampRenderScale(scale)) {}

void AutoRenderScale::Reset(float scale) { *this = AutoRenderScale(scale); }

float AutoRenderScale::Update(float frameSeconds, float ceiling, float floor) {
  ceiling = ClampRenderScale(ceiling);
  floor = std::min(ClampRenderScale(floor), ceiling);
  scale_ = std::clamp(scale_, floor, ceiling);
  // A lone long frame is loading; long frames in a row are a device this slow, which the
  // scale is for. Frames of more than a second are always loading.
  const bool slow = frameSeconds > 0.25f && frameSeconds <= 1;
  const bool slowBefore = previousSlow_;
  previousSlow_ = slow;
  if (!(frameSeconds > 0) || frameSeconds > 1 || (slow && !slowBefore)) return scale_;
  elapsed_ += frameSeconds;
  sinceLowered_ += frameSeconds;
  sinceTooSlow_ += frameSeconds;
  ++frames_;
  if (elapsed_ < kDecisionSeconds) return scale_;
  const float average = elapsed_ / float(frames_);
  elapsed_ = 0;
  frames_ = 0;
  if (sinceTooSlow_ > kRetrySeconds) tooSlowScale_ = 2;

  if (average > kTargetFrameSeconds * 1.2f) {
    // The pixel work grows with the square of the scale: aim at the target in one go, a step
    // at least and never more than a third at once.
    float wanted = scale_ * std::sqrt(kTargetFrameSeconds / average);
    float lowered = std::max(ClampRenderScale(std::clamp(wanted, scale_ * 0.67f, scale_ - kStep)), floor);
    if (lowered < scale_) {
      tooSlowScale_ = std::min(tooSlowScale_, scale_);
      sinceTooSlow_ = 0;
      sinceLowered_ = 0;
      scale_ = lowered;
    }
  } else if (average < kTargetFrameSeconds * 1.1f && sinceLowered_ >= kRaiseHoldSeconds) {
    float raised = std::min(scale_ + kStep, ceiling);
    if (raised <= tooSlowScale_ - kStep + 0.001f) scale_ = raised;  // a step short of what ran long
  }
  return scale_;
}

}  // namespace engine
