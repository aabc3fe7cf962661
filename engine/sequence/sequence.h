#pragma once

#include <exception>
#include <memory>
#include <utility>

#include "engine/sequence/coroutine.h"

namespace eng {

// What a suspended sequence waits for. The scheduler turns a request into a due time when the
// sequence suspends, counting from the game time of the frame in which the wait began.
struct SequenceWait {
  enum class Kind { kNone, kSeconds, kFrame, kSequence };
  Kind kind = Kind::kNone;
  float seconds = 0.0f;
  std::weak_ptr<const bool> awaited;  // alive while the awaited sequence runs
};

// A timed sequence: a coroutine that returns Sequence and awaits WaitSeconds, NextFrame or the
// handle of another sequence. It does nothing until a component starts it (Component::
// StartSequence), which runs its first step at once.
class Sequence {
 public:
  struct promise_type {  // NOLINT(readability-identifier-naming): required by the language
    SequenceWait wait;
    std::exception_ptr failure;

    Sequence get_return_object() {  // NOLINT(readability-identifier-naming)
      return Sequence{co::coroutine_handle<promise_type>::from_promise(*this)};
    }
    co::suspend_always initial_suspend() noexcept { return {}; }        // NOLINT
    co::suspend_always final_suspend() noexcept { return {}; }          // NOLINT
    void return_void() {}                                               // NOLINT
    void unhandled_exception() { failure = std::current_exception(); }  // NOLINT
  };
  using Handle = co::coroutine_handle<promise_type>;

  Sequence() = default;
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Reset(); }

  // Hands the coroutine over to the scheduler, which destroys it.
  Handle Release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  explicit Sequence(Handle handle) : handle_(handle) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  Handle handle_;
};

// Suspends for a number of seconds of scaled game time. Zero resumes in the next frame.
struct WaitSeconds {
  float seconds = 0.0f;
  explicit WaitSeconds(float duration) : seconds(duration) {}
  bool await_ready() const noexcept { return false; }  // NOLINT(readability-identifier-naming)
  void await_suspend(Sequence::Handle handle) const noexcept {  // NOLINT
    handle.promise().wait = {SequenceWait::Kind::kSeconds, seconds, {}};
  }
  void await_resume() const noexcept {}  // NOLINT
};

// Suspends until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }  // NOLINT(readability-identifier-naming)
  void await_suspend(Sequence::Handle handle) const noexcept {  // NOLINT
    handle.promise().wait = {SequenceWait::Kind::kFrame, 0.0f, {}};
  }
  void await_resume() const noexcept {}  // NOLINT
};

// Refers to a started sequence. Awaiting it suspends until that sequence has ended; when it has
// already ended, the awaiting sequence goes straight on.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(std::weak_ptr<const bool> alive) : alive_(std::move(alive)) {}

  bool IsRunning() const { return !alive_.expired(); }

  bool await_ready() const noexcept { return !IsRunning(); }    // NOLINT
  void await_suspend(Sequence::Handle handle) const noexcept {  // NOLINT
    handle.promise().wait = {SequenceWait::Kind::kSequence, 0.0f, alive_};
  }
  void await_resume() const noexcept {}  // NOLINT

 private:
  std::weak_ptr<const bool> alive_;
};

}  // namespace eng
