#include "engine/platform/stand_in_social_platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/platform/platform_services.h"
#include "engine/scene/world.h"

namespace {

using eng::StandInSocialPlatform;

TEST(SocialPlatform, StandInInitialisesInsideTheCallAndCallsBack) {
  StandInSocialPlatform platform;
  EXPECT_FALSE(platform.IsInitialized());
  bool initializedWhenCalledBack = false;
  int completions = 0;
  platform.Initialize(
      [&] {
        ++completions;
        initializedWhenCalledBack = platform.IsInitialized();
        platform.ActivateApp();
      },
      [](bool) {});
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(initializedWhenCalledBack);
  EXPECT_EQ(platform.ActivationCount(), 1);

  StandInSocialPlatform failing(/*failInitialization=*/true);
  completions = 0;
  // A failed start still calls back once, so a caller has to ask IsInitialized rather than take
  // the callback as success.
  failing.Initialize([&] { ++completions; }, [](bool) {});
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(failing.IsInitialized());
}

TEST(SocialPlatform, VisibilityCallbackDrivesTheWorldTimeScale) {
  eng::World world;
  eng::SocialPlatform& social = world.Module<eng::PlatformServices>().Social();
  std::vector<bool> reports;
  social.Initialize([] {},
                    [&world, &reports](bool shown) {
                      reports.push_back(shown);
                      world.GetTime().SetTimeScale(shown ? 1.0f : 0.0f);
                    });
  ASSERT_TRUE(social.IsInitialized());

  social.NotifyVisibility(false);  // window hidden
  EXPECT_EQ(world.GetTime().TimeScale(), 0.0f);
  // With the scale at 0 this frame adds 0.05 * 0 = 0 to the clock, so Now stays at 0.
  world.Frame(0.05);
  EXPECT_EQ(world.GetTime().Now(), 0.0);
  social.NotifyVisibility(false);  // then minimised: no second report

  social.NotifyVisibility(true);
  EXPECT_EQ(world.GetTime().TimeScale(), 1.0f);
  world.Frame(0.05);
  EXPECT_NEAR(world.GetTime().Now(), 0.05, 1e-6);
  EXPECT_EQ(reports, (std::vector<bool>{false, true}));
}

TEST(SocialPlatform, ReportsBeforeInitialiseReachNoCallback) {
  StandInSocialPlatform platform;
  platform.NotifyVisibility(false);
  std::vector<bool> reports;
  platform.Initialize([] {}, [&reports](bool shown) { reports.push_back(shown); });
  // The early report changed the state but is not replayed to the new callback, which hears only
  // the later change to shown.
  EXPECT_FALSE(platform.IsShown());
  platform.NotifyVisibility(true);
  EXPECT_EQ(reports, (std::vector<bool>{true}));
}

TEST(SocialPlatform, CallbackMayInitialiseAgainWhileItRuns) {
  StandInSocialPlatform platform;
  // Held by value, so the running callback owns state that replacing it would free.
  auto outer = std::make_shared<int>(0);
  int inner = 0;
  platform.Initialize([] {},
                      [&platform, &inner, outer](bool) {
                        platform.Initialize([] {}, [&inner](bool) { ++inner; });
                        ++*outer;  // still its own captures after being replaced
                      });
  platform.NotifyVisibility(false);
  platform.NotifyVisibility(true);
  // The first report reaches the outer callback, which installs the inner one; that one waits for
  // the second report, so each runs once.
  EXPECT_EQ(*outer, 1);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(platform.InitializeCount(), 2);
}

}  // namespace
