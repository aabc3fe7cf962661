/*
 * Turns the match manager's start and finish reports into analytics events, and ties the social
 * platform's show and hide callback to the world's clock. The two reports meet in one static level
 * record: a start fills it and a finish reads it, so a start has to come first for the finish to
 * name a level. The services are looked up through the world at each use and are not kept in the
 * component.
 */
#include "game/analytics/analytics_events_handler.h"

#include "engine/platform/analytics_client.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/social_platform.h"
#include "engine/scene/world.h"
#include "game/match/game_manager.h"

namespace gunrush {
namespace {

// Both events take their level fields from here, so a finish repeats exactly what its start
// stored.
eng::AnalyticsParameters LevelParameters(const AnalyticsEventsHandler::YLevel& level) {
  return {{"level_number", std::int64_t{level.LevelNumber}},
          {"level_count", std::int64_t{level.LevelCount}},
          {"level_loop", std::int64_t{level.LevelLoop}},
          {"level_name", level.LevelName}};
}

}  // namespace

AnalyticsEventsHandler::YLevel AnalyticsEventsHandler::_currentYLevel;

const AnalyticsEventsHandler::YLevel& AnalyticsEventsHandler::CurrentYLevel() {
  return _currentYLevel;
}

void AnalyticsEventsHandler::Reset() { _currentYLevel = {}; }

eng::AnalyticsClient& AnalyticsEventsHandler::AnalyticsOf(eng::World& world) {
  if (eng::AnalyticsClient* provided = world.Service<eng::AnalyticsClient>()) return *provided;
  return world.Module<eng::PlatformServices>().Analytics();
}

eng::SocialPlatform& AnalyticsEventsHandler::SocialOf(eng::World& world) {
  if (eng::SocialPlatform* provided = world.Service<eng::SocialPlatform>()) return *provided;
  return world.Module<eng::PlatformServices>().Social();
}

void AnalyticsEventsHandler::OnCreate() {
  eng::World& world = GetWorld();
  eng::SocialPlatform& social = SocialOf(world);
  // A platform that is already running is only told of the activation; Initialize, which also
  // hands over the callbacks, is kept for one that is not up yet.
  if (social.IsInitialized()) {
    social.ActivateApp();
    return;
  }
  social.Initialize([&world, &social] { InitCallback(world, social); },
                    [&world](bool isGameShown) { OnHideGame(world, isGameShown); });
}

void AnalyticsEventsHandler::OnStart() {
  GameManager* manager = GameManager::instance;
  // Without a manager there are no lists to subscribe to, so this scene sends no level events, but
  // it still runs.
  if (manager == nullptr) {
    GetWorld().GetLog().Error("AnalyticsEventsHandler: no match manager to report on");
    return;
  }
  // The world outlives the manager whose lists hold these subscriptions.
  eng::World& world = GetWorld();
  // The client is looked up when a report arrives and not here, so each event goes to the one the
  // world provides at that moment.
  manager->GameStartAnalyticsEvent.Subscribe(
      [&world](std::int32_t levelNumber, std::int32_t levelCount, std::int32_t levelLoop) {
        LevelStartedY(AnalyticsOf(world), levelNumber, levelCount, levelLoop);
      });
  manager->GameOverAnalyticsEvent.Subscribe(
      [&world](std::int32_t time, bool win) { LevelFinishedY(AnalyticsOf(world), time, win); });
}

void AnalyticsEventsHandler::LevelStartedY(eng::AnalyticsClient& client, int levelNumber,
                                           int levelCount, int levelLoop) {
  // The game counts levels from 0 and the reports from 1: levelNumber 4 is sent as 5 with the name
  // "Level_5". The count and the loop pass through unchanged.
  const std::int32_t reported = levelNumber + 1;
  // The record is replaced before the event is built, because LevelParameters reads it for this
  // event and LevelFinishedY reads it again later.
  _currentYLevel = {reported, levelCount, levelLoop, "Level_" + std::to_string(reported)};
  SendAnalyticsEvent(client, "level_start", LevelParameters(_currentYLevel));
  client.SendBufferedEvents();
}

void AnalyticsEventsHandler::LevelFinishedY(eng::AnalyticsClient& client, int time, bool win) {
  // These parameters are a separate set, so adding the time and the result leaves the stored level
  // as it was for further reports.
  eng::AnalyticsParameters parameters = LevelParameters(_currentYLevel);
  parameters.Set("time", std::int64_t{time});
  parameters.Set("result", std::string(win ? "win" : "lose"));
  SendAnalyticsEvent(client, "level_finish", parameters);
  client.SendBufferedEvents();
}

void AnalyticsEventsHandler::SendAnalyticsEvent(eng::AnalyticsClient& client,
                                                std::string_view eventName,
                                                const eng::AnalyticsParameters& parameters) {
  client.ReportEvent(eventName, parameters);
}

// The callback is given no result, so success is read from the platform itself. A failure is only
// logged.
void AnalyticsEventsHandler::InitCallback(eng::World& world, eng::SocialPlatform& social) {
  if (social.IsInitialized()) {
    social.ActivateApp();
    return;
  }
  // The game plays on without the platform.
  world.GetLog().Error("social platform failed to initialise");
}

void AnalyticsEventsHandler::OnHideGame(eng::World& world, bool isGameShown) {
  // At 0 the scaled clock stands still: the match time and every wait pause until shown again.
  world.GetTime().SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

}  // namespace gunrush
