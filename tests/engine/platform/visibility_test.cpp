/*
 * Checks when the platform is told that the window is shown or hidden, and the text of the
 * frame-rate readout. Visibility joins the pause and window states and reports only a change in
 * the combined result.
 */
#include "engine/platform/visibility.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/frame_readout.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/stand_in_social_platform.h"
#include "engine/scene/world.h"

namespace eng {
namespace {

TEST(Visibility, ThePlatformHearsShownOnlyWhileTheWindowIsShownAndNotPaused) {
  std::ostringstream text;
  Log log(text);
  World world(log);
  std::vector<bool> heard;
  auto& social = world.Module<PlatformServices>().Social();
  social.Initialize([] {}, [&heard](bool shown) { heard.push_back(shown); });
  Visibility& visibility = world.Module<Visibility>();
  visibility.SetPaused(true);
  visibility.SetWindowShown(false);
  visibility.SetWindowShown(true);  // still paused
  EXPECT_FALSE(visibility.IsShown());
  visibility.SetPaused(false);
  visibility.SetWindowShown(false);
  visibility.SetPaused(true);
  visibility.SetWindowShown(true);
  // The window is already shown, so clearing the pause is what causes the fourth report.
  visibility.SceneUnloaded();  // a new scene starts unpaused
  EXPECT_FALSE(visibility.IsPaused());
  EXPECT_EQ(heard, (std::vector<bool>{false, true, false, true}));
}

TEST(FrameReadout, SaysTheRateAndTimesOfTheLastHalfSecond) {
  FrameReadout readout;
  EXPECT_TRUE(readout.Text().empty());
  // Thirty frames of 0.02 s make 0.6 s, enough to cover the half second, and 1 / 0.02 gives 50
  // fps.
  for (int i = 0; i < 30; ++i) readout.AddFrame(0.02, 0.004, 0.006);
  EXPECT_EQ(readout.Text(), "50 fps  sim 4.0 ms  draw 6.0 ms");
  readout.Toggle();
  EXPECT_TRUE(readout.IsShown());
}

}  // namespace
}  // namespace eng
