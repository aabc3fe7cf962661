#pragma once

#include <memory>

namespace eng {

// Shared by an object and every weak reference to it: when the object is freed, its token goes
// with it and the references read empty instead of pointing at freed memory.
struct LifeToken {};

// A weak reference to a scene object or component that may be removed before the holder.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target, const std::shared_ptr<LifeToken>& token) : target_(target), token_(token) {}

  // The target, or null once it has been freed.
  T* Get() const { return token_.expired() ? nullptr : target_; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }

 private:
  T* target_ = nullptr;
  std::weak_ptr<LifeToken> token_;
};

}  // namespace eng
