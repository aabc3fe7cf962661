/*
 * Plain value arithmetic on two floats, where the compound operators build on the binary ones and
 * the length helpers share one square root.
 */
#pragma once

#include <cmath>

namespace eng {

// A 2-float vector: joystick axes, screen positions, planar directions.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

  constexpr Vec2 operator+(Vec2 other) const { return {x + other.x, y + other.y}; }
  constexpr Vec2 operator-(Vec2 other) const { return {x - other.x, y - other.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float scale) const { return {x * scale, y * scale}; }
  constexpr Vec2 operator/(float divisor) const { return {x / divisor, y / divisor}; }
  constexpr Vec2& operator+=(Vec2 other) { return *this = *this + other; }
  constexpr Vec2& operator-=(Vec2 other) { return *this = *this - other; }
  constexpr Vec2& operator*=(float scale) { return *this = *this * scale; }
  // Compares exactly, with no tolerance; 0 equals -0, and a NaN component makes a vector unequal
  // even to itself.
  constexpr bool operator==(const Vec2&) const = default;

  constexpr float SqrLength() const { return x * x + y * y; }
  float Length() const { return std::sqrt(SqrLength()); }
  Vec2 Normalized() const {
    const float length = Length();
    // Lengths up to 1e-6 give the zero vector instead of a division by almost nothing; a NaN
    // length fails the test too and also gives zero.
    return length > 1e-6f ? *this / length : Vec2{};
  }
  Vec2 ClampedLength(float maxLength) const {
    const float length = Length();
    // {3, 4} limited to 2 has length 5 and is scaled by 0.4 to {1.2, 1.6}. The second test avoids
    // dividing by zero when maxLength is negative.
    return length > maxLength && length > 0.0f ? *this * (maxLength / length) : *this;
  }

  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
};

constexpr Vec2 operator*(float scale, Vec2 v) { return v * scale; }

}  // namespace eng
