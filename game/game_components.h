#pragma once

namespace eng {
class ComponentRegistry;
}

namespace gunrush {

// Every component type of the game, for content files.
void RegisterGameComponents(eng::ComponentRegistry& registry);

}  // namespace gunrush
