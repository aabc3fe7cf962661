#include "engine/physics/bvh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace eng {
namespace {

std::vector<Aabb> RandomBoxes(std::mt19937& random, int count) {
  std::uniform_real_distribution<float> place(-30.0f, 30.0f);
  std::uniform_real_distribution<float> size(0.05f, 3.0f);
  std::vector<Aabb> boxes;
  for (int i = 0; i < count; ++i) {
    const Vec3 center{place(random), place(random) * 0.1f, place(random)};
    boxes.push_back(Aabb::Around(center, {size(random), size(random), size(random)}));
  }
  // A floor under everything, as arenas have.
  boxes.push_back({{-30, -1, -30}, {30, 0, 30}});
  return boxes;
}

// The distance at which a ray enters a box, or -1.
float EnterBox(const Aabb& box, const Vec3& origin, const Vec3& direction) {
  float near = 0.0f;
  float far = std::numeric_limits<float>::max();
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(direction[i]) < 1e-9f) {
      if (origin[i] < box.min[i] || origin[i] > box.max[i]) return -1.0f;
      continue;
    }
    float t1 = (box.min[i] - origin[i]) / direction[i];
    float t2 = (box.max[i] - origin[i]) / direction[i];
    if (t1 > t2) std::swap(t1, t2);
    near = std::max(near, t1);
    far = std::min(far, t2);
  }
  return near <= far ? near : -1.0f;
}

TEST(PhysicsBvh, BoxQueriesFindExactlyTheOverlappingItems) {
  std::mt19937 random(5);
  std::vector<Aabb> boxes = RandomBoxes(random, 700);
  Bvh tree;
  tree.Build(boxes);
  std::uniform_real_distribution<float> place(-32.0f, 32.0f);
  for (int round = 0; round < 2; ++round) {
    for (int q = 0; q < 200; ++q) {
      const Aabb query =
          Aabb::Around({place(random), place(random) * 0.1f, place(random)}, {2.0f, 1.0f, 2.0f});
      std::vector<int> found;
      tree.Query(query, [&](int item) { found.push_back(item); });
      std::vector<int> expected;
      for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
        if (boxes[static_cast<std::size_t>(i)].Overlaps(query)) expected.push_back(i);
      }
      std::sort(found.begin(), found.end());
      ASSERT_EQ(found, expected);
    }
    // Move everything and refit: the old topology must still find everything.
    for (Aabb& box : boxes) box = box.Translated({place(random) * 0.1f, 0, place(random) * 0.1f});
    tree.Refit(boxes);
  }
}

TEST(PhysicsBvh, RaysReachTheNearestItemAndPruneFartherOnes) {
  std::mt19937 random(11);
  const std::vector<Aabb> boxes = RandomBoxes(random, 500);
  Bvh tree;
  tree.Build(boxes);
  std::uniform_real_distribution<float> place(-30.0f, 30.0f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  int tested = 0;
  for (int q = 0; q < 300; ++q) {
    const Vec3 origin{place(random), 5.0f, place(random)};
    const Vec3 direction =
        Vec3{unit(random), -0.3f - std::fabs(unit(random)), unit(random)}.Normalized();
    float best = 1000.0f;
    int nearest = -1;
    tree.CastRay(origin, direction, 0.0f, best, [&](int item, float& limit) {
      ++tested;
      const float t = EnterBox(boxes[static_cast<std::size_t>(item)], origin, direction);
      // Pruning works from the current limit: no item is offered past it.
      EXPECT_LE(t, limit + 1e-3f);
      if (t >= 0.0f && t < limit) {
        limit = t;
        nearest = item;
      }
    });
    float expected = 1000.0f;
    for (const Aabb& box : boxes) {
      const float t = EnterBox(box, origin, direction);
      if (t >= 0.0f && t < expected) expected = t;
    }
    ASSERT_EQ(nearest >= 0, expected < 1000.0f);
    EXPECT_FLOAT_EQ(best, expected);
  }
  // Far fewer item tests than a brute-force walk over every box.
  EXPECT_LT(tested, 300 * 50);
}

TEST(PhysicsBvh, FilteredWalksSkipItemsWithoutAWantedBitAndMissNoneWithOne) {
  std::mt19937 random(23);
  std::vector<Aabb> boxes = RandomBoxes(random, 400);
  std::vector<Bvh::Filter> filters;
  std::uniform_int_distribution<int> bit(0, 63);
  // Now and then an item with no bit, as a removed collider has: no walk may test it.
  const auto draw = [&](std::size_t i) { return i % 9 == 4 ? 0 : Bvh::Filter{1} << bit(random); };
  for (std::size_t i = 0; i < boxes.size(); ++i) filters.push_back(draw(i));
  Bvh tree;
  tree.Build(boxes, filters, Bvh::Splitting::kMedian);
  std::uniform_real_distribution<float> place(-32.0f, 32.0f);
  const Bvh::Filter wantedCases[] = {Bvh::Filter{1} << 3, (Bvh::Filter{1} << 40) | 0xF0u,
                                     Bvh::kEveryItem, 0};
  for (int round = 0; round < 2; ++round) {
    for (const Bvh::Filter wanted : wantedCases) {
      for (int q = 0; q < 100; ++q) {
        const Aabb query =
            Aabb::Around({place(random), place(random) * 0.1f, place(random)}, {4, 1, 4});
        std::vector<int> found;
        tree.Query(query, wanted, [&](int item) { found.push_back(item); });
        std::sort(found.begin(), found.end());
        std::vector<int> expected;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
          if ((filters[i] & wanted) != 0 && boxes[i].Overlaps(query)) {
            expected.push_back(static_cast<int>(i));
          }
        }
        ASSERT_EQ(found, expected);

        const Vec3 origin{place(random), 5.0f, place(random)};
        float best = 1000.0f;
        tree.CastRay(origin, Vec3::Down(), 0.0f, best, wanted, [&](int item, float& limit) {
          ASSERT_NE(filters[static_cast<std::size_t>(item)] & wanted, 0u);
          const float t = EnterBox(boxes[static_cast<std::size_t>(item)], origin, Vec3::Down());
          if (t >= 0.0f && t < limit) limit = t;
        });
        float nearest = 1000.0f;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
          const float t = EnterBox(boxes[i], origin, Vec3::Down());
          if ((filters[i] & wanted) != 0 && t >= 0.0f && t < nearest) nearest = t;
        }
        EXPECT_FLOAT_EQ(best, nearest);
      }
    }
    // New bits on refit: items that changed layers are found under their new ones.
    for (std::size_t i = 0; i < filters.size(); ++i) filters[i] = draw(i + 1);
    tree.Refit(boxes, filters);
  }
}

// Values a slab test must treat exactly as the scalar one does: signed zeros, the largest finite
// and smallest subnormal floats, infinities and NaN.
float Awkward(std::mt19937& random) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f,
                          -0.0f,
                          1.0f,
                          -1.0f,
                          std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(),
                          kInf,
                          -kInf,
                          std::numeric_limits<float>::quiet_NaN(),
                          1e30f,
                          -1e-21f};
  return values[std::uniform_int_distribution<std::size_t>(0, std::size(values) - 1)(random)];
}

// Mostly ordinary numbers, now and then an awkward one.
float Sample(std::mt19937& random, float spread) {
  if (std::uniform_int_distribution<int>(0, 7)(random) == 0) return Awkward(random);
  return std::uniform_real_distribution<float>(-spread, spread)(random);
}

Vec3 SampleVec(std::mt19937& random, float spread) {
  return {Sample(random, spread), Sample(random, spread), Sample(random, spread)};
}

TEST(PhysicsBvh, SideBySideSlabTestAgreesWithTheScalarOneOnEveryInput) {
  std::mt19937 random(31);
  int entered = 0;
  for (int q = 0; q < 200000; ++q) {
    const Vec3 origin = SampleVec(random, 20.0f);
    Vec3 direction = SampleVec(random, 1.0f);
    // Axis-parallel rays, whose inverse is the huge stand-in for infinity.
    if (q % 5 == 0) direction[q % 3] = 0.0f;
    const float inflate = q % 2 == 0 ? 0.0f : std::fabs(Sample(random, 1.0f));
    const Bvh::Slabs slabs = Bvh::SlabsOf(origin, direction, inflate);
    const Bvh::WideSlabs wide(origin, direction, inflate);
    // Made side by side, the slabs are the scalar ones to the bit.
    const auto sameBits = [](const Vec3& a, const Vec3& b) {
      return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
             std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
             std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
    };
    const Bvh::Slabs made = wide.Scalar();
    ASSERT_TRUE(sameBits(made.inverse, slabs.inverse) && sameBits(made.low, slabs.low) &&
                sameBits(made.high, slabs.high));
    const auto drawBox = [&random, q]() {
      const Vec3 corner = SampleVec(random, 20.0f);
      Vec3 size = SampleVec(random, 5.0f);
      // Flat boxes, and inverted ones as empty slots have.
      if (q % 7 == 0) size[q % 3] = 0.0f;
      if (q % 11 != 0) size = {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)};
      return Aabb{corner, corner + size};
    };
    // A leaf's two boxes, side by side as the tree keeps them.
    const Aabb pair[2] = {drawBox(), drawBox()};
    const Aabb& box = pair[0];
    const float maxDistance = q % 13 == 0 ? Awkward(random) : std::fabs(Sample(random, 60.0f));
    const bool scalar = Bvh::Enter(box, slabs, maxDistance) >= 0.0f;
    ASSERT_EQ(Bvh::Enters(box, wide, maxDistance), scalar)
        << "origin " << origin.x << " " << origin.y << " " << origin.z << " direction "
        << direction.x << " " << direction.y << " " << direction.z << " inflate " << inflate
        << " box " << box.min.x << " " << box.min.y << " " << box.min.z << " / " << box.max.x << " "
        << box.max.y << " " << box.max.z << " max " << maxDistance;
    const bool second = Bvh::Enter(pair[1], slabs, maxDistance) >= 0.0f;
    ASSERT_EQ(Bvh::EntersTwo(pair, wide, maxDistance), (scalar ? 1 : 0) | (second ? 2 : 0));
    entered += scalar ? 1 : 0;
  }
  // Both outcomes are well represented.
  EXPECT_GT(entered, 5000);
  EXPECT_LT(entered, 180000);
}

}  // namespace
}  // namespace eng
