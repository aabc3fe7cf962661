#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

// A multicast callback list. Subscribers are called synchronously, in the order in which they
// subscribed; raising an empty list does nothing. A subscriber added while the list is being
// raised is not called by that raise, only by later ones.
//
// Copying an event gives an empty list: a cloned object must not call the original's listeners.
template <typename... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;
  ~Event() = default;

  void Subscribe(Callback callback) { subscribers_.push_back(std::move(callback)); }
  Event& operator+=(Callback callback) {
    Subscribe(std::move(callback));
    return *this;
  }

  // Arguments are passed on by value or reference as declared; none is moved from, so every
  // subscriber sees the same values.
  void Raise(Args... args) const {
    // Indexing rather than iterating: a subscriber may subscribe, growing the vector.
    const std::size_t count = subscribers_.size();
    for (std::size_t i = 0; i < count; ++i) subscribers_[i](args...);
  }
  void operator()(Args... args) const { Raise(args...); }

  bool Empty() const { return subscribers_.empty(); }
  std::size_t Count() const { return subscribers_.size(); }
  void Clear() { subscribers_.clear(); }

 private:
  std::vector<Callback> subscribers_;
};

}  // namespace eng
