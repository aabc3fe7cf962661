/*
 * Keeps a loop on a fixed schedule: BeginFrame runs first and moves the deadline on, then
 * WaitForDeadline sleeps up to it.
 */
#include "engine/platform/frame_pacer.h"

#include <algorithm>
#include <thread>

namespace eng {

FramePacer::FramePacer(int framesPerSecond)
    : FramePacer(
          framesPerSecond, [] { return Clock::now(); },
          [](Clock::time_point until) { std::this_thread::sleep_until(until); }) {}

// A rate of zero or less counts as 1, giving a one-second period instead of a division by zero.
FramePacer::FramePacer(int framesPerSecond, NowFunction now, SleepFunction sleepUntil)
    : now_(std::move(now)),
      sleepUntil_(std::move(sleepUntil)),
      period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / std::max(framesPerSecond, 1)))) {}

double FramePacer::BeginFrame() {
  const Clock::time_point now = now_();
  if (!started_) {
    started_ = true;
    lastBegin_ = now;
    deadline_ = now + period_;
    return std::chrono::duration<double>(period_).count();
  }
  const double elapsed = std::chrono::duration<double>(now - lastBegin_).count();
  lastBegin_ = now;
  deadline_ += period_;
  // With a 10 ms period and the deadline just moved to 110, a frame beginning at 112 gets 122,
  // while one beginning at 105 keeps 110.
  if (now > deadline_) deadline_ = now + period_;
  return elapsed;
}

void FramePacer::WaitForDeadline() {
  if (now_() < deadline_) sleepUntil_(deadline_);
}

}  // namespace eng
