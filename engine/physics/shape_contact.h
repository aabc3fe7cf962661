#pragma once

#include <algorithm>

#include "engine/core/vec3.h"
#include "engine/physics/world_shape.h"

namespace eng {

// How far a point lies from a shape's surface: positive outside, negative inside. `normal` is the
// outward surface direction nearest the point and `closest` the nearest surface point.
struct PointDistance {
  float distance = 0.0f;
  Vec3 normal = Vec3::Up();
  Vec3 closest;
};
PointDistance DistanceToPoint(const WorldShape& shape, const Vec3& point);
// DistanceToPoint's distance for a sphere or capsule alone, without the normal and nearest point.
float RoundDistanceToPoint(const WorldShape& shape, const Vec3& point);

// Where two shapes meet. `separation` is the gap between them (negative: how deep they overlap),
// `normal` the unit direction in which `a` must move to part from `b`, and `point` a point midway
// between their nearest (or deepest) surface points. For two boxes apart, the separation is a
// lower bound of the true gap, which is all the solver needs.
struct ShapeContact {
  float separation = 0.0f;
  Vec3 normal = Vec3::Up();
  Vec3 point;
};
ShapeContact ComputeContact(const WorldShape& a, const WorldShape& b);

// The point of a box nearest `local`, in the box's own frame (half extents `half`).
inline Vec3 ClampToBox(const Vec3& local, const Vec3& half) {
  return {std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y),
          std::clamp(local.z, -half.z, half.z)};
}

// The parameter in [0, 1] of the point of segment [a, b] nearest `point`.
float ClosestOnSegment(const Vec3& point, const Vec3& a, const Vec3& b);

}  // namespace eng
