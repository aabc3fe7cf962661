#pragma once

#include <memory>
#include <utility>

namespace eng {

// Shared by an event's subscriber entry and the connection that can end it: the event owns the
// entry, the connection only watches it, so either may go first.
struct SubscriptionState {
  bool connected = true;
};

// A subscription to an Event that ends when this handle goes (or at Disconnect). Move it into
// the object whose callback it guards, so the callback can never outlive what it calls.
// Ending a subscription whose event has already gone does nothing.
class Connection {
 public:
  Connection() = default;
  explicit Connection(std::weak_ptr<SubscriptionState> state) : state_(std::move(state)) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept : state_(std::exchange(other.state_, {})) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      state_ = std::exchange(other.state_, {});
    }
    return *this;
  }
  ~Connection() { Disconnect(); }

  void Disconnect() {
    if (const std::shared_ptr<SubscriptionState> state = state_.lock()) state->connected = false;
    state_.reset();
  }
  // True while the event lives and the subscription has not been ended.
  bool Connected() const {
    const std::shared_ptr<SubscriptionState> state = state_.lock();
    return state != nullptr && state->connected;
  }

 private:
  std::weak_ptr<SubscriptionState> state_;
};

}  // namespace eng
