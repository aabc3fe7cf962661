#pragma once

#include <array>
#include <cstdint>

#include "engine/core/quat.h"
#include "engine/core/vec3.h"
#include "engine/physics/aabb.h"

namespace eng {

enum class ShapeType : std::uint8_t { kSphere, kBox, kCapsule };

// A collider's shape placed in the world: what the solver, the queries and the debug view work
// on. Spheres and capsules are a core (a point or a segment) grown by a radius; a box is a centre,
// three unit axes and the half extents along them.
struct WorldShape {
  ShapeType type = ShapeType::kSphere;
  Vec3 center;
  // Sphere and capsule.
  float radius = 0.0f;
  // Capsule: unit direction of the core segment and half its length (the cylinder's half height).
  Vec3 axis = Vec3::Up();
  float halfSegment = 0.0f;
  // Box: world directions of the local x, y and z axes, and the half sizes along them.
  std::array<Vec3, 3> axes = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
  Vec3 halfExtents;
  // The orientation the shape was built with, kept for drawing.
  Quat rotation;

  static WorldShape Sphere(const Vec3& center, float radius);
  static WorldShape Box(const Vec3& center, const Quat& rotation, const Vec3& halfExtents);
  // `axis` need not be unit length; a zero axis means a sphere-like capsule standing on y.
  static WorldShape Capsule(const Vec3& center, const Vec3& axis, float halfSegment, float radius,
                            const Quat& rotation = Quat::Identity());

  Vec3 SegmentStart() const { return center - axis * halfSegment; }
  Vec3 SegmentEnd() const { return center + axis * halfSegment; }
  void Translate(const Vec3& offset) { center += offset; }
  Aabb Bounds() const;
  // The box's local coordinates of a world point.
  Vec3 ToBoxLocal(const Vec3& worldPoint) const {
    const Vec3 d = worldPoint - center;
    return {Vec3::Dot(d, axes[0]), Vec3::Dot(d, axes[1]), Vec3::Dot(d, axes[2])};
  }
  Vec3 FromBoxLocal(const Vec3& local) const {
    return center + axes[0] * local.x + axes[1] * local.y + axes[2] * local.z;
  }
  Vec3 BoxDirectionToWorld(const Vec3& local) const {
    return axes[0] * local.x + axes[1] * local.y + axes[2] * local.z;
  }
  bool operator==(const WorldShape&) const = default;
};

}  // namespace eng
