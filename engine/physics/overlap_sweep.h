#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/physics/aabb.h"

namespace eng {

// Every pair of overlapping boxes of one set, found by sorting the boxes along one axis and
// sweeping along it: a box can only meet those that start before it ends. The order the last
// sweep left is where the next one's sort starts, since boxes move little from one step to the
// next. The moving colliders' pair search uses it each step instead of a tree, which would have
// to be refitted or rebuilt every step for it; the tree is kept for the queries alone.
//
// Each box's partners come out in index order whatever the sweep's axis and order, so that the
// pairs made from them, and the solver and the reports that follow their order, depend on the
// boxes alone. The overlap test is Aabb::Overlaps, bounds included; a box with a NaN bound
// overlaps nothing.
class OverlapSweep {
 public:
  using Filter = std::uint64_t;
  // Finds the overlapping boxes among boxes 0..count-1 that may meet. box(i) is box i, filter(i)
  // its filter bits (none: it takes no part) and wanted(i) the bits of the boxes it may meet; two
  // boxes may meet when either wants the other.
  template <typename BoxOf, typename FilterOf, typename WantedOf>
  void Find(int count, BoxOf&& box, FilterOf&& filter, WantedOf&& wanted);
  // Calls visit(i) for every box taking part that overlaps `box`, in no particular order.
  template <typename Visit>
  void ForEachOverlapping(const Aabb& box, Visit&& visit) const;
  // The boxes that overlap box i and may meet it, ascending; never i itself.
  std::span<const int> Partners(int i) const {
    const auto at = static_cast<std::size_t>(i);
    return {partners_.data() + first_[at], partners_.data() + first_[at + 1]};
  }

 private:
  // A box as the sweep reads it: its bounds along the sweep's axis, then along the other two.
  struct Entry {
    float low;
    float high;
    float low1;
    float high1;
    float low2;
    float high2;
    int index;

    bool Overlaps(const Entry& o) const {
      // One branch, not six: a sweep's tests fail about as often as they pass.
      return static_cast<bool>(
          static_cast<int>(low <= o.high) & static_cast<int>(high >= o.low) &
          static_cast<int>(low1 <= o.high1) & static_cast<int>(high1 >= o.low1) &
          static_cast<int>(low2 <= o.high2) & static_cast<int>(high2 >= o.low2));
    }
  };
  struct Pair {
    int a;
    int b;
  };
  static bool HasNaN(const Aabb& box) {
    const auto nan = [](float v) { return static_cast<int>(v != v); };
    return (nan(box.min.x) | nan(box.min.y) | nan(box.min.z) | nan(box.max.x) | nan(box.max.y) |
            nan(box.max.z)) != 0;
  }
  Entry EntryOf(const Aabb& box, int index) const {
    // Indexed arrays rather than Vec3's axis operator, which branches on the axis.
    const float low[3] = {box.min.x, box.min.y, box.min.z};
    const float high[3] = {box.max.x, box.max.y, box.max.z};
    return {low[axis_], high[axis_], low[next_], high[next_], low[last_], high[last_], index};
  }
  // The axis this sweep runs along, which now and then tries another.
  int NextAxis();
  // Sorts the entries along the axis, starting from the order they were added in.
  void Sort();
  // Sweeps the sorted entries into pairs.
  void Sweep();
  // Lists each box's partners in index order.
  void ListPartners(int count);

  // The sweep's axis and the other two, in the order the entries hold them.
  int axis_ = 0;
  int next_ = 1;
  int last_ = 2;
  // How many pairs the last sweep tested; the axis a trial left, and the tests made along it.
  std::size_t tests_ = 0;
  int finds_ = 0;
  int homeAxis_ = -1;
  std::size_t homeTests_ = 0;
  std::vector<Entry> entries_;
  // The sorted entries' bounds, one array per bound, for the four-wide sweep.
  std::array<std::vector<float>, 6> lanes_;
  std::vector<Filter> filters_;
  std::vector<Filter> wanted_;
  // The indices of the entries in the last sweep's order, and which were placed from it.
  std::vector<int> order_;
  std::vector<unsigned char> placed_;
  std::vector<Pair> pairs_;
  // Box i's partners are partners_[first_[i], first_[i + 1]).
  std::vector<int> first_;
  std::vector<int> partners_;
};

template <typename BoxOf, typename FilterOf, typename WantedOf>
void OverlapSweep::Find(int count, BoxOf&& box, FilterOf&& filter, WantedOf&& wanted) {
  const auto size = static_cast<std::size_t>(count);
  filters_.resize(size);
  wanted_.resize(size);
  for (int i = 0; i < count; ++i) {
    filters_[static_cast<std::size_t>(i)] = filter(i);
    wanted_[static_cast<std::size_t>(i)] = wanted(i);
  }
  const auto takesPart = [this](int i) { return filters_[static_cast<std::size_t>(i)] != 0; };
  const int axis = NextAxis();
  // Another axis makes the last order worthless as a start.
  if (axis != axis_) order_.clear();
  axis_ = axis;
  next_ = (axis + 1) % 3;
  last_ = (axis + 2) % 3;
  entries_.resize(size);
  std::size_t added = 0;
  const auto add = [&](int i) {
    const Aabb& b = box(i);
    // Every comparison with a NaN fails, so such a box meets nothing; leaving it out also keeps
    // the sort's keys ordered.
    if (!HasNaN(b)) entries_[added++] = EntryOf(b, i);
  };
  placed_.assign(size, 0);
  for (const int i : order_) {
    if (i >= count || !takesPart(i)) continue;
    add(i);
    placed_[static_cast<std::size_t>(i)] = 1;
  }
  for (int i = 0; i < count; ++i) {
    if (placed_[static_cast<std::size_t>(i)] == 0 && takesPart(i)) add(i);
  }
  entries_.resize(added);
  Sort();
  Sweep();
  ListPartners(count);
}

template <typename Visit>
void OverlapSweep::ForEachOverlapping(const Aabb& box, Visit&& visit) const {
  const Entry query = EntryOf(box, -1);
  for (const Entry& e : entries_) {
    if (e.low > query.high) break;  // every later box starts later still
    // The full test, the loop's bound again included: that one does not fail on a NaN.
    if (e.Overlaps(query)) visit(e.index);
  }
}

}  // namespace eng
