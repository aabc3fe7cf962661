#include "game/analytics/analytics_events_handler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "engine/platform/memory_analytics_client.h"
#include "engine/platform/stand_in_social_platform.h"
#include "engine/scene/world.h"
#include "game/match/game_manager.h"

namespace gunrush {
namespace {

using Params = eng::AnalyticsParameters;

// Takes the level number as reported, counted from one, while LevelStartedY takes it counted from
// zero.
Params LevelParams(std::int64_t number, std::int64_t count, std::int64_t loop, std::string name) {
  return {{"level_number", number},
          {"level_count", count},
          {"level_loop", loop},
          {"level_name", std::move(name)}};
}

Params FinishParams(std::int64_t number, std::int64_t count, std::int64_t loop, std::string name,
                    std::int64_t time, std::string result) {
  // A finish report is the level's start parameters followed by the time and the result, in that
  // order.
  Params params = LevelParams(number, count, loop, std::move(name));
  params.Set("time", time);
  params.Set("result", std::move(result));
  return params;
}

class AnalyticsReportsTest : public ::testing::Test {
 protected:
  // The remembered level outlives a test. Without a reset on both sides, the test of a finish
  // without a start could see the level of whichever test ran before it.
  void SetUp() override { AnalyticsEventsHandler::Reset(); }
  void TearDown() override { AnalyticsEventsHandler::Reset(); }

  eng::MemoryAnalyticsClient client_;
};

TEST_F(AnalyticsReportsTest, LevelStartReportsTheLevelFromOneWithItsCountersAndSendsAtOnce) {
  struct Row {
    int number, count, loop;
    Params expected;
  };
  // The number goes in counted from zero and is reported from one, both as a number and in the
  // name: 3 becomes 4 and "Level_4". The count and the loop pass through unchanged.
  const Row rows[] = {{0, 0, 0, LevelParams(1, 0, 0, "Level_1")},
                      {0, 4, 1, LevelParams(1, 4, 1, "Level_1")},
                      {3, 7, 1, LevelParams(4, 7, 1, "Level_4")}};
  int sends = 0;
  for (const Row& row : rows) {
    AnalyticsEventsHandler::LevelStartedY(client_, row.number, row.count, row.loop);
    ++sends;
    ASSERT_FALSE(client_.Events().empty());
    EXPECT_EQ(client_.Events().back(),
              (eng::MemoryAnalyticsClient::Event{"level_start", row.expected}));
    // Keys in the order the reports list them.
    std::string keys;
    for (const auto& [key, value] : client_.Events().back().params) keys += key + ",";
    EXPECT_EQ(keys, "level_number,level_count,level_loop,level_name,");
    // The total has to grow by exactly one per report with nothing left pending, which shows that
    // a start is sent at once and not gathered into a batch.
    EXPECT_EQ(client_.SendCount(), sends);
    EXPECT_EQ(client_.PendingCount(), 0u);
  }
}

TEST_F(AnalyticsReportsTest, LevelFinishCarriesTheLatestStartWithTimeAndResult) {
  // Two finishes after one start both carry level 1, so a finish does not clear the remembered
  // level; only the next start replaces it. The time is passed on as given, including 0.
  AnalyticsEventsHandler::LevelStartedY(client_, 0, 0, 0);
  AnalyticsEventsHandler::LevelFinishedY(client_, 59, false);
  AnalyticsEventsHandler::LevelFinishedY(client_, 61, true);
  AnalyticsEventsHandler::LevelStartedY(client_, 2, 6, 1);
  AnalyticsEventsHandler::LevelFinishedY(client_, 0, true);
  const eng::MemoryAnalyticsClient::Event expected[] = {
      {"level_start", LevelParams(1, 0, 0, "Level_1")},
      {"level_finish", FinishParams(1, 0, 0, "Level_1", 59, "lose")},
      {"level_finish", FinishParams(1, 0, 0, "Level_1", 61, "win")},
      {"level_start", LevelParams(3, 6, 1, "Level_3")},
      {"level_finish", FinishParams(3, 6, 1, "Level_3", 0, "win")}};
  ASSERT_EQ(client_.Events().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(client_.Events()[i], expected[i]) << "report " << i;
  }
  std::string keys;
  for (const auto& [key, value] : client_.Events()[1].params) keys += key + ",";
  EXPECT_EQ(keys, "level_number,level_count,level_loop,level_name,time,result,");
  // Two starts and three finishes make five sends, so finishes are sent at once as well.
  EXPECT_EQ(client_.SendCount(), 5);
}

TEST_F(AnalyticsReportsTest, FinishWithoutAnyStartInTheRunReportsZerosAndNoName) {
  AnalyticsEventsHandler::LevelFinishedY(client_, 12, false);
  ASSERT_EQ(client_.Events().size(), 1u);
  // The number stays 0 because the shift to counting from one happens at a start; a 0 therefore
  // cannot be mistaken for the first level.
  EXPECT_EQ(client_.Events()[0].params, FinishParams(0, 0, 0, "", 12, "lose"));
}

// The bridge in a scene of its own, with the social platform the app provides.
class AnalyticsSocialTest : public ::testing::Test {
 protected:
  AnalyticsSocialTest() : world_(log_) {
    log_.SetQuiet(true);
    world_.GetTime().SetTargetFrameRate(100);
  }

  void AddBridge(eng::SocialPlatform& social) {
    // The platform must be provided before the component is added: the tests read the
    // initialization counts right after this call, without running a frame. The parameter has the
    // interface's type, so the service is registered as a SocialPlatform.
    world_.ProvideService(&social);
    world_.CreateObject("Analytics").AddComponent<AnalyticsEventsHandler>();
  }

  // The order of these members matters: the world is built with the log and the log with the
  // stream, and members are constructed in the order of declaration.
  std::ostringstream logText_;
  eng::Log log_{logText_};
  eng::World world_;
};

TEST_F(AnalyticsSocialTest, StartsThePlatformOnceAndLaterOnlyReportsActivation) {
  eng::StandInSocialPlatform social;
  AddBridge(social);
  EXPECT_TRUE(social.IsInitialized());
  EXPECT_EQ(social.InitializeCount(), 1);
  EXPECT_EQ(social.ActivationCount(), 1);
  // The next load of the match scene finds it running.
  world_.CreateObject("Analytics again").AddComponent<AnalyticsEventsHandler>();
  // The second bridge sees that the platform is already initialized and adds only an activation.
  EXPECT_EQ(social.InitializeCount(), 1);
  EXPECT_EQ(social.ActivationCount(), 2);
  EXPECT_EQ(log_.ErrorCount(), 0);
}

TEST_F(AnalyticsSocialTest, HidingTheGameStopsTheClockAndShowingItRestartsIt) {
  eng::StandInSocialPlatform social;
  AddBridge(social);
  world_.HeadlessFrame();
  social.NotifyVisibility(false);
  EXPECT_EQ(world_.GetTime().TimeScale(), 0.0f);
  const double stopped = world_.GetTime().Now();
  world_.HeadlessFrame();
  // Frames still run while the game is hidden, but with a time scale of 0 they do not move the
  // clock.
  EXPECT_EQ(world_.GetTime().Now(), stopped);
  social.NotifyVisibility(true);
  EXPECT_EQ(world_.GetTime().TimeScale(), 1.0f);
  world_.HeadlessFrame();
  EXPECT_GT(world_.GetTime().Now(), stopped);
}

TEST_F(AnalyticsSocialTest, AFailedPlatformStartLogsOneErrorAndThePlayGoesOn) {
  eng::StandInSocialPlatform social(/*failInitialization=*/true);
  AddBridge(social);
  EXPECT_EQ(log_.ErrorCount(), 1);
  // Activation is not reported to a platform that failed to start, and the clock below shows that
  // the world keeps running.
  EXPECT_EQ(social.ActivationCount(), 0);
  world_.HeadlessFrame();
  EXPECT_GT(world_.GetTime().Now(), 0.0);
}

// The bridge and a match manager in one scene; the manager is switched off so that its start step
// (which needs a whole match) does not run, and the test raises its lists as it would.
TEST_F(AnalyticsSocialTest, ForwardsTheMatchManagersReportsToTheAppsClient) {
  eng::MemoryAnalyticsClient client;
  // The interface is named explicitly because the variable has the recording client's type, and
  // the service would otherwise be provided under that type.
  world_.ProvideService<eng::AnalyticsClient>(&client);
  eng::StandInSocialPlatform social;
  // This fixture has no reset of its own, so the test clears the remembered level here and again
  // at its end.
  AnalyticsEventsHandler::Reset();
  GameManager& manager = world_.CreateObject("Match").AddComponent<GameManager>();
  manager.SetEnabled(false);
  AddBridge(social);
  // One frame runs the bridge's start step before the lists are raised.
  world_.HeadlessFrame();
  manager.GameStartAnalyticsEvent.Raise(0, 0, 0);
  manager.GameOverAnalyticsEvent.Raise(59, false);
  ASSERT_EQ(client.Events().size(), 2u);
  EXPECT_EQ(client.Events()[0],
            (eng::MemoryAnalyticsClient::Event{"level_start", LevelParams(1, 0, 0, "Level_1")}));
  EXPECT_EQ(client.Events()[1], (eng::MemoryAnalyticsClient::Event{
                                    "level_finish", FinishParams(1, 0, 0, "Level_1", 59, "lose")}));
  EXPECT_EQ(client.SendCount(), 2);
  AnalyticsEventsHandler::Reset();
}

}  // namespace
}  // namespace gunrush
