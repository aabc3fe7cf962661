/*
 * Builds spheres, boxes and capsules in world space and measures the axis-aligned bounds of each.
 * The factories bring their input into the form the rest relies on: sizes without a sign and
 * directions of unit length. Bounds uses those fields without checking them again, so code that
 * fills a shape by hand has to keep the same rules.
 */
#include "engine/physics/world_shape.h"

#include <algorithm>
#include <cmath>

namespace eng {

WorldShape WorldShape::Sphere(const Vec3& center, float radius) {
  WorldShape shape;
  shape.type = ShapeType::kSphere;
  shape.center = center;
  shape.radius = std::fabs(radius);
  return shape;
}

WorldShape WorldShape::Box(const Vec3& center, const Quat& rotation, const Vec3& halfExtents) {
  WorldShape shape;
  shape.type = ShapeType::kBox;
  shape.center = center;
  shape.rotation = rotation.Normalized();
  shape.axes = {shape.rotation * Vec3::Right(), shape.rotation * Vec3::Up(),
                shape.rotation * Vec3::Forward()};
  // Round-off in the rotation must not leave the axes a hair off unit length: the slab tests
  // divide by them.
  for (Vec3& a : shape.axes) a = a.Normalized();
  shape.halfExtents = {std::fabs(halfExtents.x), std::fabs(halfExtents.y),
                       std::fabs(halfExtents.z)};
  return shape;
}

WorldShape WorldShape::Capsule(const Vec3& center, const Vec3& axis, float halfSegment,
                               float radius, const Quat& rotation) {
  WorldShape shape;
  shape.type = ShapeType::kCapsule;
  shape.center = center;
  shape.radius = std::fabs(radius);
  const Vec3 unit = axis.Normalized();
  // The comparison is false for a zero vector and for NaN alike, so both fall back to up.
  shape.axis = unit.SqrLength() > 0.0f ? unit : Vec3::Up();
  shape.halfSegment = std::max(halfSegment, 0.0f);
  shape.rotation = rotation;
  return shape;
}

Aabb WorldShape::Bounds() const {
  switch (type) {
    case ShapeType::kSphere:
      return Aabb::Around(center, {radius, radius, radius});
    case ShapeType::kCapsule: {
      const Vec3 reach{std::fabs(axis.x) * halfSegment + radius,
                       std::fabs(axis.y) * halfSegment + radius,
                       std::fabs(axis.z) * halfSegment + radius};
      return Aabb::Around(center, reach);
    }
    case ShapeType::kBox: {
      Vec3 reach;
      for (int i = 0; i < 3; ++i) {
        // The absolute values pick the corner that lies furthest along world axis i. Half extents
        // 2, 1, 1 turned 45 degrees about z reach 0.707 * 2 + 0.707 * 1 = 2.12 in x.
        reach[i] = std::fabs(axes[0][i]) * halfExtents.x + std::fabs(axes[1][i]) * halfExtents.y +
                   std::fabs(axes[2][i]) * halfExtents.z;
      }
      return Aabb::Around(center, reach);
    }
  }
  return Aabb::Around(center, {});
}

}  // namespace eng
