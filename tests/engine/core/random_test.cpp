/*
 * Checks the seeded generator in two ways: what it must repeat exactly, and how its results are
 * spread. The same seed has to give the same raw draws, integers and floats, and one test fixes
 * the raw values themselves. The other tests check bounds and rough evenness over many draws;
 * their seeds are fixed, so they give the same verdict on each run.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <vector>

namespace eng {
namespace {

TEST(Random, SameSeedGivesTheSameSequence) {
  Random first(42);
  Random second(42);
  Random other(43);
  int differences = 0;
  for (int i = 0; i < 100; ++i) {
    // Stored once because each call advances the generator. first and second make the same calls
    // in the same order, which is what keeps them in step.
    const std::uint32_t draw = first.NextU32();
    EXPECT_EQ(draw, second.NextU32()) << i;
    if (draw != other.NextU32()) ++differences;
    EXPECT_EQ(first.Range(-50, 50), second.Range(-50, 50)) << i;
    EXPECT_EQ(first.Range(-1.0f, 1.0f), second.Range(-1.0f, 1.0f)) << i;
  }
  // Two unrelated 32-bit draws almost never agree, so nearly all 100 should differ.
  EXPECT_GT(differences, 90);
  // Seeding again restarts the sequence.
  Random reseeded(7);
  // Moves the state on before seeding, so the test fails if Seed leaves any of the old state
  // behind.
  reseeded.NextU32();
  reseeded.Seed(42);
  Random fresh(42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(reseeded.NextU32(), fresh.NextU32());
}

TEST(Random, SequenceIsPinnedAcrossPlatformsAndBuilds) {
  // Seeded runs replay only if these never change; a new generator must update them knowingly.
  Random random(42);
  const std::vector<std::uint32_t> expected = {0x40b29785u, 0x0a8b3706u, 0x2f091207u, 0x646baef9u};
  for (const std::uint32_t value : expected) EXPECT_EQ(random.NextU32(), value);
}

TEST(Random, IntRangeExcludesItsUpperBound) {
  struct Case {
    int a;
    int b;
  };
  // Includes ranges that touch both limits of int. For the last one, b - a does not fit in an int,
  // so a width computed in int would overflow.
  const std::vector<Case> cases = {{0, 1},
                                   {0, 2},
                                   {-3, 3},
                                   {5, 6},
                                   {10, 13},
                                   {-5, -2},
                                   {INT_MAX - 1, INT_MAX},
                                   {INT_MIN, INT_MIN + 3},
                                   {INT_MIN, INT_MAX}};
  Random random(1234);
  for (const Case& c : cases) {
    std::map<int, int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int value = random.Range(c.a, c.b);
      ASSERT_GE(value, c.a) << c.a << ".." << c.b;
      ASSERT_LT(value, c.b) << c.a << ".." << c.b;
      ++seen[value];
    }
    // Widened before subtracting for the same reason. For narrow ranges, 2000 draws practically
    // cannot miss one of at most six values, so each must have turned up.
    const std::int64_t span = static_cast<std::int64_t>(c.b) - c.a;
    if (span <= 6) {
      EXPECT_EQ(static_cast<std::int64_t>(seen.size()), span) << c.a << ".." << c.b;
    }
  }
}

TEST(Random, IntRangeWithoutRoomGivesItsLowerBound) {
  Random random(9);
  // Equal or reversed bounds give a back, even when b is smaller, so callers need no check for an
  // empty range.
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{
           {5, 5}, {7, 2}, {0, -1}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MIN}}) {
    EXPECT_EQ(random.Range(a, b), a) << a << ".." << b;
  }
}

TEST(Random, IntRangeIsRoughlyUniform) {
  constexpr int kBuckets = 6;
  constexpr int kDraws = 60000;
  Random random(2024);
  std::vector<int> counts(kBuckets, 0);
  for (int i = 0; i < kDraws; ++i) ++counts[static_cast<std::size_t>(random.Range(0, kBuckets))];
  // One standard deviation is about 91 draws; 5% of the mean is over five of them.
  for (int bucket = 0; bucket < kBuckets; ++bucket) {
    EXPECT_NEAR(counts[static_cast<std::size_t>(bucket)], kDraws / kBuckets, kDraws / kBuckets / 20)
        << "bucket " << bucket;
  }
}

TEST(Random, FloatRangeStaysWithinBothEnds) {
  struct Case {
    float a;
    float b;
  };
  const std::vector<Case> cases = {{0, 1},           {-5, 5},         {2, 2},       {3, -1},
                                   {1e6f, 1e6f + 1}, {-1e-3f, 1e-3f}, {0.1f, 0.3f}, {-100, -99}};
  Random random(77);
  for (const Case& c : cases) {
    // The bounds may come reversed, as in (3, -1), so they are sorted before checking. Unlike the
    // integer range, both ends may be returned.
    const float low = std::min(c.a, c.b);
    const float high = std::max(c.a, c.b);
    float least = high;
    float most = low;
    for (int i = 0; i < 5000; ++i) {
      const float value = random.Range(c.a, c.b);
      ASSERT_GE(value, low) << c.a << ".." << c.b;
      ASSERT_LE(value, high) << c.a << ".." << c.b;
      least = std::min(least, value);
      most = std::max(most, value);
    }
    // The draws must also come within 1% of each end. Between 1e6 and 1e6 + 1 floats are 0.0625
    // apart, so there the ends themselves must be hit; for (2, 2) the value has to be exactly 2.
    EXPECT_LE(least - low, (high - low) * 0.01f) << c.a << ".." << c.b;
    EXPECT_LE(high - most, (high - low) * 0.01f) << c.a << ".." << c.b;
  }
}

TEST(Random, FloatRangeCanLandExactlyOnEitherEnd) {
  // Seeds whose first draw is the extreme value, found by search; see the pinned sequence test.
  Random top(26551481);
  EXPECT_EQ(top.Range(2.0f, 5.0f), 5.0f);
  Random bottom(55392234);
  EXPECT_EQ(bottom.Range(2.0f, 5.0f), 2.0f);
  // The same seeds give Value its exact ends too, so 1 is a possible result and callers cannot
  // assume it is excluded.
  EXPECT_EQ(Random(26551481).Value(), 1.0f);
  EXPECT_EQ(Random(55392234).Value(), 0.0f);
}

TEST(Random, ValueIsEvenlySpreadOverTheUnitInterval) {
  Random random(5);
  double sum = 0.0;
  int belowHalf = 0;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) {
    const float value = random.Value();
    ASSERT_GE(value, 0.0f);
    ASSERT_LE(value, 1.0f);
    sum += value;
    if (value < 0.5f) ++belowHalf;
  }
  // The mean of 20000 even draws strays by about 0.002, so 0.01 is nearly five deviations. The
  // count below one half strays by about 71, well within the 400 allowed.
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
  EXPECT_NEAR(belowHalf, kDraws / 2, kDraws / 50);
}

}  // namespace
}  // namespace eng
