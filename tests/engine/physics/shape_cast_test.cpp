/*
 * Checks rays and sphere sweeps against single shapes in three ways. A table of worked cases fixes
 * distances, normals and points; a slow marching search gives an independent answer for random
 * shapes; and quick paths are held against fuller ones, rays against zero-radius sweeps and
 * overlapped starts against DistanceToPoint, bit for bit. SweepMayReach is tested for one thing
 * only, that it turns down no sweep that strikes. The random tests use fixed seeds and end by
 * counting the casts that took each branch, so that they cannot pass by skipping nearly
 * everything.
 */
#include "engine/physics/shape_cast.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/shape_contact.h"
#include "engine/physics/sphere_sweep.h"

namespace eng {
namespace {

const WorldShape kSphere = WorldShape::Sphere({0, 0, 0}, 1.0f);
// Boxes are given by half extents: this one reaches from -3 to 3 along z, so a ray from z = -10
// strikes it after 7.
const WorldShape kBox = WorldShape::Box({0, 0, 0}, Quat::Identity(), {1, 2, 3});
const WorldShape kCube = WorldShape::Box({0, 0, 0}, Quat::Identity(), {1, 1, 1});
const WorldShape kTurnedBox = WorldShape::Box({2, 0, 0}, Quat::Euler(0, 30, 0), {1, 0.5f, 2});
// The last two numbers are half the length of the core segment and the radius, so the caps end at
// y = 1.5 and y = -1.5.
const WorldShape kCapsule = WorldShape::Capsule({0, 0, 0}, Vec3::Up(), 1.0f, 0.5f);

// For a sweep, distance is how far the sphere's centre travels, while point lies on the struck
// shape and not at that centre. Cases that miss leave distance, normal and point unused.
struct CastCase {
  std::string name;
  WorldShape shape;
  Vec3 origin;
  Vec3 direction;
  float radius;  // 0 for a ray
  float maxDistance;
  bool hits;
  float distance;
  Vec3 normal;
  Vec3 point;
};

// GoogleTest picks this up by argument-dependent lookup, so a failure shows the case's name and
// not its bytes.
void PrintTo(const CastCase& c, std::ostream* out) { *out << c.name; }

class RaycastShapeCases : public testing::TestWithParam<CastCase> {};

TEST_P(RaycastShapeCases, HitsAtTheExactDistanceWithTheSurfaceNormal) {
  const CastCase& c = GetParam();
  ShapeHit hit;
  // Some cases give a direction such as {1, 0, 1}. Normalising it makes the distance come out in
  // world units, 2 * sqrt(2) for that one.
  const Vec3 direction = c.direction.Normalized();
  const bool struck =
      c.radius > 0.0f ? SpherecastShape(c.shape, c.origin, c.radius, direction, c.maxDistance, hit)
                      : RaycastShape(c.shape, c.origin, direction, c.maxDistance, hit);
  ASSERT_EQ(struck, c.hits);
  if (!c.hits) return;
  EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
  EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
  EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
  EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f);
  EXPECT_NEAR(hit.point.x, c.point.x, 1e-4f);
  EXPECT_NEAR(hit.point.y, c.point.y, 1e-4f);
  EXPECT_NEAR(hit.point.z, c.point.z, 1e-4f);
}

// The turned box's own x axis in world space. Its cases come in along this axis, so it is also the
// normal they expect, and the face is struck 1 from the box's centre.
const Vec3 kTurnedX = Quat::Euler(0, 30, 0) * Vec3::Right();
const float kInf = std::numeric_limits<float>::infinity();
const float kRoot3 = std::sqrt(3.0f);

INSTANTIATE_TEST_SUITE_P(
    Raycast, RaycastShapeCases,
    testing::Values(
        // Rays.
        CastCase{"RaySphereFront",
                 kSphere,
                 {0, 0, -5},
                 {0, 0, 1},
                 0,
                 kInf,
                 true,
                 4,
                 {0, 0, -1},
                 {0, 0, -1}},
        CastCase{"RaySphereMiss", kSphere, {0, 1.01f, -5}, {0, 0, 1}, 0, kInf, false, 0, {}, {}},
        CastCase{
            "RaySphereStartInside", kSphere, {0, 0.5f, 0}, {0, 0, 1}, 0, kInf, false, 0, {}, {}},
        // From inside, heading away from the nearest surface, across the centre and out through
        // the far side.
        CastCase{"RaySphereStartInsideThroughTheFarSide",
                 kSphere,
                 {0, 0.5f, 0},
                 {0, -1, 0},
                 0,
                 kInf,
                 false,
                 0,
                 {},
                 {}},
        CastCase{"RaySphereBeyondMaxDistance",
                 kSphere,
                 {0, 0, -5},
                 {0, 0, 1},
                 0,
                 3.99f,
                 false,
                 0,
                 {},
                 {}},
        CastCase{"RaySphereBehind", kSphere, {0, 0, 5}, {0, 0, 1}, 0, kInf, false, 0, {}, {}},
        CastCase{
            "RayBoxFront", kBox, {0, 0, -10}, {0, 0, 1}, 0, kInf, true, 7, {0, 0, -1}, {0, 0, -3}},
        CastCase{"RayBoxSide", kBox, {5, 1, 0}, {-1, 0, 0}, 0, kInf, true, 4, {1, 0, 0}, {1, 1, 0}},
        CastCase{"RayBoxTopDown",
                 kBox,
                 {0.5f, 50, -2},
                 {0, -1, 0},
                 0,
                 kInf,
                 true,
                 48,
                 {0, 1, 0},
                 {0.5f, 2, -2}},
        CastCase{
            "RayBoxMissBesideEdge", kBox, {1.001f, 0, -10}, {0, 0, 1}, 0, kInf, false, 0, {}, {}},
        CastCase{"RayBoxStartInside", kBox, {0, 0, 0}, {0, 0, 1}, 0, kInf, false, 0, {}, {}},
        CastCase{"RayBoxFromSurfaceInwards",
                 kBox,
                 {0, 2, 0},
                 {0, -1, 0},
                 0,
                 kInf,
                 true,
                 0,
                 {0, 1, 0},
                 {0, 2, 0}},
        CastCase{
            "RayBoxFromSurfaceOutwards", kBox, {0, 2, 0}, {0, 1, 0}, 0, kInf, false, 0, {}, {}},
        CastCase{"RayBoxDiagonal",
                 kCube,
                 {-3, 0, -3},
                 {1, 0, 1},
                 0,
                 kInf,
                 true,
                 2.0f * std::sqrt(2.0f),
                 {-1, 0, 0},
                 {-1, 0, -1}},
        CastCase{"RayTurnedBox", kTurnedBox, Vec3{2, 0, 0} + kTurnedX * 5.0f, -kTurnedX, 0, kInf,
                 true, 4, kTurnedX, Vec3{2, 0, 0} + kTurnedX},
        CastCase{"RayCapsuleSide",
                 kCapsule,
                 {0, 0.7f, -5},
                 {0, 0, 1},
                 0,
                 kInf,
                 true,
                 4.5f,
                 {0, 0, -1},
                 {0, 0.7f, -0.5f}},
        CastCase{"RayCapsuleCapTop",
                 kCapsule,
                 {0, 5, 0},
                 {0, -1, 0},
                 0,
                 kInf,
                 true,
                 3.5f,
                 {0, 1, 0},
                 {0, 1.5f, 0}},
        CastCase{"RayCapsuleCapOffCentre",
                 kCapsule,
                 {0.4f, 5, 0},
                 {0, -1, 0},
                 0,
                 kInf,
                 true,
                 3.7f,
                 {0.8f, 0.6f, 0},
                 {0.4f, 1.3f, 0}},
        CastCase{"RayCapsuleMiss", kCapsule, {0.51f, 5, 0}, {0, -1, 0}, 0, kInf, false, 0, {}, {}},
        CastCase{"RayCapsuleStartInside",
                 kCapsule,
                 {0, -1.2f, 0},
                 {0, -1, 0},
                 0,
                 kInf,
                 false,
                 0,
                 {},
                 {}},
        CastCase{"RayCapsuleStartInsideThroughTheFarSide",
                 kCapsule,
                 {0.3f, 0.5f, 0},
                 {-1, 0, 0},
                 0,
                 kInf,
                 false,
                 0,
                 {},
                 {}},
        CastCase{"RayCapsuleStartInsideAnEndOutThroughTheOther",
                 kCapsule,
                 {0, -1.3f, 0},
                 {0, 1, 0},
                 0,
                 kInf,
                 false,
                 0,
                 {},
                 {}},
        // Sphere sweeps, radius 0.5.
        CastCase{"SweepSphere",
                 kSphere,
                 {0, 0, -5},
                 {0, 0, 1},
                 0.5f,
                 kInf,
                 true,
                 3.5f,
                 {0, 0, -1},
                 {0, 0, -1}},
        CastCase{
            "SweepSphereMiss", kSphere, {0, 1.51f, -5}, {0, 0, 1}, 0.5f, kInf, false, 0, {}, {}},
        CastCase{"SweepSphereStartOverlapping",
                 kSphere,
                 {0, 0, -1.2f},
                 {0, 0, 1},
                 0.5f,
                 kInf,
                 false,
                 0,
                 {},
                 {}},
        CastCase{"SweepBoxFace",
                 kBox,
                 {0.3f, -1, -10},
                 {0, 0, 1},
                 0.5f,
                 kInf,
                 true,
                 6.5f,
                 {0, 0, -1},
                 {0.3f, -1, -3}},
        CastCase{"SweepBoxEdge",
                 kCube,
                 {1.3f, 5, 0.2f},
                 {0, -1, 0},
                 0.5f,
                 kInf,
                 true,
                 3.6f,
                 {0.6f, 0.8f, 0},
                 {1, 1, 0.2f}},
        CastCase{"SweepBoxCorner",
                 kCube,
                 {5, 5, 5},
                 {-1, -1, -1},
                 0.5f,
                 kInf,
                 true,
                 4 * kRoot3 - 0.5f,
                 {1 / kRoot3, 1 / kRoot3, 1 / kRoot3},
                 {1, 1, 1}},
        CastCase{
            "SweepBoxPastCorner", kCube, {1.4f, 5, 1.4f}, {0, -1, 0}, 0.5f, kInf, false, 0, {}, {}},
        CastCase{"SweepBoxStartOverlapping",
                 kCube,
                 {1.3f, 0, 0},
                 {1, 0, 0},
                 0.5f,
                 kInf,
                 false,
                 0,
                 {},
                 {}},
        CastCase{"SweepTurnedBox", kTurnedBox, Vec3{2, 0, 0} + kTurnedX * 5.0f, -kTurnedX, 0.5f,
                 kInf, true, 3.5f, kTurnedX, Vec3{2, 0, 0} + kTurnedX},
        CastCase{"SweepCapsuleSide",
                 kCapsule,
                 {0, -0.9f, -5},
                 {0, 0, 1},
                 0.5f,
                 kInf,
                 true,
                 4,
                 {0, 0, -1},
                 {0, -0.9f, -0.5f}},
        CastCase{"SweepCapsuleShortOfReach",
                 kCapsule,
                 {0, 0, -5},
                 {0, 0, 1},
                 0.5f,
                 3.9f,
                 false,
                 0,
                 {},
                 {}}),
    [](const testing::TestParamInfo<CastCase>& info) { return info.param.name; });

// The first distance along the path at which the shape comes within `radius`, found by marching
// and halving: slow, simple and independent of the analytic tests.
bool MarchedHit(const WorldShape& shape, const Vec3& origin, const Vec3& direction, float radius,
                float maxDistance, float& distance, float& closestApproach) {
  constexpr float kStep = 0.01f;
  // The smallest gap over the samples, which lets the caller tell a clear miss from a graze. It is
  // zero or less after a hit.
  closestApproach = std::numeric_limits<float>::max();
  float previous = 0.0f;
  for (float t = 0.0f; t <= maxDistance; t += kStep) {
    const float gap = DistanceToPoint(shape, origin + direction * t).distance - radius;
    closestApproach = std::min(closestApproach, gap);
    if (gap <= 0.0f) {
      // The surface is crossed between the last clear sample and this one. A start that already
      // touches has both ends at 0 and so reports a distance of 0.
      float low = previous;
      float high = t;
      // Thirty halvings shrink the 0.01 bracket below what a float can resolve at these distances.
      for (int i = 0; i < 30; ++i) {
        const float middle = 0.5f * (low + high);
        const float g = DistanceToPoint(shape, origin + direction * middle).distance - radius;
        (g <= 0.0f ? high : low) = middle;
      }
      // The high end is the one known to touch, so the distance lies at or just past the surface.
      // A miss leaves the caller's distance as it was.
      distance = high;
      return true;
    }
    previous = t;
  }
  return false;
}

// Draws a sphere, a capsule or a box with equal chance, its centre within 1 of the origin on each
// axis. The standard does not fix the exact values a distribution yields, so one seed may give
// other shapes with another library; the tests therefore ask for lower bounds on their counts and
// not exact numbers.
WorldShape RandomShape(std::mt19937& random) {
  std::uniform_real_distribution<float> size(0.2f, 2.0f);
  std::uniform_real_distribution<float> angle(0.0f, 360.0f);
  std::uniform_real_distribution<float> offset(-1.0f, 1.0f);
  const Vec3 center{offset(random), offset(random), offset(random)};
  const Quat rotation = Quat::Euler(angle(random), angle(random), angle(random));
  switch (random() % 3) {
    case 0:
      return WorldShape::Sphere(center, size(random));
    // The axis is the rotation's own up, so that the direction and the rotation passed along with
    // it describe the same turn. The half length runs from 0.2 to 2 and the radius from 0.1 to 1.
    case 1:
      return WorldShape::Capsule(center, rotation * Vec3::Up(), size(random), size(random) * 0.5f,
                                 rotation);
    default:
      return WorldShape::Box(center, rotation, {size(random), size(random), size(random)});
  }
}

TEST(RaycastShape, AgreesWithAMarchedReferenceOnRandomCasts) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> coordinate(-6.0f, 6.0f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  constexpr float kMaxDistance = 12.0f;
  int hits = 0;
  int compared = 0;
  for (int i = 0; i < 600; ++i) {
    const WorldShape shape = RandomShape(random);
    // Even cases are rays and odd ones sweeps with a radius between 0.1 and 0.5.
    const float radius = i % 2 == 0 ? 0.0f : 0.1f + 0.4f * std::fabs(unit(random));
    const Vec3 origin{coordinate(random), coordinate(random), coordinate(random)};
    // Aim near the shape so that most casts strike it.
    const Vec3 aim = shape.center + Vec3{unit(random), unit(random), unit(random)} * 1.5f;
    const Vec3 direction = (aim - origin).Normalized();
    // Overlapped starts are left out because the two sides differ there by design: the march
    // reports a hit at 0, while the cast skips the shape. The extra 0.02 keeps rounding from
    // deciding which side a start is on.
    if (DistanceToPoint(shape, origin).distance <= radius + 0.02f) continue;
    float expected = 0.0f;
    // Samples are 0.01 apart, so a touch between two of them lies within 0.005 of one, whose gap
    // is then at most 0.005. The margin of 0.02 below therefore catches each touch the march can
    // step over. A hit needs no such margin, since the march has then found a point that really
    // touches.
    float closest = 0.0f;
    const bool reference =
        MarchedHit(shape, origin, direction, radius, kMaxDistance, expected, closest);
    // Grazing casts are too close to call for the marching reference.
    if (!reference && closest < 0.02f) continue;
    ShapeHit hit;
    const bool struck = radius > 0.0f
                            ? SpherecastShape(shape, origin, radius, direction, kMaxDistance, hit)
                            : RaycastShape(shape, origin, direction, kMaxDistance, hit);
    ++compared;
    ASSERT_EQ(struck, reference) << "case " << i;
    if (!struck) continue;
    ++hits;
    EXPECT_NEAR(hit.distance, expected, 2e-3f) << "case " << i;
    // The reported point lies on the surface, and the normal points from it to the sphere's
    // centre at the hit (just off the surface, for a ray).
    EXPECT_NEAR(DistanceToPoint(shape, hit.point).distance, 0.0f, 2e-3f) << "case " << i;
    // On the surface itself the distance is zero and gives no sound direction, so a ray's point is
    // lifted by 0.001 first. A sweep's centre already stands a whole radius away.
    const Vec3 center = origin + direction * hit.distance + hit.normal * (radius > 0 ? 0 : 1e-3f);
    // A dot product above 0.99 keeps the two unit normals within about 8 degrees of each other.
    EXPECT_GT(Vec3::Dot(DistanceToPoint(shape, center).normal, hit.normal), 0.99f) << "case " << i;
    // The struck surface has to face the cast; a normal pointing along the direction would mean
    // that the far side was reported.
    EXPECT_LE(Vec3::Dot(hit.normal, direction), 1e-4f) << "case " << i;
  }
  EXPECT_GT(compared, 450);
  EXPECT_GT(hits, 200);
}

// Rays take a shorter path than a zero-radius sweep, and must give the very same answer: the
// queries' digests and their ties between equal hits depend on every bit. Origins are spread from
// deep inside the shapes to well outside, so that both the inside and the striking branches run.
TEST(RaycastShape, MatchesAZeroRadiusSweepToTheBit) {
  // Comparing the bits also tells 0.0 from -0.0, which == on floats treats as equal.
  const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
  std::mt19937 random(99);
  std::uniform_real_distribution<float> coordinate(-1.5f, 1.5f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  int inside = 0;
  int struck = 0;
  for (int i = 0; i < 2000; ++i) {
    const WorldShape shape = RandomShape(random);
    // RoundDistanceToPoint is compared here for spheres and capsules only, so about a third of the
    // draws drop out.
    if (shape.type == ShapeType::kBox) continue;
    const Vec3 origin =
        shape.center + Vec3{coordinate(random), coordinate(random), coordinate(random)};
    // Aiming within 1 of the centre on each axis makes many of the outside starts strike, while
    // the inside ones exercise the miss.
    const Vec3 direction =
        (shape.center + Vec3{unit(random), unit(random), unit(random)} - origin).Normalized();
    const float distance = DistanceToPoint(shape, origin).distance;
    // The short measure for round shapes has to equal the general one exactly, since the rest of
    // the ray's answer is compared just as strictly.
    ASSERT_EQ(bits(RoundDistanceToPoint(shape, origin)), bits(distance)) << "case " << i;
    if (distance < 0.0f) ++inside;
    ShapeHit ray;
    ShapeHit sweep;
    const bool rayStruck = RaycastShape(shape, origin, direction, 8.0f, ray);
    // Whether there is a hit must agree for inside starts too, before the comparison below looks
    // at the hits alone.
    ASSERT_EQ(rayStruck, SpherecastShape(shape, origin, 0.0f, direction, 8.0f, sweep))
        << "case " << i;
    if (!rayStruck) continue;
    ++struck;
    EXPECT_EQ(bits(ray.distance), bits(sweep.distance)) << "case " << i;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(bits(ray.normal[axis]), bits(sweep.normal[axis])) << "case " << i;
      EXPECT_EQ(bits(ray.point[axis]), bits(sweep.point[axis])) << "case " << i;
    }
  }
  EXPECT_GT(inside, 150);
  EXPECT_GT(struck, 300);
}

// A sweep decides an overlapped start from the start's distance alone, by a shorter way than the
// full measure where it can: the decision, and the hit at distance 0, must be the full measure's
// to the bit. Starts are spread from inside the shapes to just clear of them.
TEST(SpherecastShape, DecidesAnOverlappedStartAsTheFullMeasureDoes) {
  const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
  std::mt19937 random(4321);
  std::uniform_real_distribution<float> coordinate(-2.5f, 2.5f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> share(0.0f, 1.0f);
  int skipped = 0;
  int struck = 0;
  for (int i = 0; i < 4000; ++i) {
    const WorldShape shape = RandomShape(random);
    const Vec3 origin =
        shape.center + Vec3{coordinate(random), coordinate(random), coordinate(random)};
    const Vec3 direction = Vec3{unit(random), unit(random), unit(random)}.Normalized();
    const float radius = 0.05f + share(random);
    // A third of the cases allow no depth at all, so each of their overlapped starts must be
    // skipped. In the others the depth stays below the radius, so a centre inside the shape, which
    // overlaps by more than the radius, is skipped as well.
    const float skipDepth = i % 3 == 0 ? 0.0f : share(random) * radius;
    const PointDistance start = DistanceToPoint(shape, origin);
    // The distance is measured from the sphere's centre: with a radius of 0.5 and a surface 0.4
    // away, the overlap is 0.1. Inside the shape the distance is negative and the overlap exceeds
    // the radius.
    const float overlap = radius - start.distance;
    if (!(overlap > 0.0f)) continue;  // a clear start: the strike itself decides
    ShapeHit hit;
    const bool hits = SpherecastShape(shape, origin, radius, direction, 4.0f, hit, skipDepth);
    // An overlapped start strikes only if it is no deeper than skipDepth and moves against the
    // surface normal. Otherwise the whole sweep misses, although it has 4 units left to travel.
    const bool expected = overlap <= skipDepth && Vec3::Dot(direction, start.normal) < 0.0f;
    ASSERT_EQ(hits, expected) << "case " << i;
    if (!hits) {
      ++skipped;
      continue;
    }
    ++struck;
    // Zero has to be positive zero here, as the sign bit is compared too.
    EXPECT_EQ(bits(hit.distance), bits(0.0f)) << "case " << i;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(bits(hit.normal[axis]), bits(start.normal[axis])) << "case " << i;
      // The hit point is the shape's closest point to the start, taken over unchanged from the
      // full measure.
      EXPECT_EQ(bits(hit.point[axis]), bits(start.closest[axis])) << "case " << i;
    }
  }
  EXPECT_GT(skipped, 400);
  EXPECT_GT(struck, 50);
}

// The reach test turns down a sweep before the shape test, and must never turn down one that
// strikes, however it starts: clear, grazing, overlapped, pointed away. Sweeps start from inside
// the shapes to well clear of them, in every direction, for lengths from none to long.
TEST(SpherecastShape, ReachTestTurnsDownNoSweepThatStrikes) {
  std::mt19937 random(777);
  std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> share(0.0f, 1.0f);
  int struck = 0;
  int turnedDown = 0;
  for (int i = 0; i < 20000; ++i) {
    const WorldShape shape = RandomShape(random);
    const Vec3 origin =
        shape.center + Vec3{coordinate(random), coordinate(random), coordinate(random)};
    // Half of them aimed near the shape, so that many strike.
    const Vec3 aim = i % 2 == 0 ? shape.center - origin : Vec3{};
    // With a zero aim this is a purely random direction, so the odd cases include sweeps that
    // point away from the shape.
    const Vec3 direction =
        (aim + Vec3{unit(random), unit(random), unit(random)} * 1.5f).Normalized();
    // Every fourth case is a ray, and these fall on even numbers, so the rays are all aimed near
    // the shape. Their skipDepth is 0 as well, being a share of the radius.
    const float radius = i % 4 == 0 ? 0.0f : 0.02f + 0.5f * share(random);
    // Every fifth sweep has no length and can touch only where it starts.
    const float length = i % 5 == 0 ? 0.0f : 8.0f * share(random);
    const float skipDepth = share(random) * radius;
    ShapeHit hit;
    const bool strikes = SpherecastShape(shape, origin, radius, direction, length, hit, skipDepth);
    // The reach test sees only the shape's bounds and not the shape, so it may let through a sweep
    // that then misses. It is not told the skipDepth either.
    const bool mayReach = SweepMayReach(shape.Bounds(), origin, radius, direction, length);
    // The rule runs one way: a strike requires mayReach, but mayReach promises no strike. A false
    // refusal would lose a real hit, while a needless pass only costs a shape test.
    ASSERT_TRUE(mayReach || !strikes) << "case " << i;
    struck += strikes ? 1 : 0;
    turnedDown += mayReach ? 0 : 1;
  }
  // Both what strikes and what is turned down are well represented.
  EXPECT_GT(struck, 2500);
  EXPECT_GT(turnedDown, 3000);
}

TEST(RaycastShape, SweepStrikesAShallowOverlapItMovesInto) {
  // The physics step tolerates a little overlap (a body resting in its skin) and must not let
  // the body sink on; deeper overlaps are skipped.
  ShapeHit hit;
  // The floor's top is at y = 0, so a sphere of radius 0.5 centred at 0.49 overlaps it by 0.01.
  const Vec3 start{0, 0.49f, 0};
  const WorldShape floor = WorldShape::Box({0, -0.5f, 0}, Quat::Identity(), {5, 0.5f, 5});
  // An overlap of 0.01 is within the allowed 0.1 and the sweep heads into the floor, so it is
  // stopped at once, at distance 0.
  EXPECT_TRUE(SpherecastShape(floor, start, 0.5f, Vec3::Down(), 1.0f, hit, 0.1f));
  EXPECT_EQ(hit.distance, 0.0f);
  // The same overlap does not hold back a sweep that moves out of the floor.
  EXPECT_FALSE(SpherecastShape(floor, start, 0.5f, Vec3::Up(), 1.0f, hit, 0.1f));
  // Centred at 0.2 the sphere overlaps by 0.3, deeper than the 0.1 allowed, so the floor is
  // skipped even though the sweep heads into it.
  EXPECT_FALSE(SpherecastShape(floor, {0, 0.2f, 0}, 0.5f, Vec3::Down(), 1.0f, hit, 0.1f));
  // With no depth allowed, even the overlap of 0.01 is too deep and the floor is skipped.
  EXPECT_FALSE(SpherecastShape(floor, start, 0.5f, Vec3::Down(), 1.0f, hit, 0.0f));
}

}  // namespace
}  // namespace eng
