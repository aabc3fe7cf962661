#pragma once

namespace eng {
class ComponentRegistry;
}

namespace gunrush {

// The match manager's component type for content files.
void RegisterMatchComponents(eng::ComponentRegistry& registry);

}  // namespace gunrush
