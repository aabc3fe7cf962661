/*
 * Makes the analytics bridge creatable by content, under its class name, in the registry passed
 * in.
 */
#include "game/analytics/analytics_components.h"

#include "engine/content/component_registry.h"
#include "game/analytics/analytics_events_handler.h"

namespace gunrush {

void RegisterAnalyticsComponents(eng::ComponentRegistry& registry) {
  registry.Register<AnalyticsEventsHandler>("AnalyticsEventsHandler");
}

}  // namespace gunrush
