#pragma once

namespace eng {
class ComponentRegistry;
}

namespace gunrush {

// Registers the presentation's component types under their class names ("CameraPlayer",
// "HpViewer", "HudLayout", ...). None has authored fields: each finds what it follows at run
// time.
void RegisterPresentationComponents(eng::ComponentRegistry& registry);

}  // namespace gunrush
