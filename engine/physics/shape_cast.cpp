#include "engine/physics/shape_cast.h"

#include <cmath>
#include <limits>

#include "engine/physics/shape_contact.h"
#include "engine/physics/sphere_sweep.h"

namespace eng {
namespace {

constexpr float kParallel = 1e-12f;
constexpr float kNoHit = std::numeric_limits<float>::infinity();

using sweep_detail::EnterSphere;

// First entry of a ray into a capsule of core [a, b]; the origin is known to be outside.
// The capsule is a cylinder and two end spheres, and the entry into the union is the earliest
// entry into any part. Writes the outward normal at the entry.
float EnterCapsule(const Vec3& a, const Vec3& b, float radius, const Vec3& origin,
                   const Vec3& direction, Vec3& normal) {
  float best = kNoHit;
  const Vec3 segment = b - a;
  const float length = segment.Length();
  if (length > 1e-6f) {
    const Vec3 axis = segment / length;
    const Vec3 w = origin - a;
    const Vec3 dPerp = direction - axis * Vec3::Dot(direction, axis);
    const Vec3 wPerp = w - axis * Vec3::Dot(w, axis);
    const float qa = dPerp.SqrLength();
    if (qa > kParallel) {
      const float qb = Vec3::Dot(dPerp, wPerp);
      const float qc = wPerp.SqrLength() - radius * radius;
      const float discriminant = qb * qb - qa * qc;
      if (discriminant >= 0.0f) {
        const float t = (-qb - std::sqrt(discriminant)) / qa;
        const float along = Vec3::Dot(w + direction * t, axis);
        if (t >= 0.0f && along >= 0.0f && along <= length) {
          best = t;
          normal = (wPerp + dPerp * t).Normalized();
        }
      }
    }
  }
  for (const Vec3& end : {a, b}) {
    const float t = EnterSphere(end, radius, origin, direction);
    if (t < best) {
      best = t;
      normal = (origin + direction * t - end).Normalized();
    }
  }
  return best;
}

// A sphere of `radius` swept against a sphere or capsule whose surface it starts clear of.
bool StrikeRound(const WorldShape& shape, const Vec3& origin, float radius,
                 const Vec3& unitDirection, float maxDistance, ShapeHit& hit) {
  const float grown = shape.radius + radius;
  Vec3 normal;
  float t = kNoHit;
  if (shape.type == ShapeType::kSphere) {
    t = EnterSphere(shape.center, grown, origin, unitDirection);
    if (t != kNoHit) normal = (origin + unitDirection * t - shape.center).Normalized();
  } else {
    t = EnterCapsule(shape.SegmentStart(), shape.SegmentEnd(), grown, origin, unitDirection,
                     normal);
  }
  if (t == kNoHit || t > maxDistance) return false;
  hit.distance = t;
  hit.normal = normal;
  hit.point = origin + unitDirection * t - normal * radius;
  return true;
}

bool RayRound(const WorldShape& shape, const Vec3& origin, const Vec3& unitDirection,
              float maxDistance, ShapeHit& hit) {
  // A ray from inside a sphere or capsule never strikes it, and that is the common case (a
  // fighter's ground ray starts in its own capsule): the sign of the start's distance is all it
  // needs, not the full measure a sweep takes.
  if (RoundDistanceToPoint(shape, origin) < 0.0f) return false;
  return StrikeRound(shape, origin, 0.0f, unitDirection, maxDistance, hit);
}

}  // namespace

bool RaycastRound(const WorldShape& shape, const Vec3& origin, const Vec3& unitDirection,
                  float maxDistance, ShapeHit& hit) {
  return RayRound(shape, origin, unitDirection, maxDistance, hit);
}

namespace sweep_detail {

bool SweepFromMeasuredStart(const WorldShape& shape, const Vec3& origin, float radius,
                            const Vec3& unitDirection, float maxDistance, ShapeHit& hit,
                            float skipDepth) {
  const PointDistance start = DistanceToPoint(shape, origin);
  const float overlap = radius - start.distance;
  if (overlap > 0.0f || (radius <= 0.0f && start.distance < 0.0f)) {
    if (overlap > skipDepth || Vec3::Dot(unitDirection, start.normal) >= 0.0f) return false;
    hit.distance = 0.0f;
    hit.normal = start.normal;
    hit.point = start.closest;
    return true;
  }
  if (shape.type == ShapeType::kBox) {
    return SphereBox(shape, origin, shape.ToBoxLocal(origin), radius, unitDirection, maxDistance,
                     hit);
  }
  return StrikeRound(shape, origin, radius, unitDirection, maxDistance, hit);
}

// The edges that border the entry region are capsules (edges with their end spheres) that hold
// every point of the grown box's rounded part there; the first one entered is struck.
bool StrikeBoxEdges(const WorldShape& box, const Vec3& origin, const Vec3& localOrigin,
                    const Vec3& localDirection, const Vec3& entry, float radius,
                    const Vec3& direction, float maxDistance, ShapeHit& hit) {
  const Vec3& half = box.halfExtents;
  Vec3 localNormal;
  float t = kNoHit;
  Vec3 side;
  for (int i = 0; i < 3; ++i) side[i] = entry[i] >= 0.0f ? 1.0f : -1.0f;
  for (int along = 0; along < 3; ++along) {
    // The edge runs along `along`; it borders the entry region when the other axes are out.
    bool borders = true;
    Vec3 corner;
    for (int i = 0; i < 3; ++i) {
      if (i == along) continue;
      if (std::fabs(entry[i]) <= half[i]) borders = false;
      corner[i] = side[i] * half[i];
    }
    if (!borders) continue;
    Vec3 endA = corner;
    Vec3 endB = corner;
    endA[along] = -half[along];
    endB[along] = half[along];
    Vec3 edgeNormal;
    const float tEdge = EnterCapsule(endA, endB, radius, localOrigin, localDirection, edgeNormal);
    if (tEdge < t) {
      t = tEdge;
      localNormal = edgeNormal;
    }
  }
  if (t == kNoHit || t > maxDistance) return false;
  const Vec3 normal = box.BoxDirectionToWorld(localNormal);
  hit.distance = t;
  hit.normal = normal;
  hit.point = origin + direction * t - normal * radius;
  return true;
}

bool StrikeCapsule(const WorldShape& capsule, const Vec3& origin, float radius,
                   const Vec3& unitDirection, float maxDistance, ShapeHit& hit) {
  return StrikeRound(capsule, origin, radius, unitDirection, maxDistance, hit);
}

}  // namespace sweep_detail

}  // namespace eng
