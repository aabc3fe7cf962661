#include "engine/physics/bvh.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

namespace eng {
namespace {

constexpr int kLeafSize = 2;
constexpr int kBins = 12;
// Past this depth splits fall back to halving by count, which bounds the depth (and the
// traversal stack) whatever the boxes look like.
constexpr int kMaxSahDepth = 48;

}  // namespace

void Bvh::Clear() {
  nodes_.clear();
  nodeFilters_.clear();
  leafSlots_.clear();
  innerSlots_.clear();
  items_.clear();
  itemBoxes_.clear();
  itemFilters_.clear();
  rootBox_ = Aabb::Empty();
  rootFilter_ = 0;
  builtArea_ = 0.0f;
  area_ = 0.0f;
  root_ = kNoChild;
}

void Bvh::Build(const std::vector<Aabb>& boxes, Splitting splitting) {
  Build(boxes, std::vector<Filter>(boxes.size(), kEveryItem), splitting);
}

void Bvh::Build(const std::vector<Aabb>& boxes, const std::vector<Filter>& filters,
                Splitting splitting) {
  Clear();
  if (boxes.empty()) return;
  items_.resize(boxes.size());
  std::iota(items_.begin(), items_.end(), 0);
  std::vector<Vec3>& centers = scratch_.centers;
  centers.resize(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) centers[i] = boxes[i].Center();
  for (int axis = 0; axis < 3; ++axis) {
    std::vector<float>& keys = scratch_.axisCenters[static_cast<std::size_t>(axis)];
    keys.resize(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) keys[i] = centers[i][axis];
  }
  std::vector<BinaryNode>& binary = scratch_.binary;
  binary.clear();
  binary.reserve(boxes.size());
  BuildInput input{boxes, centers, scratch_.axisCenters, splitting, binary};
  const Child binaryRoot = Split(0, static_cast<int>(boxes.size()), 0, input, rootBox_);
  itemBoxes_.resize(items_.size());
  itemFilters_.resize(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    itemBoxes_[i] = boxes[static_cast<std::size_t>(items_[i])];
    itemFilters_[i] = filters[static_cast<std::size_t>(items_[i])];
  }
  nodes_.reserve(binary.size() / 2 + 1);
  root_ = Collapse(binaryRoot, binary);
  nodeFilters_.assign(nodes_.size(), NodeFilters{});
  ListSlots();
  // The collapsed nodes have their children's boxes; the pass adds their filters and area.
  RefitNodes();
  builtArea_ = area_;
}

float Bvh::Looseness() const { return builtArea_ > 0.0f ? area_ / builtArea_ : 1.0f; }

Bvh::Child Bvh::Split(int begin, int end, int depth, BuildInput& input, Aabb& bounds) {
  const int count = end - begin;
  if (count <= kLeafSize) {
    bounds = Aabb::Empty();
    for (int i = begin; i < end; ++i) {
      bounds = Aabb::Union(
          bounds, input.boxes[static_cast<std::size_t>(items_[static_cast<std::size_t>(i)])]);
    }
    return {begin, count};
  }
  Aabb centerBounds = Aabb::Empty();
  for (int i = begin; i < end; ++i) {
    const Vec3& center =
        input.centers[static_cast<std::size_t>(items_[static_cast<std::size_t>(i)])];
    centerBounds = {Vec3::Min(centerBounds.min, center), Vec3::Max(centerBounds.max, center)};
  }

  int middle = -1;
  if (input.splitting == Splitting::kSurfaceArea && depth < kMaxSahDepth) {
    middle = SurfaceAreaSplit(begin, end, centerBounds, input);
  }
  if (middle <= begin || middle >= end) {
    const Vec3 extent = centerBounds.max - centerBounds.min;
    int axis = 0;
    if (extent.y > extent[axis]) axis = 1;
    if (extent.z > extent[axis]) axis = 2;
    middle = begin + count / 2;
    // The same comparisons as on the centres' coordinates, read from one array per axis.
    const float* key = input.axisCenters[static_cast<std::size_t>(axis)].data();
    std::nth_element(items_.begin() + begin, items_.begin() + middle, items_.begin() + end,
                     [key](std::int32_t a, std::int32_t b) {
                       return key[static_cast<std::size_t>(a)] < key[static_cast<std::size_t>(b)];
                     });
  }

  const auto index = static_cast<std::int32_t>(input.binary.size());
  input.binary.emplace_back();
  Aabb leftBox;
  Aabb rightBox;
  const Child left = Split(begin, middle, depth + 1, input, leftBox);
  const Child right = Split(middle, end, depth + 1, input, rightBox);
  BinaryNode& node = input.binary[static_cast<std::size_t>(index)];
  node.box[0] = leftBox;
  node.box[1] = rightBox;
  node.child[0] = left;
  node.child[1] = right;
  // The union of the halves, not a fold over every item at every level: std::min keeps the
  // earlier of equal bounds and never takes a NaN, so both give the same bits.
  bounds = Aabb::Union(leftBox, rightBox);
  return {index, 0};
}

int Bvh::SurfaceAreaSplit(int begin, int end, const Aabb& centerBounds, const BuildInput& input) {
  const int count = end - begin;
  const Vec3 extent = centerBounds.max - centerBounds.min;
  float bestCost = std::numeric_limits<float>::max();
  int bestAxis = -1;
  int bestBin = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (extent[axis] <= 1e-9f) continue;
    std::array<Aabb, kBins> binBoxes;
    binBoxes.fill(Aabb::Empty());
    std::array<int, kBins> binCounts{};
    const float scale = kBins / extent[axis];
    for (int i = begin; i < end; ++i) {
      const auto item = static_cast<std::size_t>(items_[static_cast<std::size_t>(i)]);
      const int bin =
          std::min(kBins - 1,
                   static_cast<int>((input.centers[item][axis] - centerBounds.min[axis]) * scale));
      binBoxes[static_cast<std::size_t>(bin)] =
          Aabb::Union(binBoxes[static_cast<std::size_t>(bin)], input.boxes[item]);
      ++binCounts[static_cast<std::size_t>(bin)];
    }
    std::array<float, kBins> rightCost{};
    Aabb right = Aabb::Empty();
    int rightCount = 0;
    for (int bin = kBins - 1; bin > 0; --bin) {
      right = Aabb::Union(right, binBoxes[static_cast<std::size_t>(bin)]);
      rightCount += binCounts[static_cast<std::size_t>(bin)];
      rightCost[static_cast<std::size_t>(bin)] =
          rightCount > 0 ? right.HalfSurfaceArea() * static_cast<float>(rightCount) : 0.0f;
    }
    Aabb left = Aabb::Empty();
    int leftCount = 0;
    for (int bin = 0; bin + 1 < kBins; ++bin) {
      left = Aabb::Union(left, binBoxes[static_cast<std::size_t>(bin)]);
      leftCount += binCounts[static_cast<std::size_t>(bin)];
      if (leftCount == 0 || leftCount == count) continue;
      const float cost = left.HalfSurfaceArea() * static_cast<float>(leftCount) +
                         rightCost[static_cast<std::size_t>(bin + 1)];
      if (cost < bestCost) {
        bestCost = cost;
        bestAxis = axis;
        bestBin = bin;
      }
    }
  }
  if (bestAxis < 0) return -1;
  const float scale = kBins / extent[bestAxis];
  const auto boundary =
      std::partition(items_.begin() + begin, items_.begin() + end, [&](std::int32_t item) {
        const float c = input.centers[static_cast<std::size_t>(item)][bestAxis];
        const int bin =
            std::min(kBins - 1, static_cast<int>((c - centerBounds.min[bestAxis]) * scale));
        return bin <= bestBin;
      });
  return static_cast<int>(boundary - items_.begin());
}

// Gathers up to four descendants of a binary node, opening the widest inner one each time, and
// makes them the children of one wide node.
Bvh::Child Bvh::Collapse(const Child& child, const std::vector<BinaryNode>& binary) {
  if (child.count != 0) return child;
  const BinaryNode& top = binary[static_cast<std::size_t>(child.index)];
  Child slots[4] = {top.child[0], top.child[1], kNoChild, kNoChild};
  Aabb boxes[4] = {top.box[0], top.box[1]};
  int used = 2;
  while (used < 4) {
    int widest = -1;
    float widestArea = -1.0f;
    for (int slot = 0; slot < used; ++slot) {
      if (slots[slot].count != 0) continue;
      const float area = boxes[slot].HalfSurfaceArea();
      if (area > widestArea) {
        widestArea = area;
        widest = slot;
      }
    }
    if (widest < 0) break;
    const BinaryNode& opened = binary[static_cast<std::size_t>(slots[widest].index)];
    slots[widest] = opened.child[0];
    boxes[widest] = opened.box[0];
    slots[used] = opened.child[1];
    boxes[used] = opened.box[1];
    ++used;
  }
  const auto index = static_cast<std::int32_t>(nodes_.size());
  nodes_.emplace_back();
  for (int slot = 0; slot < 4; ++slot) {
    const Child collapsed = slot < used ? Collapse(slots[slot], binary) : kNoChild;
    Node& node = nodes_[static_cast<std::size_t>(index)];
    node.child[slot] = collapsed;
    node.SetBox(slot, slot < used ? boxes[slot] : Aabb::Empty());
  }
  return {index, 0};
}

void Bvh::Node::SetBox(int slot, const Aabb& box) {
  minX[slot] = box.min.x;
  minY[slot] = box.min.y;
  minZ[slot] = box.min.z;
  maxX[slot] = box.max.x;
  maxY[slot] = box.max.y;
  maxZ[slot] = box.max.z;
}

void Bvh::SetUnion(Node& node, int slot, const Aabb& a, const Aabb& b) {
#if defined(__SSE2__)
  // Aabb::Union four lanes at a time: min_ps(b, a) and max_ps(b, a) give a on ties and on NaN,
  // as std::min(a, b) and std::max(a, b) do, so the bits are the same.
  static_assert(sizeof(Aabb) == 6 * sizeof(float), "the loads read an Aabb as six floats");
  alignas(16) float least[4];  // min x, y, z; the last lane is max.x, unused
  alignas(16) float most[4];   // min.z, unused; max x, y, z
  _mm_store_ps(least, _mm_min_ps(_mm_loadu_ps(&b.min.x), _mm_loadu_ps(&a.min.x)));
  _mm_store_ps(most, _mm_max_ps(_mm_loadu_ps(&b.min.z), _mm_loadu_ps(&a.min.z)));
  node.minX[slot] = least[0];
  node.minY[slot] = least[1];
  node.minZ[slot] = least[2];
  node.maxX[slot] = most[1];
  node.maxY[slot] = most[2];
  node.maxZ[slot] = most[3];
#else
  node.SetBox(slot, Aabb::Union(a, b));
#endif
}

Aabb Bvh::Node::BoxOf(int slot) const {
  return {{minX[slot], minY[slot], minZ[slot]}, {maxX[slot], maxY[slot], maxZ[slot]}};
}

Aabb Bvh::Node::Bounds() const {
  // An empty slot's inverted box changes neither the least nor the greatest bound.
#if defined(__SSE2__)
  const auto fold = [](const float* lanes, auto combine) {
    __m128 v = _mm_load_ps(lanes);
    v = combine(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    v = combine(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtss_f32(v);
  };
  const auto least = [](__m128 a, __m128 b) { return _mm_min_ps(a, b); };
  const auto most = [](__m128 a, __m128 b) { return _mm_max_ps(a, b); };
  return {{fold(minX, least), fold(minY, least), fold(minZ, least)},
          {fold(maxX, most), fold(maxY, most), fold(maxZ, most)}};
#else
  Aabb box = Aabb::Empty();
  for (int slot = 0; slot < 4; ++slot) box = Aabb::Union(box, BoxOf(slot));
  return box;
#endif
}

void Bvh::Refit(const std::vector<Aabb>& boxes) {
  if (items_.empty()) return;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    itemBoxes_[i] = boxes[static_cast<std::size_t>(items_[i])];
  }
  RefitNodes();
}

void Bvh::Refit(const std::vector<Aabb>& boxes, const std::vector<Filter>& filters) {
  RefitEach([&boxes](int item) { return boxes[static_cast<std::size_t>(item)]; },
            [&filters](int item) { return filters[static_cast<std::size_t>(item)]; });
}

void Bvh::ListSlots() {
  leafSlots_.clear();
  innerSlots_.clear();
  // Inner children always come after their parent, so listing the nodes backwards puts every
  // node's own slots before the slot that holds it.
  for (std::size_t n = nodes_.size(); n-- > 0;) {
    const auto node = static_cast<std::int32_t>(n);
    for (std::int32_t slot = 0; slot < 4; ++slot) {
      const Child& child = nodes_[n].child[slot];
      if (child.count == 0) {
        innerSlots_.push_back({node, slot, child.index});
      } else if (child.count > 0) {
        // A leaf of one item lists it twice: the union of a box with itself is the box.
        leafSlots_.push_back({node, slot, child.index, child.index + child.count - 1});
      }
    }
  }
}

void Bvh::RefitNodes() {
  // Leaves first, then inner slots from the bottom up: two loops without a branch on the kind
  // of child, which a tree of mixed slots would mispredict at every other step.
  for (const LeafSlot& leaf : leafSlots_) {
    const auto first = static_cast<std::size_t>(leaf.first);
    const auto second = static_cast<std::size_t>(leaf.second);
    const auto node = static_cast<std::size_t>(leaf.node);
    SetUnion(nodes_[node], leaf.slot, itemBoxes_[first], itemBoxes_[second]);
    nodeFilters_[node].filter[leaf.slot] = itemFilters_[first] | itemFilters_[second];
  }
  float area = 0.0f;
  for (const InnerSlot& inner : innerSlots_) {
    Aabb box;
    const auto node = static_cast<std::size_t>(inner.node);
    Summarize({inner.child, 0}, box, nodeFilters_[node].filter[inner.slot]);
    nodes_[node].SetBox(inner.slot, box);
    area += box.HalfSurfaceArea();
  }
  Summarize(root_, rootBox_, rootFilter_);
  area_ = area + rootBox_.HalfSurfaceArea();
}

void Bvh::Summarize(const Child& child, Aabb& box, Filter& filter) const {
  if (child.count == 0) {
    const auto node = static_cast<std::size_t>(child.index);
    box = nodes_[node].Bounds();
    const NodeFilters& filters = nodeFilters_[node];
    filter = filters.filter[0] | filters.filter[1] | filters.filter[2] | filters.filter[3];
    return;
  }
  box = Aabb::Empty();
  filter = 0;
  for (std::int32_t i = child.index; i < child.index + child.count; ++i) {
    box = Aabb::Union(box, itemBoxes_[static_cast<std::size_t>(i)]);
    filter |= itemFilters_[static_cast<std::size_t>(i)];
  }
}

}  // namespace eng
