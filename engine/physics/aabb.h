#pragma once

#include <algorithm>
#include <limits>

#include "engine/core/vec3.h"

namespace eng {

// An axis-aligned box in world units, used by the broad phase.
struct Aabb {
  Vec3 min;
  Vec3 max;

  // A box that contains nothing; the union with anything is that thing.
  static constexpr Aabb Empty() {
    constexpr float kBig = std::numeric_limits<float>::max();
    return {{kBig, kBig, kBig}, {-kBig, -kBig, -kBig}};
  }
  static constexpr Aabb Union(const Aabb& a, const Aabb& b) {
    return {Vec3::Min(a.min, b.min), Vec3::Max(a.max, b.max)};
  }
  static constexpr Aabb Around(const Vec3& center, const Vec3& halfSize) {
    return {center - halfSize, center + halfSize};
  }

  constexpr Aabb Expanded(float margin) const {
    return {min - Vec3{margin, margin, margin}, max + Vec3{margin, margin, margin}};
  }
  constexpr Aabb Translated(const Vec3& offset) const { return {min + offset, max + offset}; }
  // The box grown to contain itself moved by `offset`: the ground covered by a moving shape.
  constexpr Aabb Swept(const Vec3& offset) const { return Union(*this, Translated(offset)); }
  constexpr bool Contains(const Aabb& o) const {
    return min.x <= o.min.x && min.y <= o.min.y && min.z <= o.min.z && max.x >= o.max.x &&
           max.y >= o.max.y && max.z >= o.max.z;
  }
  constexpr bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
           min.z <= o.max.z && max.z >= o.min.z;
  }
  constexpr Vec3 Center() const { return (min + max) * 0.5f; }
  constexpr float HalfSurfaceArea() const {
    const Vec3 e = max - min;
    return e.x * e.y + e.y * e.z + e.z * e.x;
  }
};

}  // namespace eng
