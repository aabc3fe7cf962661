#include "engine/physics/shape_cast.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/physics/shape_contact.h"

namespace eng {
namespace {

constexpr float kParallel = 1e-12f;
constexpr float kNoHit = std::numeric_limits<float>::infinity();

// First entry of a ray into a sphere; the origin is known to be outside. Infinity on a miss.
float EnterSphere(const Vec3& center, float radius, const Vec3& origin, const Vec3& direction) {
  const Vec3 offset = origin - center;
  const float b = Vec3::Dot(offset, direction);
  const float c = offset.SqrLength() - radius * radius;
  if (c >= 0.0f && b >= 0.0f) return kNoHit;  // outside or on the surface, heading away
  const float discriminant = b * b - c;
  if (discriminant < 0.0f) return kNoHit;
  const float t = -b - std::sqrt(discriminant);
  return t >= 0.0f ? t : 0.0f;
}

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

// Slab test against a box of half extents `half` in its own frame. Returns the entry parameter
// (negative when the origin is inside) and the entry axis, or infinity on a miss.
float EnterSlabs(const Vec3& origin, const Vec3& direction, const Vec3& half, float maxDistance,
                 int& entryAxis) {
  float tMin = -std::numeric_limits<float>::max();
  float tMax = std::numeric_limits<float>::max();
  entryAxis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(direction[i]) < kParallel) {
      if (std::fabs(origin[i]) > half[i]) return kNoHit;
      continue;
    }
    const float inverse = 1.0f / direction[i];
    float t1 = (-half[i] - origin[i]) * inverse;
    float t2 = (half[i] - origin[i]) * inverse;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tMin) {
      tMin = t1;
      entryAxis = i;
    }
    if (t2 < tMax) tMax = t2;
    if (tMin > tMax || tMax < 0.0f || tMin > maxDistance) return kNoHit;
  }
  return entryAxis < 0 ? -1.0f : tMin;
}

bool RayBox(const WorldShape& box, const Vec3& origin, const Vec3& direction, float maxDistance,
            ShapeHit& hit) {
  return RaycastBox(box, origin, direction, maxDistance, hit);
}

// A sphere swept against a box is a ray against the box grown by the radius: flat faces pushed
// out, rounded edges and corners. The grown box's slab entry tells which part is struck first: a
// face when at most the entry axis lies beyond the box, else the edge or the corner there, whose
// capsules (edges with their end spheres) hold every point of the rounded part.
// `localOrigin` is the origin in the box's frame; the origin is known to be clear of the box.
// It comes by value, in registers, so that a caller may hand over to this test as its last step.
bool SphereBox(const WorldShape& box, const Vec3& origin, Vec3 localOrigin, float radius,
               const Vec3& direction, float maxDistance, ShapeHit& hit) {
  const Vec3 localDirection{Vec3::Dot(direction, box.axes[0]), Vec3::Dot(direction, box.axes[1]),
                            Vec3::Dot(direction, box.axes[2])};
  const Vec3& half = box.halfExtents;
  const Vec3 grown = half + Vec3{radius, radius, radius};
  int axis = -1;
  const float tSlab = EnterSlabs(localOrigin, localDirection, grown, maxDistance, axis);
  if (tSlab == kNoHit) return false;
  const float tEntry = tSlab > 0.0f ? tSlab : 0.0f;
  const Vec3 entry = localOrigin + localDirection * tEntry;
  int outside = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(entry[i]) > half[i]) ++outside;
  }
  Vec3 localNormal;
  float t = kNoHit;
  if (outside <= 1) {
    if (axis < 0 || tSlab < 0.0f) return false;  // the start overlaps the box
    t = tEntry;
    localNormal[axis] = localDirection[axis] > 0.0f ? -1.0f : 1.0f;
  } else {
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
  }
  if (t == kNoHit || t > maxDistance) return false;
  const Vec3 normal = box.BoxDirectionToWorld(localNormal);
  hit.distance = t;
  hit.normal = normal;
  hit.point = origin + direction * t - normal * radius;
  return true;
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

// A sweep whose start the quick measures above could not settle: one that overlaps the shape,
// or any sweep of a point. Apart from SpherecastShape for the same reason as RayRound.
[[gnu::noinline]] bool SweepFromMeasuredStart(const WorldShape& shape, const Vec3& origin,
                                              float radius, const Vec3& unitDirection,
                                              float maxDistance, ShapeHit& hit, float skipDepth) {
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

}  // namespace

bool RaycastRound(const WorldShape& shape, const Vec3& origin, const Vec3& unitDirection,
                  float maxDistance, ShapeHit& hit) {
  return RayRound(shape, origin, unitDirection, maxDistance, hit);
}

bool SpherecastShape(const WorldShape& shape, const Vec3& origin, float radius,
                     const Vec3& unitDirection, float maxDistance, ShapeHit& hit, float skipDepth) {
  if (shape.type == ShapeType::kBox && radius <= 0.0f) {
    return RayBox(shape, origin, unitDirection, maxDistance, hit);
  }
  if (shape.type == ShapeType::kBox) {
    // Most sweeps start clear of the box, and then its distance is all they need of the start:
    // the full measure (normal, nearest point) is only for a start that overlaps.
    const Vec3 local = shape.ToBoxLocal(origin);
    const float lengthSq = (local - ClampToBox(local, shape.halfExtents)).SqrLength();
    if (lengthSq > 0.0f) {
      // DistanceToPoint measures a start outside the box the same way, to the bit.
      const float overlap = radius - std::sqrt(lengthSq);
      if (!(overlap > 0.0f)) {
        return SphereBox(shape, origin, local, radius, unitDirection, maxDistance, hit);
      }
      if (overlap > skipDepth) return false;  // sunk too deep to be struck, whatever the motion
    }
  } else if (radius > 0.0f) {
    // Likewise a sweep that starts clear of a sphere or capsule needs only the start's distance.
    const float distance = RoundDistanceToPoint(shape, origin);
    if (!(radius - distance > 0.0f)) {
      return StrikeRound(shape, origin, radius, unitDirection, maxDistance, hit);
    }
  }
  return SweepFromMeasuredStart(shape, origin, radius, unitDirection, maxDistance, hit, skipDepth);
}

}  // namespace eng
