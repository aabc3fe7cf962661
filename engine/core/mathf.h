#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;
// Below this squared length a vector has no usable direction.
inline constexpr float kDirectionEpsilonSq = 1e-12f;

constexpr float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

constexpr float Lerp(float from, float to, float fraction) {
  return from + (to - from) * Clamp01(fraction);
}

// Wraps an angle in degrees into [0, 360).
inline float WrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // fmod of a tiny negative value can round back up to exactly 360.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace eng
