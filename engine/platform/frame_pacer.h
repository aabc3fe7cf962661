#pragma once

#include <chrono>
#include <functional>

namespace eng {

// Paces a window's loop to a target frame rate by sleeping until each frame's deadline, and
// measures the real time each frame took for the world's clock.
//
// Deadlines are one period apart, so short sleeps and long ones average out to the target
// rate; a frame that ran more than a whole period late starts the schedule afresh instead of
// rushing a burst of frames to catch up.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  using NowFunction = std::function<Clock::time_point()>;
  using SleepFunction = std::function<void(Clock::time_point)>;

  // The system clock and sleep.
  explicit FramePacer(int framesPerSecond);
  // A clock and sleep of the caller's, for tests.
  FramePacer(int framesPerSecond, NowFunction now, SleepFunction sleepUntil);

  // Seconds of real time since the previous call; one period for the first.
  double BeginFrame();
  // Sleeps until the current frame's deadline (returns at once when it has passed).
  void WaitForDeadline();

  Clock::duration Period() const { return period_; }
  Clock::time_point Deadline() const { return deadline_; }

 private:
  NowFunction now_;
  SleepFunction sleepUntil_;
  Clock::duration period_;
  Clock::time_point deadline_;
  Clock::time_point lastBegin_;
  bool started_ = false;
};

}  // namespace eng
