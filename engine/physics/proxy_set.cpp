#include "engine/physics/proxy_set.h"

namespace eng {

int ProxySet::Add(const ColliderProxy& proxy) {
  items_.push_back(proxy);
  return Size() - 1;
}

void ProxySet::Remove(int index) {
  ColliderProxy& proxy = items_[static_cast<std::size_t>(index)];
  if (!proxy.Live()) return;
  proxy.collider = nullptr;
  proxy.object = nullptr;
  proxy.body = nullptr;
  ++removed_;
}

void ProxySet::RebuildTree(Bvh::Splitting splitting) {
  boxes_.resize(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) boxes_[i] = items_[i].bounds;
  tree_.Build(boxes_, splitting);
  indexed_ = Size();
}

void ProxySet::RefitTree() {
  if (tree_.Empty()) return;
  for (int i = 0; i < indexed_; ++i) {
    boxes_[static_cast<std::size_t>(i)] = items_[static_cast<std::size_t>(i)].bounds;
  }
  tree_.Refit(boxes_);
}

void ProxySet::Clear() {
  items_.clear();
  boxes_.clear();
  tree_.Clear();
  indexed_ = 0;
  removed_ = 0;
}

}  // namespace eng
