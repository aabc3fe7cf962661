#include "engine/physics/box_raycast.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>

namespace eng {
namespace {

// The ray test of a box in its plainest form: slab parameters for all three axes, the entry the
// farthest near one, the exit the nearest far one. The inline test must agree with it to the bit.
bool PlainRayBox(const WorldShape& box, const Vec3& origin, const Vec3& direction,
                 float maxDistance, ShapeHit& hit) {
  const Vec3 local = box.ToBoxLocal(origin);
  const Vec3 along{Vec3::Dot(direction, box.axes[0]), Vec3::Dot(direction, box.axes[1]),
                   Vec3::Dot(direction, box.axes[2])};
  float entry = -std::numeric_limits<float>::max();
  float exit = std::numeric_limits<float>::max();
  int axis = -1;
  bool miss = false;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(along[i]) < 1e-12f) {
      miss = miss || std::fabs(local[i]) > box.halfExtents[i];
      continue;
    }
    float t1 = (-box.halfExtents[i] - local[i]) * (1.0f / along[i]);
    float t2 = (box.halfExtents[i] - local[i]) * (1.0f / along[i]);
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > entry) {
      entry = t1;
      axis = i;
    }
    exit = std::min(exit, t2);
  }
  if (miss || axis < 0 || entry > exit || exit < 0.0f || entry < 0.0f || entry > maxDistance) {
    return false;
  }
  hit.distance = entry;
  hit.point = origin + direction * entry;
  hit.normal = box.axes[axis] * (along[axis] > 0.0f ? -1.0f : 1.0f);
  return true;
}

// Random turned and axis-aligned boxes against rays from inside and outside, some along the axes
// (parallel to two slabs) and some grazing a face, a seam or an edge, with short and long limits.
TEST(RaycastBox, MatchesThePlainSlabTestToTheBit) {
  const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
  std::mt19937 random(31);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> size(0.1f, 3.0f);
  std::uniform_real_distribution<float> angle(0.0f, 360.0f);
  const Vec3 axisDirections[] = {Vec3::Down(), Vec3::Up(), Vec3::Right(), Vec3::Forward()};
  int struck = 0;
  int missed = 0;
  for (int i = 0; i < 20000; ++i) {
    const bool turned = i % 2 == 0;
    const Quat rotation =
        turned ? Quat::Euler(angle(random), angle(random), angle(random)) : Quat::Identity();
    const Vec3 half{size(random), size(random), size(random)};
    const WorldShape box =
        WorldShape::Box({unit(random), unit(random), unit(random)}, rotation, half);
    Vec3 origin = box.center + Vec3{unit(random), unit(random), unit(random)} * 5.0f;
    Vec3 direction =
        (box.center + Vec3{unit(random), unit(random), unit(random)} * 2.0f - origin).Normalized();
    if (i % 5 == 1) direction = axisDirections[random() % 4];
    // A ray down a face's plane: its origin on the plane of an axis-aligned box's side.
    if (i % 7 == 3 && !turned) origin.x = box.center.x + half.x;
    const float maxDistance = i % 3 == 0 ? size(random) : 20.0f;
    ShapeHit fast;
    ShapeHit plain;
    const bool hit = RaycastBox(box, origin, direction, maxDistance, fast);
    ASSERT_EQ(hit, PlainRayBox(box, origin, direction, maxDistance, plain)) << "case " << i;
    if (!hit) {
      ++missed;
      continue;
    }
    ++struck;
    EXPECT_EQ(bits(fast.distance), bits(plain.distance)) << "case " << i;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(bits(fast.point[axis]), bits(plain.point[axis])) << "case " << i;
      EXPECT_EQ(bits(fast.normal[axis]), bits(plain.normal[axis])) << "case " << i;
    }
  }
  EXPECT_GT(struck, 4000);
  EXPECT_GT(missed, 4000);
}

TEST(RaycastBox, LeavesTheHitAloneOnAMissAndFromInside) {
  const WorldShape box = WorldShape::Box({0, 0, 0}, Quat::Identity(), {1, 1, 1});
  ShapeHit hit;
  hit.distance = 7.0f;
  EXPECT_FALSE(RaycastBox(box, {0, 0, 0}, Vec3::Down(), 10.0f, hit));  // from inside
  EXPECT_FALSE(RaycastBox(box, {3, 5, 0}, Vec3::Down(), 10.0f, hit));  // beside it
  EXPECT_FALSE(RaycastBox(box, {0, 5, 0}, Vec3::Down(), 3.9f, hit));   // short of it
  EXPECT_EQ(hit.distance, 7.0f);
  ASSERT_TRUE(RaycastBox(box, {0, 5, 0}, Vec3::Down(), 4.0f, hit));  // just reaches it
  EXPECT_EQ(hit.distance, 4.0f);
  EXPECT_EQ(hit.normal, Vec3::Up());
}

}  // namespace
}  // namespace eng
