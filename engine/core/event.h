#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

// A multicast callback list. Subscribers are called synchronously, in the order in which they
// subscribed; raising an empty list does nothing. A subscriber added while the list is being
// raised is not called by that raise, only by later ones; clearing the list while it is being
// raised ends that raise once the running subscriber returns.
//
// Copying an event gives an empty list: a cloned object must not call the original's listeners.
// For the same reason assigning one event to another leaves the target's own listeners in place.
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

  // An empty callback is ignored rather than left to throw when the event is raised.
  void Subscribe(Callback callback) {
    if (!callback) return;
    subscribers_.push_back(std::make_shared<const Callback>(std::move(callback)));
  }
  Event& operator+=(Callback callback) {
    Subscribe(std::move(callback));
    return *this;
  }

  // Arguments are passed on by value or reference as declared; none is moved from, so every
  // subscriber sees the same values.
  void Raise(Args... args) const {
    // Each callback lives in its own allocation and is held for the length of its call: a
    // subscriber may subscribe (the list grows and moves) or clear the list (its own entry goes)
    // without pulling the running callback out from under itself. Indexing rather than iterators,
    // and a count fixed up front, keep late subscribers for the next raise.
    const std::size_t count = subscribers_.size();
    const std::size_t generation = generation_;
    for (std::size_t i = 0; i < count && generation == generation_; ++i) {
      const std::shared_ptr<const Callback> callback = subscribers_[i];
      (*callback)(args...);
    }
  }
  void operator()(Args... args) const { Raise(args...); }

  bool Empty() const { return subscribers_.empty(); }
  std::size_t Count() const { return subscribers_.size(); }
  void Clear() {
    subscribers_.clear();
    ++generation_;
  }

 private:
  std::vector<std::shared_ptr<const Callback>> subscribers_;
  // Counts clears, so a raise can tell that the entries it planned to call are gone.
  std::size_t generation_ = 0;
};

}  // namespace eng
