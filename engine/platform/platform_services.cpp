/*
 * Owns the services behind the module's accessors and keeps each pointer non-null: the constructor
 * installs defaults, and each setter takes the given object or, for null, a fresh default. A
 * setter destroys the previous object, so a reference taken earlier from an accessor must not be
 * used after it.
 */
#include "engine/platform/platform_services.h"

#include <utility>

#include "engine/platform/memory_analytics_client.h"
#include "engine/platform/stand_in_social_platform.h"

namespace eng {

PlatformServices::PlatformServices(World& /*world*/)
    : analytics_(std::make_unique<MemoryAnalyticsClient>()),
      social_(std::make_unique<StandInSocialPlatform>()),
      haptics_(std::make_unique<eng::Haptics>()) {}

PlatformServices::~PlatformServices() = default;

void PlatformServices::SetAnalytics(std::unique_ptr<AnalyticsClient> client) {
  analytics_ = client ? std::move(client) : std::make_unique<MemoryAnalyticsClient>();
}

void PlatformServices::SetSocial(std::unique_ptr<SocialPlatform> platform) {
  social_ = platform ? std::move(platform) : std::make_unique<StandInSocialPlatform>();
}

}  // namespace eng

namespace eng {

void PlatformServices::SetHaptics(std::unique_ptr<eng::Haptics> haptics) {
  haptics_ = haptics ? std::move(haptics) : std::make_unique<eng::Haptics>();
}

}  // namespace eng
