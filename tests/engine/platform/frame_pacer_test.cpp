#include "engine/platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace eng {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

// A clock that only moves when the test or a sleep moves it.
class FramePacerTest : public ::testing::Test {
 protected:
  FramePacerTest()
      : pacer_(
            100, [this] { return now_; },
            [this](Clock::time_point until) {
              sleeps_.push_back(until - now_);
              now_ = until;
            }) {}

  // One frame that takes `work` before it waits; returns the frame time it began with.
  double Frame(Clock::duration work) {
    const double seconds = pacer_.BeginFrame();
    now_ += work;
    pacer_.WaitForDeadline();
    return seconds;
  }

  Clock::time_point now_{};
  std::vector<Clock::duration> sleeps_;
  FramePacer pacer_;
};

TEST_F(FramePacerTest, SleepsTheRestOfEachPeriodAndReportsRealFrameTimes) {
  EXPECT_DOUBLE_EQ(Frame(3ms), 0.01) << "the first frame counts one period";
  EXPECT_NEAR(Frame(7ms), 0.01, 1e-9);
  EXPECT_NEAR(Frame(9ms), 0.01, 1e-9);
  ASSERT_EQ(sleeps_.size(), 3u);
  EXPECT_EQ(sleeps_[0], 7ms);
  EXPECT_EQ(sleeps_[1], 3ms);
  EXPECT_EQ(sleeps_[2], 1ms);
}

TEST_F(FramePacerTest, AShortOverrunIsMadeUpButALongOneRestartsTheSchedule) {
  Frame(2ms);
  // 14 ms of work: the next deadline (20 ms) has passed, the one after (30 ms) has not.
  Frame(14ms);
  EXPECT_NEAR(Frame(2ms), 0.014, 1e-9);
  EXPECT_EQ(sleeps_.back(), 4ms) << "back on the 10 ms grid: the deadline at 30 ms";
  // 45 ms of work misses several deadlines: no burst of catch-up frames follows.
  Frame(45ms);
  const std::size_t before = sleeps_.size();
  EXPECT_NEAR(Frame(1ms), 0.045, 1e-9);
  ASSERT_EQ(sleeps_.size(), before + 1);
  EXPECT_EQ(sleeps_.back(), 9ms) << "a full period from the late frame's start";
}

}  // namespace
}  // namespace eng
