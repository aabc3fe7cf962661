#pragma once

#include "engine/core/vec3.h"

namespace eng {

// A unit quaternion. Euler angles are in degrees and are applied z first, then x, then y,
// each about the fixed world axes; read back, each lies in [0, 360).
struct Quat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quat() = default;
  constexpr Quat(float xValue, float yValue, float zValue, float wValue)
      : x(xValue), y(yValue), z(zValue), w(wValue) {}

  static constexpr Quat Identity() { return {}; }
  static Quat AngleAxis(float degrees, const Vec3& axis);
  static Quat Euler(float xDegrees, float yDegrees, float zDegrees);
  static Quat Euler(const Vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // The shortest rotation that carries direction `from` onto direction `to`.
  static Quat FromToRotation(const Vec3& from, const Vec3& to);
  // The rotation whose forward axis is `forward` and whose up axis is as close to `up` as it can
  // be. A zero forward gives the identity.
  static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3::Up());
  // Normalised linear interpolation along the shorter arc; the fraction is clamped to 0..1.
  static Quat Lerp(const Quat& from, const Quat& to, float fraction);
  // Spherical interpolation along the shorter arc; the fraction is clamped to 0..1.
  static Quat Slerp(const Quat& from, const Quat& to, float fraction);
  // The angle in degrees of the rotation that carries a onto b.
  static float Angle(const Quat& a, const Quat& b);
  static Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
  static constexpr float Dot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }

  Vec3 EulerAngles() const;
  Quat Normalized() const;
  constexpr Quat Inverse() const { return {-x, -y, -z, w}; }

  constexpr Quat operator*(const Quat& r) const {
    return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
            w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - x * r.x - y * r.y - z * r.z};
  }
  constexpr Vec3 operator*(const Vec3& v) const {
    // v + 2w(q x v) + 2 q x (q x v), with q the vector part.
    const Vec3 q{x, y, z};
    const Vec3 t = Vec3::Cross(q, v) * 2.0f;
    return v + t * w + Vec3::Cross(q, t);
  }
  constexpr bool operator==(const Quat&) const = default;
};

}  // namespace eng
