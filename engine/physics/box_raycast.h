#pragma once

#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/vec3.h"
#include "engine/physics/shape_hit.h"
#include "engine/physics/world_shape.h"

namespace eng {

// The exact ray test of a box, as RaycastShape defines it (an origin inside strikes nothing; `hit`
// is written only on a strike). In a header so that a walk over many boxes runs it in place: as a
// call it cost the walk its registers around every test.
inline bool RaycastBox(const WorldShape& box, const Vec3& origin, const Vec3& unitDirection,
                       float maxDistance, ShapeHit& hit) {
  const Vec3 local = box.ToBoxLocal(origin);
  const Vec3 direction{Vec3::Dot(unitDirection, box.axes[0]), Vec3::Dot(unitDirection, box.axes[1]),
                       Vec3::Dot(unitDirection, box.axes[2])};
  // The slabs of the box's three axes, nearest exit and farthest entry; the axis of the entry
  // gives the face struck. A ray parallel to a slab misses unless it runs within it.
  float entry = -std::numeric_limits<float>::max();
  float exit = std::numeric_limits<float>::max();
  int entryAxis = -1;
  for (int i = 0; i < 3; ++i) {
    const float along = direction[i];
    const float half = box.halfExtents[i];
    const float start = local[i];
    if (std::fabs(along) < 1e-12f) {
      if (std::fabs(start) > half) return false;
      continue;
    }
    const float inverse = 1.0f / along;
    float near = (-half - start) * inverse;
    float far = (half - start) * inverse;
    if (near > far) std::swap(near, far);
    if (near > entry) {
      entry = near;
      entryAxis = i;
    }
    if (far < exit) exit = far;
    if (entry > exit || exit < 0.0f || entry > maxDistance) return false;
  }
  // No axis to enter by, or an entry behind the origin: the origin is inside.
  if (entryAxis < 0 || entry < 0.0f) return false;
  hit.distance = entry;
  hit.point = origin + unitDirection * entry;
  hit.normal = box.axes[entryAxis] * (direction[entryAxis] > 0.0f ? -1.0f : 1.0f);
  return true;
}

}  // namespace eng
