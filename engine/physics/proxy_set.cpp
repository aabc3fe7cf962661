/*
 * Keeps the proxy array and the tree over it in step: an added entry lies past indexed_ until
 * RebuildTree takes it in, while a removed one keeps its slot so other indices stay valid.
 */
#include "engine/physics/proxy_set.h"

namespace eng {

int ProxySet::Add(const ColliderProxy& proxy) {
  ++changes_;
  items_.push_back(proxy);
  return Size() - 1;
}

void ProxySet::Remove(int index) {
  ColliderProxy& proxy = items_[static_cast<std::size_t>(index)];
  // Removing a slot twice would count it twice in removed_.
  if (!proxy.Live()) return;
  ++changes_;
  proxy.collider = nullptr;
  proxy.object = nullptr;
  proxy.body = nullptr;
  ++removed_;
}

void ProxySet::RebuildTree(Bvh::Splitting splitting) {
  boxes_.resize(items_.size());
  filters_.resize(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    boxes_[i] = items_[i].bounds;
    filters_[i] = FilterOf(items_[i]);
  }
  ++changes_;
  tree_.Build(boxes_, filters_, splitting);
  indexed_ = Size();
}

void ProxySet::RefitTree() {
  ++changes_;
  tree_.RefitEach([this](int item) { return items_[static_cast<std::size_t>(item)].bounds; },
                  [this](int item) { return FilterOf(items_[static_cast<std::size_t>(item)]); });
}

void ProxySet::Clear() {
  items_.clear();
  boxes_.clear();
  filters_.clear();
  tree_.Clear();
  ++changes_;
  // Every index handed out before is now void.
  ++compactions_;
  indexed_ = 0;
  removed_ = 0;
}

}  // namespace eng
