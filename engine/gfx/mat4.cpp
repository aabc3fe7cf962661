/*
 * Builds and applies 4 x 4 transforms for column vectors: translation sits in the last column, and
 * in A * B the transform B acts first. View space has x right, y up and z forward, and both
 * projections map near to -1 and far to 1. The builders write only the entries that differ from a
 * default Mat4, which they take to be the identity.
 */
#include "engine/gfx/mat4.h"

#include <cmath>

#include "engine/core/mathf.h"

namespace eng::gl {
namespace {

// The world-to-view matrix of a camera at `eye` whose axes are the unit vectors right, up and
// forward: their rows, with the eye moved to the origin.
Mat4 ViewFromAxes(const Vec3& eye, const Vec3& right, const Vec3& up, const Vec3& forward) {
  Mat4 view;
  const Vec3 axes[3] = {right, up, forward};
  for (int row = 0; row < 3; ++row) {
    view.At(row, 0) = axes[row].x;
    view.At(row, 1) = axes[row].y;
    view.At(row, 2) = axes[row].z;
    // With forward (0, 0, 1) and the eye at (0, 0, -5) this gives 5, so the world origin lies 5
    // units ahead.
    view.At(row, 3) = -Vec3::Dot(axes[row], eye);
  }
  return view;
}

}  // namespace

Mat4 Mat4::Translation(const Vec3& offset) {
  Mat4 result;
  result.At(0, 3) = offset.x;
  result.At(1, 3) = offset.y;
  result.At(2, 3) = offset.z;
  return result;
}

Mat4 Mat4::Scale(const Vec3& factors) {
  Mat4 result;
  result.At(0, 0) = factors.x;
  result.At(1, 1) = factors.y;
  result.At(2, 2) = factors.z;
  return result;
}

// Expects a unit quaternion; nothing here normalises it. For a quarter turn about z, z = w =
// 0.7071, so zz and wz are 0.5 and the first column becomes (0, 1, 0): x turns to y.
Mat4 Mat4::Rotation(const Quat& q) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Mat4 result;
  result.At(0, 0) = 1.0f - 2.0f * (yy + zz);
  result.At(0, 1) = 2.0f * (xy - wz);
  result.At(0, 2) = 2.0f * (xz + wy);
  result.At(1, 0) = 2.0f * (xy + wz);
  result.At(1, 1) = 1.0f - 2.0f * (xx + zz);
  result.At(1, 2) = 2.0f * (yz - wx);
  result.At(2, 0) = 2.0f * (xz - wy);
  result.At(2, 1) = 2.0f * (yz + wx);
  result.At(2, 2) = 1.0f - 2.0f * (xx + yy);
  return result;
}

// Equals Translation * Rotation * Scale without the two products: scaling on the right multiplies
// each rotation column by its factor, and the position goes in unscaled.
Mat4 Mat4::Trs(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  Mat4 result = Rotation(rotation);
  const float factors[3] = {scale.x, scale.y, scale.z};
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) result.At(row, column) *= factors[column];
  }
  result.At(0, 3) = position.x;
  result.At(1, 3) = position.y;
  result.At(2, 3) = position.z;
  return result;
}

Mat4 Mat4::View(const Vec3& eye, const Quat& rotation) {
  return ViewFromAxes(eye, rotation * Vec3::Right(), rotation * Vec3::Up(),
                      rotation * Vec3::Forward());
}

Mat4 Mat4::LookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
  return View(eye, Quat::LookRotation(target - eye, up));
}

// The clip distances must differ, and near should be above zero. With near 1 and far 3 the depth
// row is 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
  const float focal = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
  const float depth = farClip - nearClip;
  Mat4 result;
  result.At(0, 0) = focal / aspect;
  result.At(1, 1) = focal;
  result.At(2, 2) = (farClip + nearClip) / depth;
  result.At(2, 3) = -2.0f * farClip * nearClip / depth;
  // Copies view z into w, so the later divide shrinks distant things. The default 1 in the corner
  // has to go, or it would be added to w.
  result.At(3, 2) = 1.0f;
  result.At(3, 3) = 0.0f;
  return result;
}

// Each pair of bounds must differ, or its division is by zero. With left 0 and right 800, x = 0
// maps to -1 and x = 800 to 1; w stays 1.
Mat4 Mat4::Orthographic(float left, float right, float bottom, float top, float nearClip,
                        float farClip) {
  Mat4 result;
  result.At(0, 0) = 2.0f / (right - left);
  result.At(1, 1) = 2.0f / (top - bottom);
  result.At(2, 2) = 2.0f / (farClip - nearClip);
  result.At(0, 3) = -(right + left) / (right - left);
  result.At(1, 3) = -(top + bottom) / (top - bottom);
  result.At(2, 3) = -(farClip + nearClip) / (farClip - nearClip);
  return result;
}

Mat4 Mat4::operator*(const Mat4& other) const {
  Mat4 result;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += At(row, k) * other.At(k, column);
      result.At(row, column) = sum;
    }
  }
  return result;
}

// Divides by w only where that changes the result. A point whose w is 0 has no finite projection
// and comes back undivided.
Vec3 Mat4::TransformPoint(const Vec3& p) const {
  const float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
  const Vec3 moved = TransformDirection(p) + Vec3{At(0, 3), At(1, 3), At(2, 3)};
  return w != 0.0f && w != 1.0f ? moved / w : moved;
}

// Uses only the upper 3 x 3 part, so translation has no effect on a direction.
Vec3 Mat4::TransformDirection(const Vec3& d) const {
  return {At(0, 0) * d.x + At(0, 1) * d.y + At(0, 2) * d.z,
          At(1, 0) * d.x + At(1, 1) * d.y + At(1, 2) * d.z,
          At(2, 0) * d.x + At(2, 1) * d.y + At(2, 2) * d.z};
}

}  // namespace eng::gl
