#include "engine/physics/overlap_sweep.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

namespace eng {
namespace {

// Insertion sorts up to this many entries; longer lists take the general sort.
constexpr std::size_t kShortList = 16;
// One sweep in this many tries another axis.
constexpr int kReviewFinds = 16;

}  // namespace

int OverlapSweep::NextAxis() {
  ++finds_;
  if (homeAxis_ >= 0) {
    // A trial's sweep is done: its axis stays if it tested fewer pairs.
    const int axis = tests_ < homeTests_ ? axis_ : homeAxis_;
    homeAxis_ = -1;
    return axis;
  }
  if (finds_ % kReviewFinds != 0) return axis_;
  // Boxes gather along walls and lines, where the axis of the widest spread may be the worst to
  // sweep: now and then one sweep tries one of the other two.
  homeAxis_ = axis_;
  homeTests_ = tests_;
  return (axis_ + 1 + (finds_ / kReviewFinds) % 2) % 3;
}

void OverlapSweep::Sort() {
  const auto before = [](const Entry& a, const Entry& b) { return a.low < b.low; };
  // Nearly sorted: an insertion sort moves each box past the few it overtook. Teleported or new
  // boxes may have far to go; past a few moves per box the general sort takes over.
  const std::size_t budget = 4 * entries_.size() + 64;
  std::size_t moves = 0;
  for (std::size_t i = 1; i < entries_.size(); ++i) {
    // Most boxes stay behind the one before them.
    if (!before(entries_[i], entries_[i - 1])) continue;
    const Entry moving = entries_[i];
    std::size_t at = i;
    for (; at > 0 && before(moving, entries_[at - 1]) && moves <= budget; --at, ++moves) {
      entries_[at] = entries_[at - 1];
    }
    entries_[at] = moving;
    if (moves > budget) {
      std::sort(entries_.begin(), entries_.end(), before);
      break;
    }
  }
  order_.resize(entries_.size());
  for (std::size_t k = 0; k < entries_.size(); ++k) order_[k] = entries_[k].index;
}

void OverlapSweep::Sweep() {
  pairs_.clear();
  // Held apart from the vectors, which the pushes would otherwise make the loop reread.
  const Filter* const filters = filters_.data();
  const Filter* const wanted = wanted_.data();
  const auto meet = [filters, wanted](int a, int b) {
    const auto i = static_cast<std::size_t>(a);
    const auto j = static_cast<std::size_t>(b);
    return ((filters[i] & wanted[j]) | (filters[j] & wanted[i])) != 0;
  };
  const std::size_t count = entries_.size();
  std::size_t tests = 0;
#if defined(__SSE2__)
  // Four boxes at a time, from one array per bound. Three NaN boxes pad the arrays' ends: every
  // comparison with them fails.
  for (std::vector<float>& lanes : lanes_) {
    lanes.resize(count + 3);
    std::fill(lanes.begin() + static_cast<std::ptrdiff_t>(count), lanes.end(), std::nanf(""));
  }
  for (std::size_t k = 0; k < count; ++k) {
    const Entry& e = entries_[k];
    lanes_[0][k] = e.low;
    lanes_[1][k] = e.high;
    lanes_[2][k] = e.low1;
    lanes_[3][k] = e.high1;
    lanes_[4][k] = e.low2;
    lanes_[5][k] = e.high2;
  }
  const float* const low = lanes_[0].data();
  const float* const high = lanes_[1].data();
  const float* const low1 = lanes_[2].data();
  const float* const high1 = lanes_[3].data();
  const float* const low2 = lanes_[4].data();
  const float* const high2 = lanes_[5].data();
  for (std::size_t k = 0; k < count; ++k) {
    const __m128 aLow = _mm_set1_ps(low[k]);
    const __m128 aHigh = _mm_set1_ps(high[k]);
    const __m128 aLow1 = _mm_set1_ps(low1[k]);
    const __m128 aHigh1 = _mm_set1_ps(high1[k]);
    const __m128 aLow2 = _mm_set1_ps(low2[k]);
    const __m128 aHigh2 = _mm_set1_ps(high2[k]);
    for (std::size_t m = k + 1; m < count; m += 4) {
      // Those after a start no earlier: the lanes that start within a's end come first, and the
      // first that starts past it ends the search.
      const __m128 starts = _mm_cmple_ps(_mm_loadu_ps(low + m), aHigh);
      const int started = _mm_movemask_ps(starts);
      if (started == 0) break;
      tests += 4;
      __m128 overlap = _mm_and_ps(starts, _mm_cmpge_ps(_mm_loadu_ps(high + m), aLow));
      overlap = _mm_and_ps(overlap, _mm_cmple_ps(_mm_loadu_ps(low1 + m), aHigh1));
      overlap = _mm_and_ps(overlap, _mm_cmpge_ps(_mm_loadu_ps(high1 + m), aLow1));
      overlap = _mm_and_ps(overlap, _mm_cmple_ps(_mm_loadu_ps(low2 + m), aHigh2));
      overlap = _mm_and_ps(overlap, _mm_cmpge_ps(_mm_loadu_ps(high2 + m), aLow2));
      for (unsigned mask = static_cast<unsigned>(_mm_movemask_ps(overlap)); mask != 0;
           mask &= mask - 1) {
        const int b = entries_[m + static_cast<std::size_t>(std::countr_zero(mask))].index;
        if (meet(entries_[k].index, b)) pairs_.push_back({entries_[k].index, b});
      }
      if (started != 0xF) break;
    }
  }
#else
  const Entry* const entries = entries_.data();
  for (std::size_t k = 0; k < count; ++k) {
    const Entry a = entries[k];
    // Those after a start no earlier; the first to start past a's end ends the search.
    std::size_t m = k + 1;
    for (; m < count && entries[m].low <= a.high; ++m) {
      if (a.Overlaps(entries[m]) && meet(a.index, entries[m].index)) {
        pairs_.push_back({a.index, entries[m].index});
      }
    }
    tests += m - k - 1;
  }
#endif
  tests_ = tests;
}

void OverlapSweep::ListPartners(int count) {
  // A counting sort into one bucket per box, then each bucket, short as a rule, in order. Filling
  // each bucket from its end leaves first_[i] at bucket i's start.
  const auto size = static_cast<std::size_t>(count);
  first_.assign(size + 1, 0);
  for (const Pair& pair : pairs_) {
    ++first_[static_cast<std::size_t>(pair.a)];
    ++first_[static_cast<std::size_t>(pair.b)];
  }
  for (std::size_t i = 1; i <= size; ++i) first_[i] += first_[i - 1];
  partners_.resize(2 * pairs_.size());
  for (const Pair& pair : pairs_) {
    partners_[static_cast<std::size_t>(--first_[static_cast<std::size_t>(pair.a)])] = pair.b;
    partners_[static_cast<std::size_t>(--first_[static_cast<std::size_t>(pair.b)])] = pair.a;
  }
  for (std::size_t i = 0; i < size; ++i) {
    int* const begin = partners_.data() + first_[i];
    int* const end = partners_.data() + first_[i + 1];
    if (static_cast<std::size_t>(end - begin) > kShortList) {
      std::sort(begin, end);
      continue;
    }
    for (int* p = begin + 1; p < end; ++p) {
      const int value = *p;
      int* at = p;
      for (; at > begin && *(at - 1) > value; --at) *at = *(at - 1);
      *at = value;
    }
  }
}

}  // namespace eng
