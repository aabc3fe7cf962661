#pragma once

namespace eng {
class ComponentRegistry;
class ResourceStore;
}  // namespace eng

namespace gunrush {

// Every component type that content files may name: the engine's and the game's.
void RegisterAllComponents(eng::ComponentRegistry& registry);
// Every kind of resource besides templates: animator controllers, sprites.
void RegisterAllResources(eng::ResourceStore& resources);

}  // namespace gunrush
