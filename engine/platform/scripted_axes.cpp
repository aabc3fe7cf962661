/*
 * Supplies axis values for a frame number from either a function or a stored list. Both setters go
 * through Clear, which drops the other source and the cached reading, and ValueAt clamps whatever
 * the source gives.
 */
#include "engine/platform/scripted_axes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {
namespace {

// A script's NaN (0 / 0 in an autopilot) reads as centred rather than spreading into the physics.
float ClampedAxis(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f); }

Vec2 ClampedAxes(Vec2 value) { return {ClampedAxis(value.x), ClampedAxis(value.y)}; }

}  // namespace

void ScriptedAxes::SetScript(Script script) {
  Clear();
  script_ = std::move(script);
}

void ScriptedAxes::SetFrames(std::vector<Vec2> values, std::int64_t firstFrame) {
  Clear();
  frames_ = std::move(values);
  firstFrame_ = firstFrame;
}

void ScriptedAxes::Clear() {
  script_ = nullptr;
  frames_.clear();
  firstFrame_ = 0;
  // Frame numbers start at 1, so -1 matches none of them and the next read calls the new script
  // instead of returning the old one's value.
  cachedFrame_ = -1;
}

Vec2 ScriptedAxes::ValueAt(std::int64_t frame) const {
  if (script_) {
    if (frame != cachedFrame_) {
      cachedValue_ = ClampedAxes(script_(frame));
      cachedFrame_ = frame;
    }
    return cachedValue_;
  }
  // With firstFrame_ 10 and three values, frames 10 to 12 read indices 0 to 2. An empty list fails
  // this test for every frame.
  if (frame < firstFrame_ || frame > LastScriptedFrame()) return {};
  return ClampedAxes(frames_[static_cast<std::size_t>(frame - firstFrame_)]);
}

}  // namespace eng
