#include "engine/core/quat.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Any unit vector at right angles to the unit vector v.
Vec3 AnyPerpendicular(const Vec3& v) {
  return Vec3::Cross(v, std::fabs(v.x) < 0.9f ? Vec3::Right() : Vec3::Up()).Normalized();
}

// The great circle from unit vector a to unit vector b: the unit direction at right angles to a
// that leads towards b, and the angle to travel along it, in radians.
struct Arc {
  Vec3 side;
  float radians = 0.0f;
};

Arc ShortestArc(const Vec3& a, const Vec3& b) {
  const float cosine = Vec3::Dot(a, b);
  Vec3 side = b - a * cosine;
  // Nearly (anti)parallel, side is tiny and the first subtraction leaves a residue along a that
  // is large beside it; a second pass makes it truly perpendicular, so the turn stays in plane.
  side -= a * Vec3::Dot(side, a);
  const float sine = side.Length();
  // Below this the directions are parallel within rounding and the plane of the turn is free.
  constexpr float kParallelSine = 1e-6f;
  if (sine < kParallelSine) return {AnyPerpendicular(a), cosine > 0.0f ? 0.0f : kPi};
  // atan2 of sine and cosine: acos alone is ill-conditioned near 0 and 180 degrees.
  return {side / sine, std::atan2(sine, cosine)};
}

}  // namespace

Vec3 Vec3::RotateTowards(const Vec3& current, const Vec3& target, float maxRadians,
                         float maxLengthDelta) {
  const float currentLength = current.Length();
  const float targetLength = target.Length();
  if (currentLength < 1e-6f || targetLength < 1e-6f) {
    return MoveTowards(current, target, maxLengthDelta);
  }
  // Not std::clamp: a negative limit would make its bounds cross. Negative moves away instead.
  const float newLength = targetLength >= currentLength
                              ? std::min(currentLength + maxLengthDelta, targetLength)
                              : std::max(currentLength - maxLengthDelta, targetLength);
  const Vec3 from = current / currentLength;
  const Vec3 to = target / targetLength;
  const Arc arc = ShortestArc(from, to);
  if (arc.radians <= maxRadians) return to * newLength;
  return (from * std::cos(maxRadians) + arc.side * std::sin(maxRadians)) * newLength;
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
  // Reading matrix entries (asin of forward.y, atan2 of the rest) loses the rotation near
  // x = +-90: asin is ill-conditioned there and y and z each come out of tiny, noisy values. With
  // q = qy * qx * qz and half-angles hx, hy, hz, the quaternion separates into
  //   w + x = cos(hy - hz) (cos hx + sin hx),  y - z = sin(hy - hz) (cos hx + sin hx),
  //   w - x = cos(hy + hz) (cos hx - sin hx),  y + z = sin(hy + hz) (cos hx - sin hx),
  // so each sum or difference of y and z comes from a pair whose size says how much it matters,
  // and x from the ratio of the two sizes. The pair that shrinks at a pole is the one whose angle
  // no longer changes the rotation.
  const float plusX = w + x;
  const float plusZ = y - z;
  const float minusX = w - x;
  const float minusZ = y + z;
  const float sqrNear = plusX * plusX + plusZ * plusZ;     // (cos hx + sin hx)^2 = 1 + sin x
  const float sqrFar = minusX * minusX + minusZ * minusZ;  // (cos hx - sin hx)^2 = 1 - sin x
  // Below this a pair is rounding noise: its angle is free, so y takes the whole turn and z is 0.
  constexpr float kPoleSq = 1e-12f;
  float ex = 2.0f * std::atan2(std::sqrt(sqrNear), std::sqrt(sqrFar)) - kPi / 2.0f;
  float difference = std::atan2(plusZ, plusX);  // hy - hz
  float sum = std::atan2(minusZ, minusX);       // hy + hz
  if (sqrFar < kPoleSq) {
    ex = kPi / 2.0f;  // looking straight down: only y - z matters
    sum = difference;
  } else if (sqrNear < kPoleSq) {
    ex = -kPi / 2.0f;  // looking straight up: only y + z matters
    difference = sum;
  }
  const float ey = sum + difference;
  const float ez = sum - difference;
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
  const Arc arc = ShortestArc(a, b);
  const Vec3 axis = Vec3::Cross(a, arc.side);
  // Directions that already agree are the common case (a fighter on level ground); sin(0) is
  // +0 and cos(0) is 1 exactly, so they need neither call.
  if (arc.radians == 0.0f) return {axis.x * 0.0f, axis.y * 0.0f, axis.z * 0.0f, 1.0f};
  const float half = arc.radians * 0.5f;
  const float s = std::sin(half);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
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
  // acos of the dot product cannot resolve turns below about 0.04 degrees in float; the
  // half-angle of the difference rotation, from both its sine and cosine, stays accurate.
  const Quat difference = a.Inverse() * b;
  const float sine = std::sqrt(difference.x * difference.x + difference.y * difference.y +
                               difference.z * difference.z);
  return 2.0f * std::atan2(sine, std::fabs(difference.w)) * kRadToDeg;
}

Quat Quat::RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle <= maxDegrees || angle == 0.0f) return to;
  return Slerp(from, to, maxDegrees / angle);
}

}  // namespace eng
