#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.h"

namespace eng {

// A 3-float vector in world units. The world is y-up, z-forward, x-right.
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Down() { return {0, -1, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Back() { return {0, 0, -1}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  static constexpr Vec3 Left() { return {-1, 0, 0}; }

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  constexpr Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
  constexpr Vec3& operator*=(float s) { return *this = *this * s; }
  constexpr Vec3& operator/=(float s) { return *this = *this / s; }
  constexpr bool operator==(const Vec3&) const = default;

  constexpr float operator[](int axis) const { return axis == 0 ? x : (axis == 1 ? y : z); }
  constexpr float& operator[](int axis) { return axis == 0 ? x : (axis == 1 ? y : z); }

  constexpr float SqrLength() const { return x * x + y * y + z * z; }
  float Length() const { return std::sqrt(SqrLength()); }
  Vec3 Normalized() const {
    const float length = Length();
    return length > 1e-6f ? *this / length : Vec3{};
  }
  // The vector shortened to maxLength when it is longer; its direction is kept.
  Vec3 ClampedLength(float maxLength) const {
    const float sq = SqrLength();
    if (sq <= maxLength * maxLength || sq == 0.0f) return *this;
    return *this * (maxLength / std::sqrt(sq));
  }
  bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

  static constexpr Vec3 Scale(const Vec3& a, const Vec3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  static constexpr float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  static constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(const Vec3& a, const Vec3& b) { return (a - b).Length(); }
  static constexpr Vec3 Min(const Vec3& a, const Vec3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  }
  static constexpr Vec3 Max(const Vec3& a, const Vec3& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  }
  // Linear interpolation; the fraction is clamped to 0..1.
  static constexpr Vec3 Lerp(const Vec3& a, const Vec3& b, float fraction) {
    return a + (b - a) * Clamp01(fraction);
  }
  // The unsigned angle between two vectors, in degrees; 0 when either has no length.
  static float Angle(const Vec3& a, const Vec3& b) {
    if (a.SqrLength() * b.SqrLength() < 1e-30f) return 0.0f;
    // atan2 of sine and cosine stays accurate for nearly parallel vectors, where acos does not.
    return std::atan2(Cross(a, b).Length(), Dot(a, b)) * kRadToDeg;
  }
  // The component of v along the unit-length normal removed.
  static constexpr Vec3 ProjectOnPlane(const Vec3& v, const Vec3& unitNormal) {
    return v - unitNormal * Dot(v, unitNormal);
  }
  // Turns current towards target by at most maxRadians and changes its length by at most
  // maxLengthDelta; reaching the target exactly when both limits allow it.
  static Vec3 RotateTowards(const Vec3& current, const Vec3& target, float maxRadians,
                            float maxLengthDelta);
  static Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    const Vec3 delta = target - current;
    const float distance = delta.Length();
    if (distance <= maxDistance || distance == 0.0f) return target;
    return current + delta * (maxDistance / distance);
  }
};

constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }

}  // namespace eng
