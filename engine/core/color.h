/*
 * Holds a colour, opaque white by default, compared exactly and blended channel by channel, alpha
 * included.
 */
#pragma once

namespace eng {

// A linear RGBA colour, each channel 0..1.
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr bool operator==(const Color&) const = default;
  // t is not clamped: 1.5 between 0 and 1 gives 1.5.
  static constexpr Color Lerp(const Color& from, const Color& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
  }
};

}  // namespace eng
