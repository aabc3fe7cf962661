#pragma once

namespace eng {
class ComponentRegistry;
}

namespace gunrush {

// Registers "AnalyticsEventsHandler"; it has no authored fields.
void RegisterAnalyticsComponents(eng::ComponentRegistry& registry);

}  // namespace gunrush
