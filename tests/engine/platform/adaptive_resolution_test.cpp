#include "engine/platform/adaptive_resolution.h"

#include <gtest/gtest.h>

#include <vector>

namespace eng {
namespace {

constexpr double kOnTime = 1.0 / 60.0;
constexpr double kLate = 1.0 / 30.0;

// Frames of `seconds` for `total` seconds; the ratio after each change, in order.
std::vector<float> Play(AdaptiveResolution& resolution, double seconds, double total) {
  std::vector<float> changes;
  for (double t = 0.0; t < total; t += seconds) {
    if (resolution.AddFrame(seconds)) changes.push_back(resolution.Ratio());
  }
  return changes;
}

TEST(AdaptiveResolution, StepsDownASecondAtATimeWhileFramesMissButNeverBelowOne) {
  AdaptiveResolution resolution;
  resolution.SetDeviceRatio(2.0f);
  EXPECT_EQ(resolution.Ratio(), 2.0f);
  EXPECT_TRUE(Play(resolution, kOnTime, 3.0).empty());
  // One window judged, one skipped after each change: a step every two seconds.
  EXPECT_EQ(Play(resolution, kLate, 20.0), (std::vector<float>{1.75f, 1.5f, 1.25f, 1.0f}));
  EXPECT_EQ(resolution.StepsDown(), 4);
}

TEST(AdaptiveResolution, AFewLateFramesChangeNothingAndRoomStepsBackUp) {
  AdaptiveResolution resolution;
  resolution.SetDeviceRatio(2.0f);
  Play(resolution, kLate, 2.5);
  ASSERT_EQ(resolution.Ratio(), 1.75f);
  // A late frame in every tenth (a busy moment, not a slow phone) is no reason to step down, and
  // no room either.
  for (int i = 0; i < 600; ++i) resolution.AddFrame(i % 10 == 0 ? kLate : kOnTime);
  EXPECT_EQ(resolution.Ratio(), 1.75f);
  // A stray late frame now and then leaves room: four such seconds (after the window skipped)
  // step back up, to the device's ratio at most.
  std::vector<float> changes;
  for (int i = 0; i < 1800; ++i) {
    if (resolution.AddFrame(i % 50 == 0 ? kLate : kOnTime)) changes.push_back(resolution.Ratio());
  }
  EXPECT_EQ(changes, (std::vector<float>{2.0f}));
}

TEST(AdaptiveResolution, AStepUpUndoneAtOnceDoublesTheWaitForTheNext) {
  AdaptiveResolution resolution;
  resolution.SetDeviceRatio(2.0f);
  Play(resolution, kLate, 2.5);    // 1.75
  Play(resolution, kOnTime, 6.0);  // back to 2 after 4 clear seconds
  ASSERT_EQ(resolution.Ratio(), 2.0f);
  Play(resolution, kLate, 2.5);  // too much at 2: down again at once
  ASSERT_EQ(resolution.Ratio(), 1.75f);
  EXPECT_TRUE(Play(resolution, kOnTime, 6.5).empty()) << "a second try waits twice as long";
  EXPECT_EQ(Play(resolution, kOnTime, 3.0), (std::vector<float>{2.0f}));
}

TEST(AdaptiveResolution, FollowsTheDevicesRatio) {
  struct Case {
    float device;
    float first;
    float lowest;
  };
  // A device coarser than CSS pixels keeps its own ratio: stepping down would not help.
  for (const Case& c :
       {Case{3.0f, 3.0f, 1.0f}, Case{1.0f, 1.0f, 1.0f}, Case{0.75f, 0.75f, 0.75f}}) {
    SCOPED_TRACE(c.device);
    AdaptiveResolution resolution;
    resolution.SetDeviceRatio(c.device);
    EXPECT_EQ(resolution.Ratio(), c.first);
    Play(resolution, kLate, 30.0);
    EXPECT_EQ(resolution.Ratio(), c.lowest);
  }
  // A coarser screen takes effect at once; a finer one is earned by steps.
  AdaptiveResolution resolution;
  resolution.SetDeviceRatio(2.0f);
  resolution.SetDeviceRatio(1.5f);
  EXPECT_EQ(resolution.Ratio(), 1.5f);
  resolution.SetDeviceRatio(3.0f);
  EXPECT_EQ(resolution.Ratio(), 1.5f);
  Play(resolution, kOnTime, 5.5);
  EXPECT_EQ(resolution.Ratio(), 1.75f);
}

}  // namespace
}  // namespace eng
