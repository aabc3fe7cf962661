#pragma once

#include <algorithm>

#include "engine/core/vec2.h"

namespace eng {

// How far in from each edge of the window a notch, rounded corners or the system's own bars may
// hide what is drawn, in window pixels. Screen canvases lay their widgets out inside the rest
// (the safe area) and the touch joystick starts only there; the 3D view still fills the window.
// All zero on a plain rectangular screen, which is every desktop window and the headless runner.
struct ScreenInsets {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  // The safe area's size on a window of `screen` pixels; insets wider than the window leave a
  // sliver of one pixel rather than a negative size.
  Vec2 SafeSize(Vec2 screen) const {
    return {std::max(1.0f, screen.x - left - right), std::max(1.0f, screen.y - top - bottom)};
  }
  bool operator==(const ScreenInsets&) const = default;
};

}  // namespace eng
