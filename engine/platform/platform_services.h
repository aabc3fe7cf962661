#pragma once

#include <memory>

#include "engine/platform/analytics_client.h"
#include "engine/platform/haptics.h"
#include "engine/platform/social_platform.h"
#include "engine/scene/world_module.h"

namespace eng {

// The outside services the game talks to, reachable as world.Module<PlatformServices>(). The app
// installs the real ones at start-up; until then an in-memory analytics client and the stand-in
// social platform serve, so tests and tools need no set-up and write nothing to disk.
class PlatformServices : public WorldModule {
 public:
  explicit PlatformServices(World& world);
  ~PlatformServices() override;

  AnalyticsClient& Analytics() { return *analytics_; }
  SocialPlatform& Social() { return *social_; }
  eng::Haptics& Haptics() { return *haptics_; }

  // Replacing a client destroys the old one, which sends what it still holds. Null restores the
  // default.
  void SetAnalytics(std::unique_ptr<AnalyticsClient> client);
  void SetSocial(std::unique_ptr<SocialPlatform> platform);
  void SetHaptics(std::unique_ptr<eng::Haptics> haptics);

 private:
  std::unique_ptr<AnalyticsClient> analytics_;
  std::unique_ptr<SocialPlatform> social_;
  std::unique_ptr<eng::Haptics> haptics_;
};

}  // namespace eng
