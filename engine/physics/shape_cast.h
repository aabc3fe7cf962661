#pragma once

#include "engine/core/vec3.h"
#include "engine/physics/aabb.h"
#include "engine/physics/box_raycast.h"
#include "engine/physics/shape_hit.h"
#include "engine/physics/world_shape.h"

namespace eng {

// The tests write `hit` only when they strike.

// RaycastShape for a sphere or a capsule.
bool RaycastRound(const WorldShape& shape, const Vec3& origin, const Vec3& unitDirection,
                  float maxDistance, ShapeHit& hit);

// Exact ray test. A shape that contains the origin is not struck (a ray leaving a shape sees
// nothing of it); an origin on the surface, heading in, strikes at distance 0.
// Inline, so that a query's walk runs the common test, a box's, without a call.
inline bool RaycastShape(const WorldShape& shape, const Vec3& origin, const Vec3& unitDirection,
                         float maxDistance, ShapeHit& hit) {
  if (shape.type == ShapeType::kBox) {
    return RaycastBox(shape, origin, unitDirection, maxDistance, hit);
  }
  return RaycastRound(shape, origin, unitDirection, maxDistance, hit);
}

// The sphere's sweep, SpherecastShape, lives in sphere_sweep.h.

// False only when a sweep of a sphere of `radius` (0 for a ray) cannot strike any shape inside
// `bounds`: its whole way, with the sphere round it and a slack far above the shape tests'
// rounding, lies apart from them. A few comparisons, to turn down what lies beside the way before
// the exact test.
inline bool SweepMayReach(const Aabb& bounds, const Vec3& origin, float radius,
                          const Vec3& unitDirection, float maxDistance) {
  constexpr float kSlack = 1e-3f;
  const Vec3 end = origin + unitDirection * maxDistance;
  const Vec3 reach{radius + kSlack, radius + kSlack, radius + kSlack};
  return Aabb{Vec3::Min(origin, end) - reach, Vec3::Max(origin, end) + reach}.Overlaps(bounds);
}

}  // namespace eng
