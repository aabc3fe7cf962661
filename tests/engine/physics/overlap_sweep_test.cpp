#include "engine/physics/overlap_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace eng {
namespace {

// Boxes on a coarse grid, so that many share a bound exactly and touch without overlapping
// further; a few reach to infinity, a few hold a NaN or are inverted. Each has one of three
// filter bits, or none (it sits out), and wants one or two of them.
struct BoxSet {
  std::vector<Aabb> boxes;
  std::vector<OverlapSweep::Filter> filters;
  std::vector<OverlapSweep::Filter> wanted;

  void FindIn(OverlapSweep& sweep) const {
    sweep.Find(
        static_cast<int>(boxes.size()),
        [this](int i) { return boxes[static_cast<std::size_t>(i)]; },
        [this](int i) { return filters[static_cast<std::size_t>(i)]; },
        [this](int i) { return wanted[static_cast<std::size_t>(i)]; });
  }
  bool TakesPart(int i) const { return filters[static_cast<std::size_t>(i)] != 0; }
  bool MayMeet(int i, int j) const {
    const auto a = static_cast<std::size_t>(i);
    const auto b = static_cast<std::size_t>(j);
    return ((filters[a] & wanted[b]) | (filters[b] & wanted[a])) != 0;
  }
};

BoxSet RandomBoxSet(std::mt19937& random, int count) {
  std::uniform_int_distribution<int> cell(-12, 12);
  std::uniform_int_distribution<int> span(0, 4);
  std::uniform_int_distribution<int> oddity(0, 39);
  std::uniform_int_distribution<int> bit(0, 3);
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  BoxSet set;
  for (int i = 0; i < count; ++i) {
    Vec3 min{cell(random) * 0.5f, cell(random) * 0.25f, cell(random) * 0.5f};
    Vec3 max = min + Vec3{span(random) * 0.5f, span(random) * 0.25f, span(random) * 0.5f};
    switch (oddity(random)) {
      case 0:
        max.x = kInfinity;
        break;
      case 1:
        min.z = -kInfinity;
        break;
      case 2:
        min.y = std::numeric_limits<float>::quiet_NaN();
        break;
      case 3:
        max.x = std::numeric_limits<float>::quiet_NaN();
        break;
      case 4:
        std::swap(min.x, max.x);
        break;  // inverted, as an empty box is
      default:
        break;
    }
    set.boxes.push_back({min, max});
    const int own = bit(random);
    set.filters.push_back(own == 3 ? 0 : OverlapSweep::Filter{1} << own);
    set.wanted.push_back((OverlapSweep::Filter{1} << bit(random)) |
                         (OverlapSweep::Filter{1} << bit(random)));
  }
  return set;
}

// What every box's partners must be: the others taking part that overlap it and may meet it, by
// index.
std::vector<int> BruteForcePartners(const BoxSet& set, int i) {
  std::vector<int> partners;
  for (int j = 0; j < static_cast<int>(set.boxes.size()); ++j) {
    if (j == i || !set.TakesPart(j) || !set.MayMeet(i, j)) continue;
    if (set.boxes[static_cast<std::size_t>(j)].Overlaps(set.boxes[static_cast<std::size_t>(i)])) {
      partners.push_back(j);
    }
  }
  return partners;
}

TEST(OverlapSweep, FindsExactlyTheOverlapsOfABoxByIndexAsAScanOfAllPairsDoes) {
  std::mt19937 random(23);
  OverlapSweep sweep;
  // One sweep reused for sets of different sizes, as the step reuses it.
  for (const int count : {0, 1, 2, 300, 40, 900}) {
    SCOPED_TRACE(count);
    const BoxSet set = RandomBoxSet(random, count);
    set.FindIn(sweep);
    for (int i = 0; i < count; ++i) {
      if (!set.TakesPart(i)) continue;
      const auto partners = sweep.Partners(i);
      ASSERT_EQ(std::vector<int>(partners.begin(), partners.end()), BruteForcePartners(set, i))
          << "box " << i;
    }
  }
}

TEST(OverlapSweep, BoxLookUpsFindEveryBoxTakingPartThatOverlaps) {
  std::mt19937 random(29);
  const BoxSet set = RandomBoxSet(random, 500);
  OverlapSweep sweep;
  set.FindIn(sweep);
  const BoxSet queries = RandomBoxSet(random, 200);
  for (const Aabb& query : queries.boxes) {
    std::vector<int> found;
    sweep.ForEachOverlapping(query, [&found](int i) { found.push_back(i); });
    std::sort(found.begin(), found.end());
    std::vector<int> expected;
    for (int i = 0; i < 500; ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (set.TakesPart(i) && set.boxes[at].Overlaps(query)) expected.push_back(i);
    }
    ASSERT_EQ(found, expected);
  }
}

}  // namespace
}  // namespace eng
