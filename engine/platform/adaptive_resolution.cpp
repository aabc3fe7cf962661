/*
 * Gathers frame times into windows and turns each full window into at most one step of the ratio.
 * AddFrame counts, JudgeWindow decides, and Change applies the step and marks the next window to
 * be ignored. One bad window is enough to go down, while going up takes a run of good ones.
 */
#include "engine/platform/adaptive_resolution.h"

#include <algorithm>

namespace eng {

AdaptiveResolution::AdaptiveResolution(AdaptiveResolutionSettings settings)
    : settings_(settings), roomNeeded_(settings.roomSeconds) {}

float AdaptiveResolution::Floor() const { return std::min(1.0f, deviceRatio_); }

void AdaptiveResolution::SetDeviceRatio(float ratio) {
  if (ratio <= 0.0f || ratio == deviceRatio_) return;
  const bool isFirst = !hasDeviceRatio_;
  hasDeviceRatio_ = true;
  deviceRatio_ = ratio;
  // The first ratio, or a screen that got coarser (a window moved to another display), is taken
  // at once; a finer one is earned by steps.
  if (isFirst || ratio_ > deviceRatio_) ratio_ = deviceRatio_;
  ratio_ = std::max(ratio_, Floor());
}

bool AdaptiveResolution::AddFrame(double seconds) {
  windowTime_ += seconds;
  ++windowFrames_;
  if (seconds > settings_.frameBudgetSeconds) ++windowMisses_;
  if (windowTime_ < settings_.windowSeconds) return false;
  const bool changed = JudgeWindow();
  windowTime_ = 0.0;
  windowFrames_ = 0;
  windowMisses_ = 0;
  return changed;
}

bool AdaptiveResolution::JudgeWindow() {
  if (skipWindow_) {
    skipWindow_ = false;
    return false;
  }
  ++windowsSinceUp_;
  if (windowMisses_ > settings_.missedShare * windowFrames_) {
    roomTime_ = 0.0;
    // The window skipped after a step up is not counted, so this covers the first two judged ones.
    // With the default settings the wait grows from 4 to 8, 16 and at last 32 seconds.
    if (windowsSinceUp_ <= 2) {
      roomNeeded_ = std::min(roomNeeded_ * 2.0, settings_.longestRoomSeconds);
    }
    if (!Change(std::max(Floor(), ratio_ - settings_.step))) return false;
    ++stepsDown_;
    return true;
  }
  // Between the two shares the ratio holds, but the time gathered towards a step up is lost.
  if (windowMisses_ > settings_.roomShare * windowFrames_) {
    roomTime_ = 0.0;
    return false;
  }
  roomTime_ += windowTime_;
  if (roomTime_ < roomNeeded_) return false;
  roomTime_ = 0.0;
  if (!Change(std::min(deviceRatio_, ratio_ + settings_.step))) return false;
  ++stepsUp_;
  windowsSinceUp_ = 0;
  return true;
}

bool AdaptiveResolution::Change(float ratio) {
  // At the floor or the ceiling the clamped ratio equals the current one: no step is counted and
  // no window skipped.
  if (ratio == ratio_) return false;
  ratio_ = ratio;
  skipWindow_ = true;
  return true;
}

}  // namespace eng
