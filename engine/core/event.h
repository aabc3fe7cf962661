#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/expect.h"

namespace eng {

// A multicast callback list. Subscribers are called synchronously, in the order in which they
// subscribed; raising an empty list does nothing. A subscriber added while the list is being
// raised is not called by that raise, only by later ones; one disconnected while the list is
// being raised is not called from then on, and clearing the list while it is being raised ends
// that raise once the running subscriber returns.
//
// Subscribe lasts as long as the event; Connect returns a Connection that ends the subscription
// when it goes, for a subscriber that may go first.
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
  ~Event() {
    GR_EXPECT(raiseDepth_ == 0,
              "an event is not destroyed by one of its own subscribers while it is being raised");
    // Callbacks are freed here, in the body, so anything their captures raise on the way out
    // meets the teardown guard rather than a half-destroyed list.
    tearingDown_ = true;
    subscribers_.clear();
  }

  // An empty callback is ignored rather than left to throw when the event is raised.
  void Subscribe(Callback callback) { Add(std::move(callback)); }
  Event& operator+=(Callback callback) {
    Add(std::move(callback));
    return *this;
  }
  // An empty callback gives a connection that is not connected.
  [[nodiscard]] Connection Connect(Callback callback) {
    return Connection(Add(std::move(callback)));
  }

  // Arguments are passed on by value or reference as declared; none is moved from, so every
  // subscriber sees the same values.
  void Raise(Args... args) const {
    GR_EXPECT(!tearingDown_, "an event is not raised while it is being destroyed");
    // Each callback lives in its own allocation and is held for the length of its call: a
    // subscriber may subscribe (the list grows and moves), disconnect (itself included) or clear
    // the list without pulling the running callback out from under itself. Indexing rather than
    // iterators, and a count fixed up front, keep late subscribers for the next raise.
    const std::size_t count = subscribers_.size();
    const std::size_t generation = generation_;
    const RaiseScope scope(raiseDepth_);
    for (std::size_t i = 0; i < count && generation == generation_; ++i) {
      if (!subscribers_[i].state->connected) continue;
      const std::shared_ptr<const Callback> callback = subscribers_[i].callback;
      (*callback)(args...);
    }
  }
  void operator()(Args... args) const { Raise(args...); }

  bool Empty() const { return Count() == 0; }
  // Subscribers still connected.
  std::size_t Count() const {
    return static_cast<std::size_t>(
        std::count_if(subscribers_.begin(), subscribers_.end(),
                      [](const Entry& entry) { return entry.state->connected; }));
  }
  void Clear() {
    subscribers_.clear();
    ++generation_;
  }

 private:
  // Counts a raise for as long as it runs, however it ends (a subscriber may throw).
  struct RaiseScope {
    int& depth;
    explicit RaiseScope(int& raises) : depth(raises) { ++depth; }
    RaiseScope(const RaiseScope&) = delete;
    RaiseScope& operator=(const RaiseScope&) = delete;
    ~RaiseScope() { --depth; }
  };
  struct Entry {
    std::shared_ptr<const Callback> callback;
    std::shared_ptr<SubscriptionState> state;
  };

  std::weak_ptr<SubscriptionState> Add(Callback callback) {
    if (!callback) return {};
    // Ended subscriptions are dropped here, outside any raise, whose indices they would shift.
    if (raiseDepth_ == 0) {
      std::erase_if(subscribers_, [](const Entry& entry) { return !entry.state->connected; });
    }
    Entry entry{std::make_shared<const Callback>(std::move(callback)),
                std::make_shared<SubscriptionState>()};
    std::weak_ptr<SubscriptionState> state = entry.state;
    subscribers_.push_back(std::move(entry));
    return state;
  }

  std::vector<Entry> subscribers_;
  // Counts clears, so a raise can tell that the entries it planned to call are gone.
  std::size_t generation_ = 0;
  // Raises on the stack; ended subscriptions are swept only when none is.
  mutable int raiseDepth_ = 0;
  bool tearingDown_ = false;
};

}  // namespace eng
