#pragma once

#include <array>

#include "engine/core/quat.h"
#include "engine/core/vec3.h"

namespace eng::gl {

// A 4x4 float matrix in column-major order, as GL reads it (`m[column * 4 + row]`), acting on
// column vectors: `a * b` applies b first.
//
// The world is left-handed (x right, y up, z forward) and a camera looks along its own +z, so
// view space is the camera's local frame and the projections below map +z into the screen:
// clip-space depth runs from -1 at the near plane to +1 at the far plane, as GL expects.
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static constexpr Mat4 Identity() { return {}; }
  static Mat4 Translation(const Vec3& offset);
  static Mat4 Scale(const Vec3& factors);
  static Mat4 Rotation(const Quat& rotation);
  // Scale first, then rotation, then translation: the local-to-world matrix of a transform.
  static Mat4 Trs(const Vec3& position, const Quat& rotation, const Vec3& scale);
  // The inverse of a camera's rigid pose: world to view space.
  static Mat4 View(const Vec3& eye, const Quat& rotation);
  // The view from `eye` towards `target`, with the camera's up as close to `up` as it can be.
  static Mat4 LookAt(const Vec3& eye, const Vec3& target, const Vec3& up = Vec3::Up());
  // Vertical field of view in degrees; aspect is width / height; 0 < nearClip < farClip.
  static Mat4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
  // Maps x in [left, right] and y in [bottom, top] to -1..1, and z in [nearClip, farClip] to
  // -1..1. A top smaller than bottom gives y-down screen coordinates.
  static Mat4 Orthographic(float left, float right, float bottom, float top, float nearClip,
                           float farClip);

  constexpr float At(int row, int column) const { return m[column * 4 + row]; }
  constexpr float& At(int row, int column) { return m[column * 4 + row]; }
  const float* Data() const { return m.data(); }

  Mat4 operator*(const Mat4& other) const;
  // The point transformed and divided by w (w = 1 for affine matrices).
  Vec3 TransformPoint(const Vec3& point) const;
  // The direction transformed without translation.
  Vec3 TransformDirection(const Vec3& direction) const;
  // The first three entries of a row: for a view matrix, rows 0, 1 and 2 are the camera's
  // right, up and forward axes in world space.
  Vec3 RowVector(int row) const { return {At(row, 0), At(row, 1), At(row, 2)}; }
};

}  // namespace eng::gl
