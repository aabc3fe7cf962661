#pragma once

#include "engine/core/color.h"
#include "engine/core/random.h"

namespace eng {

// A start value drawn once per particle: a constant when both ends are equal, otherwise uniform
// between them. A constant draws nothing from the random source, so making one setting constant
// does not change the draws of the others.
struct FloatRange {
  float min = 0.0f;
  float max = 0.0f;

  constexpr FloatRange() = default;
  constexpr explicit FloatRange(float constant) : min(constant), max(constant) {}
  constexpr FloatRange(float low, float high) : min(low), max(high) {}

  constexpr bool IsConstant() const { return min == max; }
  float Draw(Random& random) const { return IsConstant() ? min : random.Range(min, max); }
  constexpr bool operator==(const FloatRange&) const = default;
};

// A start colour: one colour, or a random blend between two (one draw for all four channels,
// so the colours between the ends are the ones an author sees on the line between them).
struct ColorRange {
  Color min;
  Color max;

  constexpr ColorRange() = default;
  constexpr explicit ColorRange(const Color& constant) : min(constant), max(constant) {}
  constexpr ColorRange(const Color& low, const Color& high) : min(low), max(high) {}

  constexpr bool IsConstant() const { return min == max; }
  Color Draw(Random& random) const {
    return IsConstant() ? min : Color::Lerp(min, max, random.Value());
  }
  constexpr bool operator==(const ColorRange&) const = default;
};

}  // namespace eng
