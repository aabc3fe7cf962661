#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/component.h"

namespace eng {
class AnalyticsClient;
class AnalyticsParameters;
class SocialPlatform;
class World;
}  // namespace eng

namespace gunrush {

// The analytics bridge of the match scene. Its creation step starts the social platform (or
// tells a running one that the app came back) and lets the platform pause the game's clock while
// it covers the game; its start step subscribes to the match manager's start and finish
// reports, which it forwards to the analytics client and sends at once.
//
// The client and the platform are the ones the app provides as world services; without them the
// world's PlatformServices defaults serve.
class AnalyticsEventsHandler : public eng::ComponentOf<AnalyticsEventsHandler> {
 public:
  // The level as reported: numbered from 1.
  struct YLevel {
    std::int32_t LevelNumber = 0;
    std::int32_t LevelCount = 0;
    std::int32_t LevelLoop = 0;
    std::string LevelName;
  };

  // Reports "level_start" for the zero-based level number and remembers the level for the
  // finish reports that follow.
  static void LevelStartedY(eng::AnalyticsClient& client, int levelNumber, int levelCount,
                            int levelLoop);
  // Reports "level_finish" for the level of the latest start report, with the match time in
  // whole seconds and "win" or "lose".
  static void LevelFinishedY(eng::AnalyticsClient& client, int time, bool win);

  // The level of the latest start report of this run; all zeros with no name before the first.
  static const YLevel& CurrentYLevel();
  // Forgets the reported level, as at the start of a run: for tests and headless runs.
  static void Reset();

  // The services the bridge talks to: the app's, or the world's defaults.
  static eng::AnalyticsClient& AnalyticsOf(eng::World& world);
  static eng::SocialPlatform& SocialOf(eng::World& world);

 protected:
  // Creation step: starts the social platform, or reports that the app was activated.
  void OnCreate() override;
  // Start step: subscribes to the match manager's analytics callback lists.
  void OnStart() override;

 private:
  static void SendAnalyticsEvent(eng::AnalyticsClient& client, std::string_view eventName,
                                 const eng::AnalyticsParameters& parameters);
  // The platform's callbacks outlive this component (the platform lives as long as the app), so
  // they hold only the world and the platform itself, never the component.
  static void InitCallback(eng::World& world, eng::SocialPlatform& social);
  static void OnHideGame(eng::World& world, bool isGameShown);

  // Static by design: a finish report carries the level of the latest start report, even one
  // made in an earlier load of the match scene.
  static YLevel _currentYLevel;
};

}  // namespace gunrush
