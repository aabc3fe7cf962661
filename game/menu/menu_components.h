#pragma once

namespace eng {
class ComponentRegistry;
}

namespace gunrush {

// Registers "Menu" with its authored field "inputClickEvent": which event of the nickname input
// empties it ("None", "Select", "Deselect" or "Submit"; "Select" when not given).
void RegisterMenuComponents(eng::ComponentRegistry& registry);

}  // namespace gunrush
