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

// Uniform in [-spread, spread) from the engine's raw output alone, which every standard library
// makes alike (its distributions are not), so recorded fingerprints hold on every target.
float Spread(std::mt19937& random, float spread) {
  return (static_cast<float>(random() >> 8) * 0x1p-23f - 1.0f) * spread;
}

// What a walk sees of a tree's shape: the order in which queries and rays visit the items, the
// limits the rays carry, and every box bit. Two builds of the same boxes that differ anywhere in
// shape differ here.
std::uint64_t WalkFingerprint(const Bvh& tree, std::mt19937& random) {
  std::uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
  for (int q = 0; q < 300; ++q) {
    const Vec3 at{Spread(random, 32.0f), Spread(random, 3.2f), Spread(random, 32.0f)};
    tree.Query(Aabb::Around(at, {3.0f, 1.0f, 3.0f}),
               [&mix](int item) { mix(static_cast<std::uint64_t>(item)); });
    const Vec3 direction =
        Vec3{Spread(random, 1.0f), -0.3f - std::fabs(Spread(random, 1.0f)), Spread(random, 1.0f)}
            .Normalized();
    float limit = 1000.0f;
    tree.CastRay(at + Vec3{0, 5, 0}, direction, q % 2 == 0 ? 0.0f : 0.5f, limit,
                 [&mix](int item, float& maxDistance) {
                   mix(static_cast<std::uint64_t>(item));
                   mix(std::bit_cast<std::uint32_t>(maxDistance));
                   // Rays that stop early prune differently in a tree of another shape.
                   if (item % 3 == 0) maxDistance *= 0.9f;
                 });
    mix(std::bit_cast<std::uint32_t>(limit));
  }
  mix(std::bit_cast<std::uint32_t>(tree.Looseness()));
  return hash;
}

TEST(PhysicsBvh, BuildsMakeTheSameTreeAsEver) {
  // Recorded from the first build this tree had: a faster build must make exactly the same
  // tree, or queries would find ties in another order and games would play out differently.
  struct Case {
    int count;
    Bvh::Splitting splitting;
    std::uint64_t fingerprint;
  };
  const Case cases[] = {
      {6, Bvh::Splitting::kMedian, 3393430768704977256ull},
      {26, Bvh::Splitting::kMedian, 2520374637753804582ull},
      {300, Bvh::Splitting::kMedian, 6195023371804856747ull},
      {6, Bvh::Splitting::kSurfaceArea, 12904441771396512193ull},
      {26, Bvh::Splitting::kSurfaceArea, 10352466155918257974ull},
      {300, Bvh::Splitting::kSurfaceArea, 12458154810272564957ull},
  };
  for (const Case& c : cases) {
    std::mt19937 random(static_cast<std::uint32_t>(41 + c.count));
    std::vector<Aabb> boxes;
    for (int i = 0; i < c.count; ++i) {
      const Vec3 center{Spread(random, 30.0f), Spread(random, 3.0f), Spread(random, 30.0f)};
      const Vec3 half{Spread(random, 1.5f) + 1.55f, Spread(random, 1.5f) + 1.55f,
                      Spread(random, 1.5f) + 1.55f};
      boxes.push_back(Aabb::Around(center, half));
    }
    boxes.push_back({{-30, -1, -30}, {30, 0, 30}});
    // Equal centres, equal bounds and zeros of both signs, where the order of ties decides.
    boxes.push_back(boxes[0]);
    boxes.push_back({{-0.0f, 0.0f, -0.0f}, {0.0f, -0.0f, 1.0f}});
    boxes.push_back({{0.0f, -0.0f, 0.0f}, {1.0f, 0.0f, -0.0f}});
    Bvh tree;
    tree.Build(boxes, c.splitting);
    std::uint64_t fingerprint = WalkFingerprint(tree, random);
    // A refit after everything moved keeps the shape the build chose.
    for (Aabb& box : boxes)
      box = box.Translated({Spread(random, 3.0f), 0.0f, Spread(random, 3.0f)});
    tree.Refit(boxes);
    fingerprint ^= WalkFingerprint(tree, random) * 3;
    EXPECT_EQ(fingerprint, c.fingerprint)
        << c.count << " items, splitting " << static_cast<int>(c.splitting);
  }
}

}  // namespace
}  // namespace eng
