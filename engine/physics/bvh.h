#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/same_bits.h"
#include "engine/core/vec3.h"
#include "engine/physics/aabb.h"

namespace eng {

// A bounding volume tree over items numbered 0..n-1, each with a box. Built top-down with the
// surface area heuristic, so rays and box queries visit few nodes even when a huge floor and thin
// walls share the tree, then flattened to four children per node: a walk tests the four child
// boxes of a node together (with SSE where the target has it) and goes half as deep. Rebuilding
// is O(n log n); refitting keeps the topology and only grows or shrinks the boxes, O(n).
//
// Items may carry filter bits (the physics world's layers); a walk with a filter skips every
// subtree whose items share no bit with it, so a query for a few layers never opens the parts of
// the tree that hold only others.
class Bvh {
 public:
  using Filter = std::uint64_t;
  static constexpr Filter kEveryItem = ~Filter{0};

  // How nodes are split: by the surface area heuristic (best trees, for sets built once), or at
  // the median of the widest axis (several times quicker, for sets rebuilt every step).
  enum class Splitting { kSurfaceArea, kMedian };

  // Without filters every item has every bit.
  void Build(const std::vector<Aabb>& boxes, Splitting splitting = Splitting::kSurfaceArea);
  void Build(const std::vector<Aabb>& boxes, const std::vector<Filter>& filters,
             Splitting splitting = Splitting::kSurfaceArea);
  // New boxes (and filters) for the same items; the tree stays valid, if less tight than a
  // rebuild.
  void Refit(const std::vector<Aabb>& boxes);
  void Refit(const std::vector<Aabb>& boxes, const std::vector<Filter>& filters);
  // The same, reading item i's new box from box(i) and its filter from filter(i).
  template <typename BoxOf, typename FilterOf>
  void RefitEach(BoxOf&& box, FilterOf&& filter);
  void Clear();
  bool Empty() const { return items_.empty(); }
  // How much the inner boxes have grown since the build, as the ratio of their summed surface
  // areas: 1 just after a build; a tree whose items scattered is worth rebuilding.
  float Looseness() const;

  // Calls visit(item) for every item whose box overlaps `box` (and whose filter shares a bit with
  // `filter`).
  template <typename Visit>
  void Query(const Aabb& box, Visit&& visit) const {
    Query(box, kEveryItem, visit);
  }
  template <typename Visit>
  void Query(const Aabb& box, Filter filter, Visit&& visit) const;

  // Walks the items a ray (grown by `inflate`, for sphere sweeps) may strike, nearest boxes first,
  // calling test(item, maxDistance); a test that finds a nearer hit lowers maxDistance, which
  // prunes the rest. `direction` is unit length.
  template <typename Test>
  void CastRay(const Vec3& origin, const Vec3& direction, float inflate, float& maxDistance,
               Test&& test) const {
    CastRay(origin, direction, inflate, maxDistance, kEveryItem, test);
  }
  template <typename Test>
  void CastRay(const Vec3& origin, const Vec3& direction, float inflate, float& maxDistance,
               Filter filter, Test&& test) const;

  // A ray reduced to what the slab tests need: one multiply and one subtraction per plane.
  // Made once per ray, it serves every tree the ray walks.
  struct Slabs {
    Vec3 inverse;
    Vec3 low;   // (origin + inflate) * inverse
    Vec3 high;  // (origin - inflate) * inverse
  };
  static Slabs SlabsOf(const Vec3& origin, const Vec3& direction, float inflate);
  // The slabs as the four-wide tests read them, made once per ray rather than at every node:
  // each value in all four lanes for the node tests, and x, y, z in the first three lanes for
  // the item tests.
  struct WideSlabs {
    explicit WideSlabs(const Slabs& slabs);
    // The same as WideSlabs(SlabsOf(origin, direction, inflate)), bit for bit, in fewer steps.
    WideSlabs(const Vec3& origin, const Vec3& direction, float inflate);
    // The slabs these were made from. Only tests and the scalar walk read them: a ray's set-up
    // is a good part of a short walk, and the wide tests never need them.
    Slabs Scalar() const;
#if defined(__SSE2__)
    __m128 inverseX, inverseY, inverseZ, lowX, lowY, lowZ, highX, highY, highZ;
    __m128 inverse, low, high;
#else
    Slabs slabs;
#endif
  };
  // The distance at which the ray enters `box` within maxDistance, or -1.
  static float Enter(const Aabb& box, const Slabs& slabs, float maxDistance);
  // Exactly Enter(box, ...) >= 0, with the three axes side by side.
  // Enters, EntersTwo and EnterFour are always inlined: they are the walks' inner steps, and the
  // walks of two trees side by side outgrow what the compiler inlines of its own accord.
  [[gnu::always_inline]] static bool Enters(const Aabb& box, const WideSlabs& slabs,
                                            float maxDistance);
  // Enters for two boxes side by side in memory, at once: bit 0 for pair[0], bit 1 for pair[1].
  [[gnu::always_inline]] static int EntersTwo(const Aabb* pair, const WideSlabs& slabs,
                                              float maxDistance);
  template <typename Test>
  void CastRay(const WideSlabs& slabs, float& maxDistance, Filter filter, Test&& test) const;

  // CastRay a step at a time, a node or a leaf per step, so that a caller may walk two trees
  // side by side: each walk is a chain of loads that wait on each other, and two chains keep the
  // core busy where one leaves it waiting. The tree and `test` must outlive the walk.
  template <typename Test>
  class RayWalk;

 private:
  // One child of a node: an inner node (count 0; `index` is its node), a leaf holding
  // items_[index, index + count), or nothing (count -1).
  // Trivial on purpose: the walks keep large stacks of these, which must cost nothing to set up.
  struct Child {
    std::int32_t index;
    std::int32_t count;
  };
  static constexpr Child kNoChild{0, -1};
  // Four child boxes, one coordinate per array, so that four slab tests run side by side.
  // An empty slot has an inverted box, which no query overlaps.
  // Exactly two cache lines: a walk waits on each node's loads before it can pick the next, so
  // a node holds only what every walk reads, and its filters live apart.
  struct alignas(64) Node {
    float minX[4];
    float minY[4];
    float minZ[4];
    float maxX[4];
    float maxY[4];
    float maxZ[4];
    Child child[4];

    void SetBox(int slot, const Aabb& box);
    Aabb BoxOf(int slot) const;
    // The union of the four child boxes.
    Aabb Bounds() const;
  };
  static_assert(sizeof(Node) == 128, "a node fills two cache lines");
  // The union of the filters below each child of the node of the same index.
  struct alignas(32) NodeFilters {
    Filter filter[4];
  };
  // The binary tree the build makes first.
  struct BinaryNode {
    Aabb box[2];
    Child child[2];
  };
  static constexpr int kStackSize = 192;

  struct BuildInput {
    const std::vector<Aabb>& boxes;
    const std::vector<Vec3>& centers;
    // The centres' coordinates, one array per axis, for the median split's comparisons.
    const std::array<std::vector<float>, 3>& axisCenters;
    Splitting splitting;
    std::vector<BinaryNode>& binary;
  };
  // What a build works in, kept between builds so that a set rebuilt every few steps does not
  // allocate it each time.
  struct BuildScratch {
    std::vector<Vec3> centers;
    std::array<std::vector<float>, 3> axisCenters;
    std::vector<BinaryNode> binary;
  };
  Child Split(int begin, int end, int depth, BuildInput& input, Aabb& bounds);
  // The surface area heuristic's split point of items_[begin, end), or -1 when none helps.
  int SurfaceAreaSplit(int begin, int end, const Aabb& centerBounds, const BuildInput& input);
  Child Collapse(const Child& child, const std::vector<BinaryNode>& binary);
  // The box and filter bits of everything below a child.
  void Summarize(const Child& child, Aabb& box, Filter& filter) const;
  // Lists the leaf and inner slots for RefitNodes, after a build.
  void ListSlots();
  // Boxes, filters and the summed inner area of every node from the items', bottom up.
  void RefitNodes();
  // Sets slot `slot` of `node` to Aabb::Union(a, b), bit for bit.
  static void SetUnion(Node& node, int slot, const Aabb& a, const Aabb& b);
  // A walk's filter as the four-wide test reads it, made once per walk.
  // `wantsAll` says that every item's filter is within `filter`, or empty (a removed item,
  // which the walk's owner skips anyway): then no slot in use needs its filter tested.
  struct WideFilter {
#if defined(__SSE2__)
    explicit WideFilter(Filter filter, bool wantsAll = false)
        : bits(_mm_set1_epi64x(static_cast<long long>(filter))), wantsAll(wantsAll) {}
    __m128i bits;
#else
    explicit WideFilter(Filter filter, bool wantsAll = false) : bits(filter), wantsAll(wantsAll) {}
    Filter bits;
#endif
    bool wantsAll;
  };
  // A bit per child slot whose filter shares a bit with `filter`.
  static int SharesFour(const NodeFilters& node, const WideFilter& filter);
  // A bit per child slot in use.
  static int UsedFour(const Node& node);
  // Entry distances of the ray into the four boxes of node `index`; returns a bit per box
  // entered whose filter shares a bit with `filter`.
  [[gnu::always_inline]] int EnterFour(std::size_t index, const WideSlabs& slabs,
                                       const WideFilter& filter, float maxDistance,
                                       float near[4]) const;
  // A query box as the four-wide overlap test reads it: each bound in all four lanes, made once
  // per walk rather than at every node.
  struct WideBox {
#if defined(__SSE2__)
    explicit WideBox(const Aabb& box)
        : minX(_mm_set1_ps(box.min.x)),
          minY(_mm_set1_ps(box.min.y)),
          minZ(_mm_set1_ps(box.min.z)),
          maxX(_mm_set1_ps(box.max.x)),
          maxY(_mm_set1_ps(box.max.y)),
          maxZ(_mm_set1_ps(box.max.z)) {}
    __m128 minX, minY, minZ, maxX, maxY, maxZ;
#else
    explicit WideBox(const Aabb& box) : box(box) {}
    Aabb box;
#endif
  };
  static int OverlapFour(const Node& node, const WideBox& box);

  std::vector<Node> nodes_;
  std::vector<NodeFilters> nodeFilters_;
  // Every slot that holds items, and every slot that holds a node, the latter bottom up.
  struct LeafSlot {
    std::int32_t node;
    std::int32_t slot;
    std::int32_t first;
    std::int32_t second;
  };
  struct InnerSlot {
    std::int32_t node;
    std::int32_t slot;
    std::int32_t child;
  };
  std::vector<LeafSlot> leafSlots_;
  std::vector<InnerSlot> innerSlots_;
  Aabb rootBox_ = Aabb::Empty();
  Filter rootFilter_ = 0;
  Child root_ = kNoChild;
  std::vector<std::int32_t> items_;
  // The items' own boxes, in the order of items_: a leaf holds two items, and its box covers
  // both.
  std::vector<Aabb> itemBoxes_;
  std::vector<Filter> itemFilters_;
  float builtArea_ = 0.0f;
  float area_ = 0.0f;
  BuildScratch scratch_;
};

template <typename Test>
class Bvh::RayWalk {
 public:
  [[gnu::always_inline]] RayWalk(const Bvh& tree, const WideSlabs& slabs, float& maxDistance,
                                 Filter filter, Test& test);
  // False when nothing is left to walk; then Step must not be called again.
  bool Going() const { return going_; }
  // Tests the current node or leaf; returns Going().
  [[gnu::always_inline]] bool Step();

 private:
  // All of a walk is inlined where it runs: its state must stay in registers from one step to
  // the next, and a call would leave it in memory.
  [[gnu::always_inline]] bool Pop();
  [[gnu::always_inline]] void TestLeaf(std::size_t first, std::int32_t count);

  const Bvh& tree_;
  const WideSlabs& slabs_;
  float& maxDistance_;
  Filter filter_;
  Test& test_;
  WideFilter wideFilter_;
  // The nearest child entered is walked next without a trip through the stack: the store and
  // the load back would lengthen the chain of dependent steps at every node. It was entered
  // within the current maxDistance, which no test has lowered since, so it needs no check.
  Child child_;
  bool going_;
  int top_ = 0;
  // Children and their entry distances on separate stacks: a pair written as two stores and
  // read back as one load would stall on every pop.
  Child stackChild_[kStackSize];
  float stackNear_[kStackSize];
};

inline int Bvh::SharesFour(const NodeFilters& node, const WideFilter& filter) {
#if defined(__SSE2__)
  const auto shared = [&filter](const Filter* pair) {
    return _mm_castsi128_ps(
        _mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(pair)), filter.bits));
  };
  const __m128 first = shared(node.filter);
  const __m128 second = shared(node.filter + 2);
  // SSE2 compares 32-bit lanes only: a slot shares no bit when the union of its two halves is
  // zero, and the halves of all four slots fit two registers, one slot per lane.
  const __m128i halves =
      _mm_or_si128(_mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))),
                   _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))));
  return ~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(halves, _mm_setzero_si128()))) & 0xF;
#else
  const Filter bits = filter.bits;
  return ((node.filter[0] & bits) != 0 ? 1 : 0) | ((node.filter[1] & bits) != 0 ? 2 : 0) |
         ((node.filter[2] & bits) != 0 ? 4 : 0) | ((node.filter[3] & bits) != 0 ? 8 : 0);
#endif
}

inline int Bvh::UsedFour(const Node& node) {
#if defined(__SSE2__)
  // Only an empty slot's count is negative: the sign bits of the four counts are the empty
  // slots.
  static_assert(sizeof(Child) == 8, "the loads read two children as four 32-bit lanes");
  const __m128 first = _mm_load_ps(reinterpret_cast<const float*>(node.child));
  const __m128 second = _mm_load_ps(reinterpret_cast<const float*>(node.child + 2));
  return ~_mm_movemask_ps(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))) & 0xF;
#else
  return (node.child[0].count >= 0 ? 1 : 0) | (node.child[1].count >= 0 ? 2 : 0) |
         (node.child[2].count >= 0 ? 4 : 0) | (node.child[3].count >= 0 ? 8 : 0);
#endif
}

inline float Bvh::Enter(const Aabb& box, const Slabs& slabs, float maxDistance) {
  // Plain comparisons: std::fmin and std::fmax honour NaN rules and end up as library calls.
  const auto least = [](float a, float b) { return a < b ? a : b; };
  const auto most = [](float a, float b) { return a > b ? a : b; };
  const float x1 = box.min.x * slabs.inverse.x - slabs.low.x;
  const float x2 = box.max.x * slabs.inverse.x - slabs.high.x;
  const float y1 = box.min.y * slabs.inverse.y - slabs.low.y;
  const float y2 = box.max.y * slabs.inverse.y - slabs.high.y;
  const float z1 = box.min.z * slabs.inverse.z - slabs.low.z;
  const float z2 = box.max.z * slabs.inverse.z - slabs.high.z;
  const float near = most(most(least(x1, x2), least(y1, y2)), most(least(z1, z2), 0.0f));
  const float far = least(least(most(x1, x2), most(y1, y2)), least(most(z1, z2), maxDistance));
  return near <= far ? near : -1.0f;
}

#if defined(__SSE2__)
inline Bvh::WideSlabs::WideSlabs(const Slabs& slabs)
    : inverseX(_mm_set1_ps(slabs.inverse.x)),
      inverseY(_mm_set1_ps(slabs.inverse.y)),
      inverseZ(_mm_set1_ps(slabs.inverse.z)),
      lowX(_mm_set1_ps(slabs.low.x)),
      lowY(_mm_set1_ps(slabs.low.y)),
      lowZ(_mm_set1_ps(slabs.low.z)),
      highX(_mm_set1_ps(slabs.high.x)),
      highY(_mm_set1_ps(slabs.high.y)),
      highZ(_mm_set1_ps(slabs.high.z)),
      inverse(_mm_setr_ps(slabs.inverse.x, slabs.inverse.y, slabs.inverse.z, 0.0f)),
      low(_mm_setr_ps(slabs.low.x, slabs.low.y, slabs.low.z, 0.0f)),
      high(_mm_setr_ps(slabs.high.x, slabs.high.y, slabs.high.z, 0.0f)) {}

inline Bvh::WideSlabs::WideSlabs(const Vec3& origin, const Vec3& direction, float inflate) {
  // SlabsOf's operations on x, y and z at once; lane 3 is never read.
  const __m128 d = _mm_setr_ps(direction.x, direction.y, direction.z, 1.0f);
  const __m128 sign = _mm_set1_ps(-0.0f);
  const __m128 steep = _mm_cmpgt_ps(_mm_andnot_ps(sign, d), _mm_set1_ps(1e-20f));
  // Every lane divides; those SlabsOf would not divide take its stand-in, copysign(1e30, d).
  const __m128 quotient = _mm_div_ps(_mm_set1_ps(1.0f), d);
  const __m128 standIn = _mm_or_ps(_mm_and_ps(d, sign), _mm_set1_ps(1e30f));
  inverse = _mm_or_ps(_mm_and_ps(steep, quotient), _mm_andnot_ps(steep, standIn));
  const __m128 o = _mm_setr_ps(origin.x, origin.y, origin.z, 0.0f);
  const __m128 grow = _mm_set1_ps(inflate);
  low = _mm_mul_ps(_mm_add_ps(o, grow), inverse);
  high = _mm_mul_ps(_mm_sub_ps(o, grow), inverse);
  const auto lane = [](__m128 v, int axis) {
    switch (axis) {
      case 0:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
      case 1:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
      default:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    }
  };
  inverseX = lane(inverse, 0);
  inverseY = lane(inverse, 1);
  inverseZ = lane(inverse, 2);
  lowX = lane(low, 0);
  lowY = lane(low, 1);
  lowZ = lane(low, 2);
  highX = lane(high, 0);
  highY = lane(high, 1);
  highZ = lane(high, 2);
}

inline Bvh::Slabs Bvh::WideSlabs::Scalar() const {
  const auto vec = [](__m128 v) {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return Vec3{lanes[0], lanes[1], lanes[2]};
  };
  return {vec(inverse), vec(low), vec(high)};
}
#else
inline Bvh::WideSlabs::WideSlabs(const Slabs& slabs) : slabs(slabs) {}

inline Bvh::Slabs Bvh::WideSlabs::Scalar() const { return slabs; }

inline Bvh::WideSlabs::WideSlabs(const Vec3& origin, const Vec3& direction, float inflate)
    : slabs(SlabsOf(origin, direction, inflate)) {}
#endif

inline bool Bvh::Enters(const Aabb& box, const WideSlabs& slabs, float maxDistance) {
#if defined(__SSE2__)
  // The same operations as Enter, in the same order, on x, y and z at once: SSE's min and max
  // pick their second operand on NaN and on ties, just as Enter's comparisons do. Lane 3 holds
  // whatever follows each corner and is never read.
  static_assert(sizeof(Aabb) == 6 * sizeof(float), "the loads read an Aabb as six floats");
  const __m128 low = _mm_loadu_ps(&box.min.x);
  const __m128 high = _mm_loadu_ps(&box.min.z);  // min.z, max.x, max.y, max.z
  const __m128 t1 = _mm_sub_ps(_mm_mul_ps(low, slabs.inverse), slabs.low);
  const __m128 t2 = _mm_sub_ps(
      _mm_mul_ps(_mm_shuffle_ps(high, high, _MM_SHUFFLE(0, 3, 2, 1)), slabs.inverse), slabs.high);
  const __m128 nears = _mm_min_ps(t1, t2);
  const __m128 fars = _mm_max_ps(t1, t2);
  const __m128 nearY = _mm_shuffle_ps(nears, nears, _MM_SHUFFLE(1, 1, 1, 1));
  const __m128 nearZ = _mm_shuffle_ps(nears, nears, _MM_SHUFFLE(2, 2, 2, 2));
  const __m128 farY = _mm_shuffle_ps(fars, fars, _MM_SHUFFLE(1, 1, 1, 1));
  const __m128 farZ = _mm_shuffle_ps(fars, fars, _MM_SHUFFLE(2, 2, 2, 2));
  const __m128 near = _mm_max_ss(_mm_max_ss(nears, nearY), _mm_max_ss(nearZ, _mm_setzero_ps()));
  const __m128 far = _mm_min_ss(_mm_min_ss(fars, farY), _mm_min_ss(farZ, _mm_set_ss(maxDistance)));
  return (_mm_movemask_ps(_mm_cmple_ss(near, far)) & 1) != 0;
#else
  return Enter(box, slabs.slabs, maxDistance) >= 0.0f;
#endif
}

inline int Bvh::EntersTwo(const Aabb* pair, const WideSlabs& slabs, float maxDistance) {
#if defined(__SSE2__)
  // Enters' operations, in its order, on both boxes; the two boxes' axes are then interleaved so
  // that each reduction over the axes serves both at once.
  const auto bounds = [&slabs](const Aabb& box, __m128& nears, __m128& fars) {
    const __m128 low = _mm_loadu_ps(&box.min.x);
    const __m128 high = _mm_loadu_ps(&box.min.z);
    const __m128 t1 = _mm_sub_ps(_mm_mul_ps(low, slabs.inverse), slabs.low);
    const __m128 t2 = _mm_sub_ps(
        _mm_mul_ps(_mm_shuffle_ps(high, high, _MM_SHUFFLE(0, 3, 2, 1)), slabs.inverse), slabs.high);
    nears = _mm_min_ps(t1, t2);
    fars = _mm_max_ps(t1, t2);
  };
  __m128 nearsA, farsA, nearsB, farsB;
  bounds(pair[0], nearsA, farsA);
  bounds(pair[1], nearsB, farsB);
  const __m128 nearXY = _mm_unpacklo_ps(nearsA, nearsB);  // xA xB yA yB
  const __m128 nearZ = _mm_unpackhi_ps(nearsA, nearsB);   // zA zB
  const __m128 farXY = _mm_unpacklo_ps(farsA, farsB);
  const __m128 farZ = _mm_unpackhi_ps(farsA, farsB);
  const __m128 near = _mm_max_ps(_mm_max_ps(nearXY, _mm_movehl_ps(nearXY, nearXY)),
                                 _mm_max_ps(nearZ, _mm_setzero_ps()));
  const __m128 far = _mm_min_ps(_mm_min_ps(farXY, _mm_movehl_ps(farXY, farXY)),
                                _mm_min_ps(farZ, _mm_set1_ps(maxDistance)));
  return _mm_movemask_ps(_mm_cmple_ps(near, far)) & 3;
#else
  return (Enters(pair[0], slabs, maxDistance) ? 1 : 0) |
         (Enters(pair[1], slabs, maxDistance) ? 2 : 0);
#endif
}

inline int Bvh::EnterFour(std::size_t index, const WideSlabs& slabs, const WideFilter& filter,
                          float maxDistance, float near[4]) const {
  const Node& node = nodes_[index];
  // Every slot in use passes a filter that wants every item, and an empty slot's empty filter
  // passes none.
  const int passed = filter.wantsAll ? UsedFour(node) : SharesFour(nodeFilters_[index], filter);
#if defined(__SSE2__)
  const auto slab = [](const float* low, const float* high, __m128 scale, __m128 entry, __m128 exit,
                       __m128& nearOut, __m128& farOut) {
    const __m128 t1 = _mm_sub_ps(_mm_mul_ps(_mm_load_ps(low), scale), entry);
    const __m128 t2 = _mm_sub_ps(_mm_mul_ps(_mm_load_ps(high), scale), exit);
    nearOut = _mm_min_ps(t1, t2);
    farOut = _mm_max_ps(t1, t2);
  };
  __m128 nearX, farX, nearY, farY, nearZ, farZ;
  slab(node.minX, node.maxX, slabs.inverseX, slabs.lowX, slabs.highX, nearX, farX);
  slab(node.minY, node.maxY, slabs.inverseY, slabs.lowY, slabs.highY, nearY, farY);
  slab(node.minZ, node.maxZ, slabs.inverseZ, slabs.lowZ, slabs.highZ, nearZ, farZ);
  const __m128 enter = _mm_max_ps(_mm_max_ps(nearX, nearY), _mm_max_ps(nearZ, _mm_setzero_ps()));
  const __m128 leave =
      _mm_min_ps(_mm_min_ps(farX, farY), _mm_min_ps(farZ, _mm_set1_ps(maxDistance)));
  _mm_storeu_ps(near, enter);
  return _mm_movemask_ps(_mm_cmple_ps(enter, leave)) & passed;
#else
  int mask = 0;
  for (int slot = 0; slot < 4; ++slot) {
    near[slot] = Enter(node.BoxOf(slot), slabs.slabs, maxDistance);
    if (near[slot] >= 0.0f) mask |= 1 << slot;
  }
  return mask & passed;
#endif
}

inline int Bvh::OverlapFour(const Node& node, const WideBox& box) {
#if defined(__SSE2__)
  const auto within = [](const float* low, const float* high, __m128 boxLow, __m128 boxHigh) {
    return _mm_and_ps(_mm_cmple_ps(_mm_load_ps(low), boxHigh),
                      _mm_cmpge_ps(_mm_load_ps(high), boxLow));
  };
  const __m128 x = within(node.minX, node.maxX, box.minX, box.maxX);
  const __m128 y = within(node.minY, node.maxY, box.minY, box.maxY);
  const __m128 z = within(node.minZ, node.maxZ, box.minZ, box.maxZ);
  return _mm_movemask_ps(_mm_and_ps(_mm_and_ps(x, y), z));
#else
  int mask = 0;
  for (int slot = 0; slot < 4; ++slot) {
    if (node.BoxOf(slot).Overlaps(box.box)) mask |= 1 << slot;
  }
  return mask;
#endif
}

template <typename BoxOf, typename FilterOf>
void Bvh::RefitEach(BoxOf&& box, FilterOf&& filter) {
  if (items_.empty()) return;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    itemBoxes_[i] = box(items_[i]);
    itemFilters_[i] = filter(items_[i]);
  }
  RefitNodes();
}

template <typename Visit>
void Bvh::Query(const Aabb& box, Filter filter, Visit&& visit) const {
  if (items_.empty() || (rootFilter_ & filter) == 0 || !rootBox_.Overlaps(box)) return;
  // A copy: the visitor may write anywhere, so the walk must not reread `box` after each call.
  const Aabb query = box;
  const WideBox wide(query);
  const WideFilter wideFilter(filter);
  Child stack[kStackSize];
  int top = 0;
  stack[top++] = root_;
  while (top > 0) {
    const Child child = stack[--top];
    if (child.count > 0) {
      for (std::int32_t i = child.index; i < child.index + child.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if ((itemFilters_[at] & filter) != 0 && itemBoxes_[at].Overlaps(query)) visit(items_[at]);
      }
      continue;
    }
    const auto index = static_cast<std::size_t>(child.index);
    const Node& node = nodes_[index];
    // An empty slot's inverted box and empty filter leave its bit clear.
    for (unsigned mask = OverlapFour(node, wide) & SharesFour(nodeFilters_[index], wideFilter);
         mask != 0; mask &= mask - 1) {
      stack[top++] = node.child[std::countr_zero(mask)];
    }
  }
}

inline Bvh::Slabs Bvh::SlabsOf(const Vec3& origin, const Vec3& direction, float inflate) {
  // A huge finite inverse instead of infinity: a slab parallel to the ray then gives huge
  // opposite bounds (origin inside it) or a huge miss, never 0 times infinity.
  const auto invert = [](float d) {
    return std::fabs(d) > 1e-20f ? 1.0f / d : std::copysign(1e30f, d);
  };
  Slabs slabs;
  slabs.inverse = {invert(direction.x), invert(direction.y), invert(direction.z)};
  const Vec3 grow{inflate, inflate, inflate};
  slabs.low = Vec3::Scale(origin + grow, slabs.inverse);
  slabs.high = Vec3::Scale(origin - grow, slabs.inverse);
  return slabs;
}

template <typename Test>
void Bvh::CastRay(const Vec3& origin, const Vec3& direction, float inflate, float& maxDistance,
                  Filter filter, Test&& test) const {
  if (items_.empty() || (rootFilter_ & filter) == 0) return;
  CastRay(WideSlabs(origin, direction, inflate), maxDistance, filter, test);
}

template <typename Test>
void Bvh::CastRay(const WideSlabs& wide, float& maxDistance, Filter filter, Test&& test) const {
  RayWalk<std::remove_reference_t<Test>> walk(*this, wide, maxDistance, filter, test);
  if (!walk.Going()) return;
  while (walk.Step()) {
  }
}

template <typename Test>
inline Bvh::RayWalk<Test>::RayWalk(const Bvh& tree, const WideSlabs& slabs, float& maxDistance,
                                   Filter filter, Test& test)
    : tree_(tree),
      slabs_(slabs),
      maxDistance_(maxDistance),
      filter_(filter),
      test_(test),
      // Every item's filter within the walk's: the filters need no test, only the empty slots.
      wideFilter_(filter, (tree.rootFilter_ & ~filter) == 0),
      child_(tree.root_) {
  // A leaf root's box is its items' test; an inner root's adds nothing to its children's tests,
  // which start at distance 0. A box entered is entered within maxDistance.
  going_ =
      !tree.items_.empty() && (tree.rootFilter_ & filter) != 0 &&
      (tree.root_.count > 0 ? Enters(tree.rootBox_, slabs, maxDistance) : !(0.0f > maxDistance));
}

template <typename Test>
inline bool Bvh::RayWalk<Test>::Pop() {
  while (top_ > 0) {
    --top_;
    if (stackNear_[top_] > maxDistance_) continue;
    child_ = stackChild_[top_];
    return true;
  }
  going_ = false;
  return false;
}

template <typename Test>
inline void Bvh::RayWalk<Test>::TestLeaf(std::size_t first, std::int32_t count) {
  const auto& items = tree_.items_;
  const auto& filters = tree_.itemFilters_;
  float& maxDistance = maxDistance_;
  // A leaf of one item has the item's own box, which the walk has just entered.
  if (count == 1) {
    if ((filters[first] & filter_) != 0) test_(items[first], maxDistance);
  } else if (count == 2) {
    const float before = maxDistance;
    const int entered = EntersTwo(&tree_.itemBoxes_[first], slabs_, maxDistance);
    if ((entered & 1) != 0 && (filters[first] & filter_) != 0) test_(items[first], maxDistance);
    // A nearer hit on the first item leaves less of the ray for the second, whose box is then
    // tested again within what is left, as a walk of one box at a time would.
    const bool second = SameBits(maxDistance, before)
                            ? (entered & 2) != 0
                            : Enters(tree_.itemBoxes_[first + 1], slabs_, maxDistance);
    if (second && (filters[first + 1] & filter_) != 0) test_(items[first + 1], maxDistance);
  } else {
    const std::size_t end = first + static_cast<std::size_t>(count);
    for (std::size_t at = first; at < end; ++at) {
      if ((filters[at] & filter_) != 0 && Enters(tree_.itemBoxes_[at], slabs_, maxDistance)) {
        test_(items[at], maxDistance);
      }
    }
  }
}

template <typename Test>
inline bool Bvh::RayWalk<Test>::Step() {
  if (child_.count > 0) {
    TestLeaf(static_cast<std::size_t>(child_.index), child_.count);
    return Pop();
  }
  const auto index = static_cast<std::size_t>(child_.index);
  const Node& node = tree_.nodes_[index];
  float near[4];
  const auto mask =
      static_cast<unsigned>(tree_.EnterFour(index, slabs_, wideFilter_, maxDistance_, near));
  if (mask == 0) return Pop();
  const unsigned rest = mask & (mask - 1);
  if (rest == 0) {
    child_ = node.child[std::countr_zero(mask)];
    return true;
  }
  // The entered children are walked nearest first, the rest pushed farthest first; of equally
  // near ones the later slot is walked first.
  if ((rest & (rest - 1)) == 0) {  // two, the commonest case: one comparison orders them
    const int low = std::countr_zero(mask);
    const int high = std::countr_zero(rest);
    const bool swap = near[low] < near[high];
    const int farther = swap ? high : low;
    stackChild_[top_] = node.child[farther];
    stackNear_[top_] = near[farther];
    ++top_;
    child_ = node.child[swap ? low : high];
    return true;
  }
  int order[4];
  int entered = 0;
  for (unsigned left = mask; left != 0; left &= left - 1) {
    const int slot = std::countr_zero(left);
    int at = entered++;
    while (at > 0 && near[order[at - 1]] < near[slot]) {
      order[at] = order[at - 1];
      --at;
    }
    order[at] = slot;
  }
  for (int k = 0; k + 1 < entered; ++k) {
    stackChild_[top_] = node.child[order[k]];
    stackNear_[top_] = near[order[k]];
    ++top_;
  }
  child_ = node.child[order[entered - 1]];
  return true;
}

}  // namespace eng
