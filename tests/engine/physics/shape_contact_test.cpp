/*
 * Checks ComputeContact on pairs of spheres, capsules and boxes in three ways. Hand-worked pairs
 * compare the gap and normal with known numbers, in both argument orders. Random pairs are pushed
 * apart by the reported depth and measured again, and random capsules are held against a
 * brute-force sampling of the core's distance to a box. The gap is negative when the shapes
 * overlap, and the normal points from the second shape towards the first.
 */
#include "engine/physics/shape_contact.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace eng {
namespace {

// The normal is the unit direction that moves `a` out of `b`. Spheres of radius 1 at x 0 and x 3
// leave a gap of 3 - 1 - 1 = 1, and as `a` is the one at 0, its way out is -x.
struct ContactCase {
  std::string name;
  WorldShape a;
  WorldShape b;
  float separation;
  Vec3 normal;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const ContactCase& c, std::ostream* out) { *out << c.name; }

class PhysicsShapeContactCases : public testing::TestWithParam<ContactCase> {};

TEST_P(PhysicsShapeContactCases, GivesTheGapAndTheWayOut) {
  const ContactCase& c = GetParam();
  const ShapeContact contact = ComputeContact(c.a, c.b);
  EXPECT_NEAR(contact.separation, c.separation, 1e-4f);
  EXPECT_NEAR(contact.normal.x, c.normal.x, 1e-4f);
  EXPECT_NEAR(contact.normal.y, c.normal.y, 1e-4f);
  EXPECT_NEAR(contact.normal.z, c.normal.z, 1e-4f);
  // Swapping the two reverses the normal and keeps the gap.
  const ShapeContact swapped = ComputeContact(c.b, c.a);
  EXPECT_NEAR(swapped.separation, c.separation, 1e-4f);
  EXPECT_NEAR(Vec3::Dot(swapped.normal, c.normal), -1.0f, 1e-4f);
}

const WorldShape kCube = WorldShape::Box({0, 0, 0}, Quat::Identity(), {1, 1, 1});

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsShapeContactCases,
    testing::Values(
        ContactCase{"SpheresApart",
                    WorldShape::Sphere({0, 0, 0}, 1),
                    WorldShape::Sphere({3, 0, 0}, 1),
                    1,
                    {-1, 0, 0}},
        ContactCase{"SpheresOverlapping",
                    WorldShape::Sphere({0, 1.5f, 0}, 1),
                    WorldShape::Sphere({0, 0, 0}, 1),
                    -0.5f,
                    {0, 1, 0}},
        ContactCase{
            "SphereInBoxSkin", WorldShape::Sphere({0, 1.4f, 0}, 0.5f), kCube, -0.1f, {0, 1, 0}},
        ContactCase{"SphereCentreInsideBox",
                    WorldShape::Sphere({0.1f, 0.8f, 0}, 0.5f),
                    kCube,
                    -0.7f,
                    {0, 1, 0}},
        ContactCase{"SphereOffBoxCorner", WorldShape::Sphere({2, 2, 1}, 0.5f), kCube,
                    std::sqrt(2.0f) - 0.5f, Vec3{1, 1, 0}.Normalized()},
        ContactCase{"CapsuleStandingOnBox",
                    WorldShape::Capsule({0.3f, 2.0f, -0.2f}, Vec3::Up(), 0.5f, 0.5f),
                    kCube,
                    0,
                    {0, 1, 0}},
        ContactCase{"CapsuleLyingIntoBox",
                    WorldShape::Capsule({0, 1.4f, 0}, Vec3::Right(), 2, 0.5f),
                    kCube,
                    -0.1f,
                    {0, 1, 0}},
        ContactCase{"CapsuleCoreInsideBox",
                    WorldShape::Capsule({0, 0.9f, 0}, Vec3::Right(), 0.5f, 0.2f),
                    kCube,
                    -0.3f,
                    {0, 1, 0}},
        ContactCase{"CapsulesCrossing",
                    WorldShape::Capsule({0, 0.8f, 0}, Vec3::Right(), 2, 0.5f),
                    WorldShape::Capsule({0, 0, 0}, Vec3::Forward(), 2, 0.5f),
                    -0.2f,
                    {0, 1, 0}},
        ContactCase{"CapsuleBesideSphere",
                    WorldShape::Capsule({0, 0, 0}, Vec3::Up(), 1, 0.5f),
                    WorldShape::Sphere({2, 0.5f, 0}, 0.5f),
                    1,
                    {-1, 0, 0}},
        ContactCase{"BoxesStacked",
                    WorldShape::Box({0.2f, 1.9f, 0}, Quat::Identity(), {1, 1, 1}),
                    kCube,
                    -0.1f,
                    {0, 1, 0}},
        ContactCase{"TurnedBoxOnBox",
                    WorldShape::Box({0, 1.9f, 0}, Quat::Euler(0, 45, 0), {1, 1, 1}),
                    kCube,
                    -0.1f,
                    {0, 1, 0}},
        ContactCase{"BoxesApart",
                    WorldShape::Box({3.5f, 0, 0}, Quat::Identity(), {1, 1, 1}),
                    kCube,
                    1.5f,
                    {1, 0, 0}}),
    [](const testing::TestParamInfo<ContactCase>& info) { return info.param.name; });

// Centres within 1.5 of the origin on each axis and sizes up to 1.5 make overlaps frequent, which
// the depth test depends on.
WorldShape RandomShape(std::mt19937& random) {
  std::uniform_real_distribution<float> size(0.2f, 1.5f);
  std::uniform_real_distribution<float> angle(0.0f, 360.0f);
  std::uniform_real_distribution<float> offset(-1.5f, 1.5f);
  const Vec3 center{offset(random), offset(random), offset(random)};
  const Quat rotation = Quat::Euler(angle(random), angle(random), angle(random));
  switch (random() % 3) {
    case 0:
      return WorldShape::Sphere(center, size(random));
    case 1:
      return WorldShape::Capsule(center, rotation * Vec3::Up(), size(random), size(random) * 0.6f,
                                 rotation);
    default:
      return WorldShape::Box(center, rotation, {size(random), size(random), size(random)});
  }
}

TEST(PhysicsShapeContact, MovingAlongTheNormalByTheDepthParts) {
  // Whatever the pair, shifting `a` out along the normal by the reported depth must leave the
  // two touching at most: a wrong axis or depth would leave them overlapping.
  std::mt19937 random(99);
  int overlapping = 0;
  for (int i = 0; i < 2000; ++i) {
    WorldShape a = RandomShape(random);
    const WorldShape b = RandomShape(random);
    const ShapeContact contact = ComputeContact(a, b);
    if (contact.separation >= 0.0f) continue;
    ++overlapping;
    // The push below covers the reported depth only if the normal has length one.
    ASSERT_NEAR(contact.normal.Length(), 1.0f, 1e-4f) << "case " << i;
    // A separation of -0.4 moves `a` by 0.401; the extra 0.001 carries it just past touching.
    a.Translate(contact.normal * (-contact.separation + 1e-3f));
    EXPECT_GE(ComputeContact(a, b).separation, -2e-3f) << "case " << i;
  }
  // Pairs found apart are skipped above, so this count keeps the test from passing with little
  // checked.
  EXPECT_GT(overlapping, 500);
}

TEST(PhysicsShapeContact, CoreToBoxGapMatchesTheNearestSampledPoint) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> angle(0.0f, 360.0f);
  std::uniform_real_distribution<float> offset(-3.0f, 3.0f);
  int apart = 0;
  for (int i = 0; i < 500; ++i) {
    const Quat rotation = Quat::Euler(angle(random), angle(random), angle(random));
    const WorldShape box = WorldShape::Box({}, rotation, {1.0f, 0.5f, 0.3f});
    const Quat turn = Quat::Euler(angle(random), angle(random), angle(random));
    const WorldShape capsule = WorldShape::Capsule({offset(random), offset(random), offset(random)},
                                                   turn * Vec3::Up(), 0.8f, 0.25f, turn);
    const ShapeContact contact = ComputeContact(capsule, box);
    float nearest = std::numeric_limits<float>::max();
    // The core is 1.6 long, so the samples are 0.0008 apart and one lies within 0.0004 of the true
    // nearest point. Distance changes no faster than the point moves, so the minimum is at most
    // that much too large, well inside the 2e-3 allowed.
    for (int k = 0; k <= 2000; ++k) {
      const Vec3 p = Vec3::Lerp(capsule.SegmentStart(), capsule.SegmentEnd(), k / 2000.0f);
      nearest = std::min(nearest, DistanceToPoint(box, p).distance);
    }
    // Once the core reaches into the box, the depth of single points no longer gives the way out
    // for the whole core, so the comparison is kept to cores outside.
    if (nearest <= 0.0f) continue;
    ++apart;
    EXPECT_NEAR(contact.separation, nearest - capsule.radius, 2e-3f) << "case " << i;
  }
  EXPECT_GT(apart, 300);
}

}  // namespace
}  // namespace eng
