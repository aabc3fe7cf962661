#pragma once

#include <bit>
#include <cmath>
#include <limits>

#include "engine/core/vec3.h"
#include "engine/physics/shape_cast.h"
#include "engine/physics/shape_contact.h"
#include "engine/physics/world_shape.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {

// Exact sweep of a sphere of `radius` whose centre starts at `origin`. A shape that the starting
// sphere overlaps by more than `skipDepth` is not struck; one overlapped less deeply is struck at
// distance 0 when the motion heads into it. Queries pass 0: every overlapped shape is skipped.
// Writes `hit` only when it strikes.
//
// Inline, so that each walk that offers shapes gets its own copy: a tree of boxes and a tree of
// round bodies then each take their own branches, which the processor learns, and the common
// ways (a start clear of the shape, a box's face) run without a call.
inline bool SpherecastShape(const WorldShape& shape, const Vec3& origin, float radius,
                            const Vec3& unitDirection, float maxDistance, ShapeHit& hit,
                            float skipDepth = 0.0f);

namespace sweep_detail {

inline constexpr float kParallel = 1e-12f;
inline constexpr float kNoHit = std::numeric_limits<float>::infinity();

// The rare ways, out of line so that the inline copies stay small: a start that overlaps the
// shape or a sweep of a point, a box's rounded edge or corner, a capsule.
bool SweepFromMeasuredStart(const WorldShape& shape, const Vec3& origin, float radius,
                            const Vec3& unitDirection, float maxDistance, ShapeHit& hit,
                            float skipDepth);
// `entry` is where the sweep enters the box grown by the radius, beyond the box on two axes or
// three.
bool StrikeBoxEdges(const WorldShape& box, const Vec3& origin, const Vec3& localOrigin,
                    const Vec3& localDirection, const Vec3& entry, float radius,
                    const Vec3& direction, float maxDistance, ShapeHit& hit);
bool StrikeCapsule(const WorldShape& capsule, const Vec3& origin, float radius,
                   const Vec3& unitDirection, float maxDistance, ShapeHit& hit);

// Slab entry of a ray into a box of half extents `half` in its own frame: the entry parameter
// (negative when the origin is inside) and the entry axis, or kNoHit when the ray misses within
// maxDistance. It gives the ray test's slab entry to the bit. That one checks its stops after
// each axis; the entry only grows and the exit only shrinks from axis to axis, so one check after
// the last rejects exactly the same rays, and the nearer plane, the later entry and its axis are
// picked by min, max and masks rather than by branches that a sweep's direction sends either way.
inline float EnterGrownBox(const Vec3& origin, const Vec3& direction, const Vec3& half,
                           float maxDistance, int& entryAxis) {
  constexpr float kLowest = -std::numeric_limits<float>::max();
  constexpr float kHighest = std::numeric_limits<float>::max();
#if defined(__SSE2__)
  const __m128 o = _mm_setr_ps(origin.x, origin.y, origin.z, 0.0f);
  const __m128 d = _mm_setr_ps(direction.x, direction.y, direction.z, 1.0f);
  // The fourth lane takes no part: a slab of the highest float's half width, crossed at speed
  // 1, enters at the lowest float and leaves at the highest, as a skipped axis does.
  const __m128 h = _mm_setr_ps(half.x, half.y, half.z, kHighest);
  const __m128 sign = _mm_set1_ps(-0.0f);
  // A direction this close to a plane skips that axis: its lane enters at the lowest float and
  // leaves at the highest, which the running entry and exit ignore, as the ray test skips it.
  const __m128 parallel = _mm_cmplt_ps(_mm_andnot_ps(sign, d), _mm_set1_ps(kParallel));
  const __m128 beside = _mm_and_ps(parallel, _mm_cmpgt_ps(_mm_andnot_ps(sign, o), h));
  const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), d);
  const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_xor_ps(h, sign), o), inverse);
  const __m128 t2 = _mm_mul_ps(_mm_sub_ps(h, o), inverse);
  // minps and maxps return their second operand on a tie: the nearer plane is then t1 and the
  // farther t2, as the ray test leaves them when it does not swap.
  __m128 near = _mm_min_ps(t2, t1);
  __m128 far = _mm_max_ps(t1, t2);
  near = _mm_or_ps(_mm_and_ps(parallel, _mm_set1_ps(kLowest)), _mm_andnot_ps(parallel, near));
  far = _mm_or_ps(_mm_and_ps(parallel, _mm_set1_ps(kHighest)), _mm_andnot_ps(parallel, far));
  __m128 tMin = _mm_max_ps(near, _mm_shuffle_ps(near, near, _MM_SHUFFLE(2, 3, 0, 1)));
  tMin = _mm_max_ps(tMin, _mm_shuffle_ps(tMin, tMin, _MM_SHUFFLE(1, 0, 3, 2)));
  __m128 tMax = _mm_min_ps(far, _mm_shuffle_ps(far, far, _MM_SHUFFLE(2, 3, 0, 1)));
  tMax = _mm_min_ps(tMax, _mm_shuffle_ps(tMax, tMax, _MM_SHUFFLE(1, 0, 3, 2)));
  const float entry = _mm_cvtss_f32(tMin);
  const float exit = _mm_cvtss_f32(tMax);
  // The ray test keeps the first axis that reaches the latest entry, and none when no axis
  // enters later than the lowest float.
  const int latest = _mm_movemask_ps(_mm_cmpeq_ps(near, tMin)) & 7;
  entryAxis = entry > kLowest ? std::countr_zero(static_cast<unsigned>(latest)) : -1;
  if ((_mm_movemask_ps(beside) & 7) != 0 || entry > exit || exit < 0.0f || entry > maxDistance) {
    return kNoHit;
  }
  return entryAxis < 0 ? -1.0f : entry;
#else
  float tMin = kLowest;
  float tMax = kHighest;
  entryAxis = -1;
  bool beside = false;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(direction[i]) < kParallel) {
      beside = beside || std::fabs(origin[i]) > half[i];
      continue;
    }
    const float inverse = 1.0f / direction[i];
    const float t1 = (-half[i] - origin[i]) * inverse;
    const float t2 = (half[i] - origin[i]) * inverse;
    const float near = std::min(t1, t2);
    entryAxis = near > tMin ? i : entryAxis;
    tMin = std::max(tMin, near);
    tMax = std::min(tMax, std::max(t2, t1));
  }
  if (beside || tMin > tMax || tMax < 0.0f || tMin > maxDistance) return kNoHit;
  return entryAxis < 0 ? -1.0f : tMin;
#endif
}

// A sphere swept against a box is a ray against the box grown by the radius: flat faces pushed
// out, rounded edges and corners. The grown box's slab entry tells which part is struck first: a
// face when at most the entry axis lies beyond the box, else the edge or the corner there.
// `localOrigin` is the origin in the box's frame; the origin is known to be clear of the box.
inline bool SphereBox(const WorldShape& box, const Vec3& origin, const Vec3& localOrigin,
                      float radius, const Vec3& direction, float maxDistance, ShapeHit& hit) {
  const Vec3 localDirection{Vec3::Dot(direction, box.axes[0]), Vec3::Dot(direction, box.axes[1]),
                            Vec3::Dot(direction, box.axes[2])};
  const Vec3& half = box.halfExtents;
  const Vec3 grown = half + Vec3{radius, radius, radius};
  int axis = -1;
  const float tSlab = EnterGrownBox(localOrigin, localDirection, grown, maxDistance, axis);
  if (tSlab == kNoHit) return false;
  const float tEntry = tSlab > 0.0f ? tSlab : 0.0f;
  const Vec3 entry = localOrigin + localDirection * tEntry;
  // Counted without a branch per axis: which axes lie beyond the box is a coin toss per sweep.
  const int outside = static_cast<int>(std::fabs(entry.x) > half.x) +
                      static_cast<int>(std::fabs(entry.y) > half.y) +
                      static_cast<int>(std::fabs(entry.z) > half.z);
  if (outside > 1) {
    return StrikeBoxEdges(box, origin, localOrigin, localDirection, entry, radius, direction,
                          maxDistance, hit);
  }
  if (axis < 0 || tSlab < 0.0f || tEntry > maxDistance) return false;  // or the start overlaps
  Vec3 localNormal;
  localNormal[axis] = localDirection[axis] > 0.0f ? -1.0f : 1.0f;
  const Vec3 normal = box.BoxDirectionToWorld(localNormal);
  hit.distance = tEntry;
  hit.normal = normal;
  hit.point = origin + direction * tEntry - normal * radius;
  return true;
}

// First entry of a ray into a sphere; the origin is known to be outside. kNoHit on a miss.
inline float EnterSphere(const Vec3& center, float radius, const Vec3& origin,
                         const Vec3& direction) {
  const Vec3 offset = origin - center;
  const float b = Vec3::Dot(offset, direction);
  const float c = offset.SqrLength() - radius * radius;
  if (c >= 0.0f && b >= 0.0f) return kNoHit;  // outside or on the surface, heading away
  const float discriminant = b * b - c;
  if (discriminant < 0.0f) return kNoHit;
  const float t = -b - std::sqrt(discriminant);
  return t >= 0.0f ? t : 0.0f;
}

// A sphere of `radius` swept against a sphere whose surface it starts clear of.
inline bool StrikeSphere(const WorldShape& sphere, const Vec3& origin, float radius,
                         const Vec3& unitDirection, float maxDistance, ShapeHit& hit) {
  const float t = EnterSphere(sphere.center, sphere.radius + radius, origin, unitDirection);
  if (t == kNoHit || t > maxDistance) return false;
  const Vec3 normal = (origin + unitDirection * t - sphere.center).Normalized();
  hit.distance = t;
  hit.normal = normal;
  hit.point = origin + unitDirection * t - normal * radius;
  return true;
}

}  // namespace sweep_detail

inline bool SpherecastShape(const WorldShape& shape, const Vec3& origin, float radius,
                            const Vec3& unitDirection, float maxDistance, ShapeHit& hit,
                            float skipDepth) {
  using namespace sweep_detail;
  if (shape.type == ShapeType::kBox) {
    if (radius <= 0.0f) return RaycastShape(shape, origin, unitDirection, maxDistance, hit);
    // Most sweeps start clear of the box, and then its distance is all they need of the start:
    // the full measure (normal, nearest point) is only for a start that overlaps.
    const Vec3 local = shape.ToBoxLocal(origin);
    const float lengthSq = (local - ClampToBox(local, shape.halfExtents)).SqrLength();
    // The square of a float is exact in double, and a correctly rounded root is monotone: a
    // start this far out lies at least a radius off, which is all the test below asks, without
    // waiting on the root.
    if (static_cast<double>(lengthSq) >=
        static_cast<double>(radius) * static_cast<double>(radius)) {
      return SphereBox(shape, origin, local, radius, unitDirection, maxDistance, hit);
    }
    if (lengthSq > 0.0f) {
      // DistanceToPoint measures a start outside the box the same way, to the bit.
      const float overlap = radius - std::sqrt(lengthSq);
      if (!(overlap > 0.0f)) {
        return SphereBox(shape, origin, local, radius, unitDirection, maxDistance, hit);
      }
      if (overlap > skipDepth) return false;  // sunk too deep to be struck, whatever the motion
    }
  } else if (radius > 0.0f) {
    // Likewise a sweep that starts clear of a sphere or capsule needs only the start's distance,
    // and so does one sunk too deep. A sphere's distance is its centre's less its radius, as
    // RoundDistanceToPoint measures it.
    const float overlap = shape.type == ShapeType::kSphere
                              ? radius - ((origin - shape.center).Length() - shape.radius)
                              : radius - RoundDistanceToPoint(shape, origin);
    if (!(overlap > 0.0f)) {
      return shape.type == ShapeType::kSphere
                 ? StrikeSphere(shape, origin, radius, unitDirection, maxDistance, hit)
                 : StrikeCapsule(shape, origin, radius, unitDirection, maxDistance, hit);
    }
    if (overlap > skipDepth) return false;
  }
  return SweepFromMeasuredStart(shape, origin, radius, unitDirection, maxDistance, hit, skipDepth);
}

}  // namespace eng
