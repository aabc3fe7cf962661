#include "engine/core/quat.h"

#include <algorithm>
#include <cmath>

namespace eng {

Vec3 Vec3::RotateTowards(const Vec3& current, const Vec3& target, float maxRadians,
                         float maxLengthDelta) {
  const float currentLength = current.Length();
  const float targetLength = target.Length();
  const float newLength =
      currentLength + std::clamp(targetLength - currentLength, -maxLengthDelta, maxLengthDelta);
  if (currentLength < 1e-6f || targetLength < 1e-6f) {
    return MoveTowards(current, target, maxLengthDelta);
  }
  const Vec3 from = current / currentLength;
  const Vec3 to = target / targetLength;
  const float angle = std::acos(std::clamp(Dot(from, to), -1.0f, 1.0f));
  if (angle <= maxRadians) return to * newLength;
  Vec3 axis = Cross(from, to);
  if (axis.SqrLength() < kDirectionEpsilonSq) {
    // Opposite directions: any perpendicular axis is a shortest arc.
    axis = Cross(from, std::fabs(from.x) < 0.9f ? Vec3::Right() : Vec3::Up());
  }
  const Quat step = Quat::AngleAxis(maxRadians * kRadToDeg, axis);
  return (step * from) * newLength;
}

Quat Quat::AngleAxis(float degrees, const Vec3& axis) {
  const Vec3 unit = axis.Normalized();
  if (unit.SqrLength() == 0.0f) return Identity();
  const float half = degrees * kDegToRad * 0.5f;
  const float s = std::sin(half);
  return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

Quat Quat::Euler(float xDegrees, float yDegrees, float zDegrees) {
  return AngleAxis(yDegrees, Vec3::Up()) * AngleAxis(xDegrees, Vec3::Right()) *
         AngleAxis(zDegrees, Vec3::Forward());
}

Vec3 Quat::EulerAngles() const {
  // Columns of the rotation matrix: right = (m00, m10, m20), up = (m01, m11, m21),
  // forward = (m02, m12, m22). With R = Ry * Rx * Rz, forward.y = -sin(x).
  const float m12 = 2.0f * (y * z - w * x);
  const float sinX = std::clamp(-m12, -1.0f, 1.0f);
  float ex = std::asin(sinX);
  float ey = 0.0f;
  float ez = 0.0f;
  if (std::fabs(sinX) < 0.99999f) {
    const float m02 = 2.0f * (x * z + w * y);
    const float m22 = 1.0f - 2.0f * (x * x + y * y);
    const float m10 = 2.0f * (x * y + w * z);
    const float m11 = 1.0f - 2.0f * (x * x + z * z);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: y and z turn about the same axis; give it all to y.
    const float m00 = 1.0f - 2.0f * (y * y + z * z);
    const float m20 = 2.0f * (x * z - w * y);
    ey = std::atan2(-m20, m00);
    ex = sinX > 0.0f ? kPi / 2.0f : -kPi / 2.0f;
  }
  return {WrapDegrees(ex * kRadToDeg), WrapDegrees(ey * kRadToDeg), WrapDegrees(ez * kRadToDeg)};
}

Quat Quat::Normalized() const {
  const float length = std::sqrt(Dot(*this, *this));
  if (length < 1e-12f) return Identity();
  return {x / length, y / length, z / length, w / length};
}

Quat Quat::FromToRotation(const Vec3& from, const Vec3& to) {
  const Vec3 a = from.Normalized();
  const Vec3 b = to.Normalized();
  if (a.SqrLength() == 0.0f || b.SqrLength() == 0.0f) return Identity();
  const float cosine = Vec3::Dot(a, b);
  if (cosine < -0.999999f) {
    Vec3 axis = Vec3::Cross(Vec3::Right(), a);
    if (axis.SqrLength() < 1e-6f) axis = Vec3::Cross(Vec3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  const Vec3 axis = Vec3::Cross(a, b);
  return Quat{axis.x, axis.y, axis.z, 1.0f + cosine}.Normalized();
}

Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
  const Vec3 f = forward.Normalized();
  if (f.SqrLength() == 0.0f) return Identity();
  Vec3 right = Vec3::Cross(up, f);
  if (right.SqrLength() < 1e-10f) {
    // Up parallel to forward: the shortest turn from the world forward is as good as any.
    return FromToRotation(Vec3::Forward(), f);
  }
  right = right.Normalized();
  const Vec3 u = Vec3::Cross(f, right);
  // Rotation matrix with columns (right, u, f) to quaternion.
  const float m00 = right.x, m01 = u.x, m02 = f.x;
  const float m10 = right.y, m11 = u.y, m12 = f.y;
  const float m20 = right.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quat Quat::Lerp(const Quat& from, const Quat& to, float fraction) {
  const float t = Clamp01(fraction);
  const float sign = Dot(from, to) < 0.0f ? -1.0f : 1.0f;
  const Quat mixed{from.x + (to.x * sign - from.x) * t, from.y + (to.y * sign - from.y) * t,
                   from.z + (to.z * sign - from.z) * t, from.w + (to.w * sign - from.w) * t};
  return mixed.Normalized();
}

Quat Quat::Slerp(const Quat& from, const Quat& to, float fraction) {
  const float t = Clamp01(fraction);
  float cosine = Dot(from, to);
  Quat end = to;
  if (cosine < 0.0f) {
    cosine = -cosine;
    end = {-to.x, -to.y, -to.z, -to.w};
  }
  if (cosine > 0.9995f) return Lerp(from, end, t);
  const float angle = std::acos(cosine);
  const float sinAngle = std::sin(angle);
  const float a = std::sin((1.0f - t) * angle) / sinAngle;
  const float b = std::sin(t * angle) / sinAngle;
  return Quat{from.x * a + end.x * b, from.y * a + end.y * b, from.z * a + end.z * b,
              from.w * a + end.w * b}
      .Normalized();
}

float Quat::Angle(const Quat& a, const Quat& b) {
  const float cosine = std::min(std::fabs(Dot(a, b)), 1.0f);
  return 2.0f * std::acos(cosine) * kRadToDeg;
}

Quat Quat::RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle <= maxDegrees || angle == 0.0f) return to;
  return Slerp(from, to, maxDegrees / angle);
}

}  // namespace eng
