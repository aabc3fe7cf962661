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
// physics step compacts and rebuilds.
class ProxySet {
 public:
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

  // Drops removed entries, keeping the order of the rest; calls moved(proxy, newIndex) for each
  // entry whose index changed. Invalidates the tree until the next rebuild.
  template <typename Moved>
  void Compact(Moved&& moved);
  // Indexes every entry by its current bounds.
  void RebuildTree(Bvh::Splitting splitting = Bvh::Splitting::kSurfaceArea);
  // New bounds for the indexed entries.
  void RefitTree();
  void Clear();

  // Every live entry whose bounds overlap `box`.
  template <typename Visit>
  void Query(const Aabb& box, Visit&& visit) const;
  // Live entries a ray grown by `inflate` may strike, for test(index, maxDistance).
  template <typename Test>
  void CastRay(const Vec3& origin, const Vec3& direction, float inflate, float& maxDistance,
               Test&& test) const;

 private:
  std::vector<ColliderProxy> items_;
  std::vector<Aabb> boxes_;
  Bvh tree_;
  int indexed_ = 0;
  int removed_ = 0;
};

template <typename Moved>
void ProxySet::Compact(Moved&& moved) {
  if (removed_ == 0) return;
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
void ProxySet::Query(const Aabb& box, Visit&& visit) const {
  tree_.Query(box, [&](int index) {
    if (items_[static_cast<std::size_t>(index)].Live()) visit(index);
  });
  for (int index = indexed_; index < Size(); ++index) {
    const ColliderProxy& proxy = items_[static_cast<std::size_t>(index)];
    if (proxy.Live() && proxy.bounds.Overlaps(box)) visit(index);
  }
}

template <typename Test>
void ProxySet::CastRay(const Vec3& origin, const Vec3& direction, float inflate, float& maxDistance,
                       Test&& test) const {
  tree_.CastRay(origin, direction, inflate, maxDistance, [&](int index, float& limit) {
    if (items_[static_cast<std::size_t>(index)].Live()) test(index, limit);
  });
  for (int index = indexed_; index < Size(); ++index) {
    if (items_[static_cast<std::size_t>(index)].Live()) test(index, maxDistance);
  }
}

}  // namespace eng
