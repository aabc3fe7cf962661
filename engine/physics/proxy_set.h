#pragma once

#include <utility>
#include <vector>

#include "engine/physics/bvh.h"
#include "engine/physics/collider_proxy.h"

namespace eng {

// Registered colliders of one kind (static, or moving with bodies) with their tree. Entries added
// since the last rebuild sit in an untreed tail that queries test one by one, and removed entries
// stay as empty slots, so registering or removing a collider between steps (a bullet cloned in a
// contact report, a sensor switched off) never forces a rebuild in the middle of a frame. The
// physics step compacts and rebuilds once enough has changed, and refits in between.
//
// The tree filters by layer: a solid collider on layer L has bit L, a trigger bit 32 + L, and a
// removed entry none, so a walk for some layers skips the subtrees that hold only others.
class ProxySet {
 public:
  // In the header: every refit, every query's untreed tail and every read of the moving shapes
  // asks it of each entry, and a call would cost more than the answer.
  static Bvh::Filter FilterOf(const ColliderProxy& proxy) {
    if (!proxy.Live()) return 0;
    const Bvh::Filter bit = Bvh::Filter{1} << proxy.Layer();
    return proxy.trigger ? bit << 32 : bit;
  }
  // What a walk for solid colliders on `solidLayers` and triggers on `triggerLayers` matches.
  static constexpr Bvh::Filter Wanted(std::uint32_t solidLayers, std::uint32_t triggerLayers) {
    return Bvh::Filter{solidLayers} | (Bvh::Filter{triggerLayers} << 32);
  }

  int Add(const ColliderProxy& proxy);
  void Remove(int index);
  ColliderProxy& operator[](int index) { return items_[static_cast<std::size_t>(index)]; }
  const ColliderProxy& operator[](int index) const {
    return items_[static_cast<std::size_t>(index)];
  }
  int Size() const { return static_cast<int>(items_.size()); }
  int LiveCount() const { return Size() - removed_; }
  // Entries were added or removed since the last rebuild.
  bool Changed() const { return removed_ > 0 || indexed_ < Size(); }
  // Entries added since the last rebuild, which the tree does not hold.
  int UntreedCount() const { return Size() - indexed_; }
  // Counts that move on whenever entries come, go or are refitted, and whenever indices change:
  // a cache of what a query found holds while they stand still.
  std::uint64_t Changes() const { return changes_; }
  std::uint64_t Compactions() const { return compactions_; }
  int RemovedCount() const { return removed_; }
  float TreeLooseness() const { return tree_.Looseness(); }

  // Drops removed entries, keeping the order of the rest; calls moved(proxy, newIndex) for each
  // entry whose index changed. Invalidates the tree until the next rebuild.
  template <typename Moved>
  void Compact(Moved&& moved);
  // Indexes every entry by its current bounds.
  void RebuildTree(Bvh::Splitting splitting = Bvh::Splitting::kSurfaceArea);
  // New bounds and layers for the indexed entries.
  void RefitTree();
  void Clear();

  // Every live entry whose bounds overlap `box`, of those `wanted` matches.
  template <typename Visit>
  void Query(const Aabb& box, Bvh::Filter wanted, Visit&& visit) const;
  // Live entries the ray of `slabs` may strike, of those `wanted` matches, for
  // test(index, maxDistance).
  template <typename Test>
  void CastRay(const Bvh::WideSlabs& slabs, float& maxDistance, Bvh::Filter wanted,
               Test&& test) const;
  // CastRay on `first` with firstTest and firstLimit, and on `second` with secondTest and
  // secondLimit, the two trees' walks side by side. secondLimit follows firstLimit down as the
  // first walk strikes, so that the second walk prunes as it would after the first.
  template <typename FirstTest, typename SecondTest>
  static void CastRayBoth(const Bvh::WideSlabs& slabs, Bvh::Filter wanted, const ProxySet& first,
                          float& firstLimit, FirstTest&& firstTest, const ProxySet& second,
                          float& secondLimit, SecondTest&& secondTest);

 private:
  // `test` for the entries the tree offers that are still live.
  template <typename Test>
  auto LiveOnly(Test& test) const {
    return [this, &test](int index, float& limit) {
      if (items_[static_cast<std::size_t>(index)].Live()) test(index, limit);
    };
  }
  // CastRay's part for the entries added since the last rebuild, which the tree does not hold.
  template <typename Test>
  void CastRayUntreed(float& maxDistance, Bvh::Filter wanted, Test& test) const {
    for (int index = indexed_; index < Size(); ++index) {
      const ColliderProxy& proxy = items_[static_cast<std::size_t>(index)];
      if ((FilterOf(proxy) & wanted) != 0) test(index, maxDistance);
    }
  }

  std::vector<ColliderProxy> items_;
  std::vector<Aabb> boxes_;
  std::vector<Bvh::Filter> filters_;
  Bvh tree_;
  int indexed_ = 0;
  int removed_ = 0;
  std::uint64_t changes_ = 0;
  std::uint64_t compactions_ = 0;
};

template <typename Moved>
void ProxySet::Compact(Moved&& moved) {
  if (removed_ == 0) return;
  ++changes_;
  ++compactions_;
  std::size_t write = 0;
  for (std::size_t read = 0; read < items_.size(); ++read) {
    if (!items_[read].Live()) continue;
    if (write != read) {
      items_[write] = std::move(items_[read]);
      moved(items_[write], static_cast<int>(write));
    }
    ++write;
  }
  items_.resize(write);
  removed_ = 0;
  indexed_ = 0;
  tree_.Clear();
}

template <typename Visit>
void ProxySet::Query(const Aabb& box, Bvh::Filter wanted, Visit&& visit) const {
  tree_.Query(box, wanted, [&](int index) {
    if (items_[static_cast<std::size_t>(index)].Live()) visit(index);
  });
  for (int index = indexed_; index < Size(); ++index) {
    const ColliderProxy& proxy = items_[static_cast<std::size_t>(index)];
    // A removed entry's filter is empty.
    if ((FilterOf(proxy) & wanted) != 0 && proxy.bounds.Overlaps(box)) visit(index);
  }
}

template <typename Test>
void ProxySet::CastRay(const Bvh::WideSlabs& slabs, float& maxDistance, Bvh::Filter wanted,
                       Test&& test) const {
  tree_.CastRay(slabs, maxDistance, wanted, LiveOnly(test));
  CastRayUntreed(maxDistance, wanted, test);
}

template <typename FirstTest, typename SecondTest>
void ProxySet::CastRayBoth(const Bvh::WideSlabs& slabs, Bvh::Filter wanted, const ProxySet& first,
                           float& firstLimit, FirstTest&& firstTest, const ProxySet& second,
                           float& secondLimit, SecondTest&& secondTest) {
  auto firstLive = first.LiveOnly(firstTest);
  auto secondLive = second.LiveOnly(secondTest);
  Bvh::RayWalk<decltype(firstLive)> firstWalk(first.tree_, slabs, firstLimit, wanted, firstLive);
  Bvh::RayWalk<decltype(secondLive)> secondWalk(second.tree_, slabs, secondLimit, wanted,
                                                secondLive);
  bool firstGoing = firstWalk.Going();
  bool secondGoing = secondWalk.Going();
  const auto follow = [&firstLimit, &secondLimit]() {
    if (firstLimit < secondLimit) secondLimit = firstLimit;
  };
  while (firstGoing && secondGoing) {
    firstGoing = firstWalk.Step();
    follow();
    secondGoing = secondWalk.Step();
  }
  while (firstGoing) firstGoing = firstWalk.Step();
  first.CastRayUntreed(firstLimit, wanted, firstTest);
  follow();
  while (secondGoing) secondGoing = secondWalk.Step();
  second.CastRayUntreed(secondLimit, wanted, secondTest);
}

}  // namespace eng
