// The sphere sweeps take short ways through the common cases (starts well clear, slab entries
// picked without branches, tests inlined into the casts' walks). Every hit, and every miss, must
// be the plain test's to the bit: a fast bullet's sweep decides where it stops, and the headless
// digests see every bit. The plain test is kept here, as it was written, for comparison.
#include "engine/physics/sphere_sweep.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>

#include "engine/physics/shape_contact.h"

namespace eng {
namespace {

namespace plain {

// Compared with a plain direction component in EnterSlabs but with a squared length in
// EnterCapsule, where it stands for a sideways part of 1e-6.
constexpr float kParallel = 1e-12f;
// Infinity lets a search for the earliest hit start from it, since a finite distance compares as
// smaller.
constexpr float kNoHit = std::numeric_limits<float>::infinity();

// Solves |offset + t * direction| = radius for the earlier t. The direction must be a unit vector,
// as the quadratic's leading factor is taken as 1. From x -3 towards +x at a unit sphere on the
// origin, b = -3 and c = 8, the discriminant is 1 and t = 3 - 1 = 2.
float EnterSphere(const Vec3& center, float radius, const Vec3& origin, const Vec3& direction) {
  const Vec3 offset = origin - center;
  const float b = Vec3::Dot(offset, direction);
  const float c = offset.SqrLength() - radius * radius;
  // A start on or outside the surface that moves away, or just along it, is a miss.
  if (c >= 0.0f && b >= 0.0f) return kNoHit;
  const float discriminant = b * b - c;
  if (discriminant < 0.0f) return kNoHit;
  const float t = -b - std::sqrt(discriminant);
  // A start inside has its earlier root behind it, so the hit is put at the start.
  return t >= 0.0f ? t : 0.0f;
}

// Takes the earliest of three hits: the cylinder's side and the spheres at both ends. The normal
// is written only along with a hit, so a caller must look at the returned distance first.
float EnterCapsule(const Vec3& a, const Vec3& b, float radius, const Vec3& origin,
                   const Vec3& direction, Vec3& normal) {
  float best = kNoHit;
  const Vec3 segment = b - a;
  const float length = segment.Length();
  // Ends this close give no usable axis to divide by; the end spheres then stand for the whole
  // shape.
  if (length > 1e-6f) {
    const Vec3 axis = segment / length;
    const Vec3 w = origin - a;
    // Removing the part along the axis turns the side into a circle in the plane across it. What
    // is left of the direction is no longer a unit vector, hence the division by `qa` below.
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
        // The quadratic describes an endless cylinder. A root beyond either end of the segment is
        // dropped, and the end spheres decide there.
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

// Works in the box's frame, with the box centred on zero, and narrows one interval of t axis by
// axis. With half 1, a start at x -4 and direction +x, the x slab gives 3 to 5, so 3 is returned
// with axis 0. A negative result means the start is already inside, and -1 with no axis means that
// no slab bounded the line.
float EnterSlabs(const Vec3& origin, const Vec3& direction, const Vec3& half, float maxDistance,
                 int& entryAxis) {
  float tMin = -std::numeric_limits<float>::max();
  float tMax = std::numeric_limits<float>::max();
  entryAxis = -1;
  for (int i = 0; i < 3; ++i) {
    // Dividing by such a component would blow up; a line parallel to the slab either stays outside
    // it for good or is not limited by it.
    if (std::fabs(direction[i]) < kParallel) {
      if (std::fabs(origin[i]) > half[i]) return kNoHit;
      continue;
    }
    const float inverse = 1.0f / direction[i];
    float t1 = (-half[i] - origin[i]) * inverse;
    float t2 = (half[i] - origin[i]) * inverse;
    if (t1 > t2) std::swap(t1, t2);
    // The strict comparison lets the lower axis keep a tie at an edge or corner, which settles the
    // normal the callers report.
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
  const Vec3 localOrigin = box.ToBoxLocal(origin);
  const Vec3 localDirection{Vec3::Dot(direction, box.axes[0]), Vec3::Dot(direction, box.axes[1]),
                            Vec3::Dot(direction, box.axes[2])};
  int axis = -1;
  const float t = EnterSlabs(localOrigin, localDirection, box.halfExtents, maxDistance, axis);
  // A start inside the box gives a negative t and counts as a miss.
  if (t == kNoHit || t < 0.0f || t > maxDistance) return false;
  hit.distance = t;
  hit.point = origin + direction * t;
  hit.normal = box.axes[axis] * (localDirection[axis] > 0.0f ? -1.0f : 1.0f);
  return true;
}

// Sweeps the centre as a point against the box grown by the radius. The grown box has square edges
// where the true swept shape is round, so an entry near an edge or corner is worked out again
// against capsules laid along the box's edges.
bool SphereBox(const WorldShape& box, const Vec3& origin, float radius, const Vec3& direction,
               float maxDistance, ShapeHit& hit) {
  const Vec3 localOrigin = box.ToBoxLocal(origin);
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
    // With half 1 and radius 0.5, an entry at (-1.5, 0.2, 0) is outside on one axis and meets a
    // face; at (-1.5, 1.3, 0) it is outside on two and has an edge to test.
    if (std::fabs(entry[i]) > half[i]) ++outside;
  }
  Vec3 localNormal;
  float t = kNoHit;
  if (outside <= 1) {
    // Without an entry axis there is no face to take the normal from, and a negative slab distance
    // means the start is already within the grown box.
    if (axis < 0 || tSlab < 0.0f) return false;
    t = tEntry;
    localNormal[axis] = localDirection[axis] > 0.0f ? -1.0f : 1.0f;
  } else {
    Vec3 side;
    for (int i = 0; i < 3; ++i) side[i] = entry[i] >= 0.0f ? 1.0f : -1.0f;
    // An edge is tried when the entry is outside on both axes across it: one edge for two outside
    // axes, the three meeting at the corner for three. The capsules' end spheres round off the
    // corner.
    for (int along = 0; along < 3; ++along) {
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
  // The slab test bounded the entry into the grown box, but the rounded edge lies deeper and may
  // be reached past the limit.
  if (t == kNoHit || t > maxDistance) return false;
  const Vec3 normal = box.BoxDirectionToWorld(localNormal);
  hit.distance = t;
  hit.normal = normal;
  hit.point = origin + direction * t - normal * radius;
  return true;
}

// Grows the target by the swept radius so the sweep becomes a point's: a target of radius 0.5 and
// a sweep of 0.25 meet when the centres are 0.75 apart. The contact point steps back by the swept
// radius alone.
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

// The sweep as the full measure of the start decides it, before any short way.
bool Spherecast(const WorldShape& shape, const Vec3& origin, float radius,
                const Vec3& unitDirection, float maxDistance, ShapeHit& hit, float skipDepth) {
  if (shape.type == ShapeType::kBox && radius <= 0.0f) {
    return RayBox(shape, origin, unitDirection, maxDistance, hit);
  }
  const PointDistance start = DistanceToPoint(shape, origin);
  const float overlap = radius - start.distance;
  if (overlap > 0.0f || (radius <= 0.0f && start.distance < 0.0f)) {
    // A start overlapping by no more than skipDepth strikes at distance zero, but only when moving
    // inwards. With radius 0.5 and a surface 0.4 away the overlap is 0.1: a skipDepth of 0.2 gives
    // a hit, 0.05 a miss.
    if (overlap > skipDepth || Vec3::Dot(unitDirection, start.normal) >= 0.0f) return false;
    hit.distance = 0.0f;
    hit.normal = start.normal;
    hit.point = start.closest;
    return true;
  }
  if (shape.type == ShapeType::kBox) {
    return SphereBox(shape, origin, radius, unitDirection, maxDistance, hit);
  }
  return StrikeRound(shape, origin, radius, unitDirection, maxDistance, hit);
}

}  // namespace plain

// Comparing bits tells -0 from +0, which float equality would take as the same.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Shapes as the arena has them (upright walls turned about y alone, tilted ramps, upright
// capsules, small spheres) and turned every way, so that axis-parallel directions, exact zeros in
// a box's frame and the general case all come up.
WorldShape SweepTarget(std::mt19937& random, int kind) {
  std::uniform_real_distribution<float> size(0.1f, 3.0f);
  std::uniform_real_distribution<float> angle(0.0f, 360.0f);
  std::uniform_real_distribution<float> offset(-1.0f, 1.0f);
  const Vec3 center{offset(random), offset(random), offset(random)};
  const Vec3 half{size(random), size(random), size(random)};
  switch (kind % 6) {
    case 0:
      return WorldShape::Box(center, Quat::Identity(), half);
    case 1:
      return WorldShape::Box(center, Quat::Euler(0, angle(random), 0), half);
    case 2:
      return WorldShape::Box(center, Quat::Euler(angle(random), angle(random), angle(random)),
                             half);
    case 3:
      return WorldShape::Sphere(center, 0.5f * size(random));
    case 4:
      return WorldShape::Capsule(center, Vec3::Up(), half.y, 0.5f * half.x);
    default: {
      const Quat rotation = Quat::Euler(angle(random), angle(random), angle(random));
      return WorldShape::Capsule(center, rotation * Vec3::Up(), half.y, 0.5f * half.x, rotation);
    }
  }
}

Vec3 SweepDirection(std::mt19937& random, int kind, const Vec3& towards) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> angle(0.0f, 360.0f);
  switch (kind % 4) {
    case 0: {  // along an axis
      const int axis = static_cast<int>(random() % 3);
      Vec3 direction;
      direction[axis] = random() % 2 == 0 ? 1.0f : -1.0f;
      return direction;
    }
    case 1:  // level, as the game's shots mostly fly
      return Quat::Euler(0, angle(random), 0) * Vec3::Forward();
    case 2:  // at the shape, give or take
      return (towards + Vec3{unit(random), unit(random), unit(random)}).Normalized();
    default:
      return Vec3{unit(random), unit(random), unit(random)}.Normalized();
  }
}

TEST(SpherecastShape, StrikesAsThePlainTestDoesToTheBit) {
  std::mt19937 random(2026);
  std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
  std::uniform_real_distribution<float> share(0.0f, 1.0f);
  int struck[3] = {};
  int missed[3] = {};
  for (int i = 0; i < 60000; ++i) {
    const WorldShape shape = SweepTarget(random, i);
    Vec3 origin = shape.center + Vec3{coordinate(random), coordinate(random), coordinate(random)};
    // A share of the starts graze the surface: right on it, or a radius off it.
    const float radius = i % 7 == 0 ? 0.0f : (i % 11 == 0 ? 1e-4f : 0.02f + share(random));
    // Half of these starts put the centre on the surface, overlapping by the full radius; the
    // others stand one radius off, where rounding decides whether they overlap.
    if (i % 5 == 0) {
      const PointDistance start = DistanceToPoint(shape, origin);
      origin = start.closest + start.normal * (i % 10 == 0 ? radius : 0.0f);
    }
    // Dividing by 6 changes the direction kind after each full round of shapes, so all 24 pairings
    // come up. Passing `i` itself would tie even shapes to even directions.
    const Vec3 direction = SweepDirection(random, i / 6, shape.center - origin);
    const float maxDistance = i % 13 == 0 ? 0.0f : 12.0f * share(random);
    const float skipDepth = i % 3 == 0 ? 0.0f : share(random) * radius;
    ShapeHit fast;
    ShapeHit slow;
    const bool hits =
        SpherecastShape(shape, origin, radius, direction, maxDistance, fast, skipDepth);
    ASSERT_EQ(hits,
              plain::Spherecast(shape, origin, radius, direction, maxDistance, slow, skipDepth))
        << "case " << i;
    const auto type = static_cast<std::size_t>(shape.type);
    if (!hits) {
      ++missed[type];
      continue;
    }
    ++struck[type];
    ASSERT_EQ(Bits(fast.distance), Bits(slow.distance)) << "case " << i;
    for (int axis = 0; axis < 3; ++axis) {
      ASSERT_EQ(Bits(fast.normal[axis]), Bits(slow.normal[axis])) << "case " << i;
      ASSERT_EQ(Bits(fast.point[axis]), Bits(slow.point[axis])) << "case " << i;
    }
  }
  // Every kind of shape is both struck and missed often.
  for (int type = 0; type < 3; ++type) {
    // Guards against agreement on too few cases. Spheres are the scarcest, with one in six of the
    // 60000 sweeps.
    EXPECT_GT(struck[type], 1000) << "type " << type;
    EXPECT_GT(missed[type], 2000) << "type " << type;
  }
}

}  // namespace
}  // namespace eng
