#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/vec2.h"

namespace eng {

// Axes that come from a program instead of a person: an autopilot for headless runs, a recorded
// input file, or a test. Either a function of the frame number or a list of per-frame values;
// setting one replaces the other.
//
// Frame numbers are the world clock's frame count, which the first frame makes 1. The function
// is called at most once per frame however often the axes are read, so one that draws random
// numbers or reads the scene stays repeatable.
class ScriptedAxes {
 public:
  using Script = std::function<Vec2(std::int64_t frame)>;

  void SetScript(Script script);
  // values[i] is the reading of frame firstFrame + i; before and after them the axes are centred.
  void SetFrames(std::vector<Vec2> values, std::int64_t firstFrame);
  void Clear();

  bool IsActive() const { return static_cast<bool>(script_) || !frames_.empty(); }
  // The frames' last frame number, or firstFrame - 1 when there are none.
  std::int64_t LastScriptedFrame() const {
    return firstFrame_ + static_cast<std::int64_t>(frames_.size()) - 1;
  }

  // Each component clamped to [-1, 1].
  Vec2 ValueAt(std::int64_t frame) const;

 private:
  Script script_;
  std::vector<Vec2> frames_;
  std::int64_t firstFrame_ = 0;
  mutable std::int64_t cachedFrame_ = -1;
  mutable Vec2 cachedValue_;
};

}  // namespace eng
