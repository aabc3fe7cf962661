#pragma once

namespace eng {
class ComponentRegistry;
}

namespace gunrush {

// Registers the presentation's component types under their class names ("CameraPlayer",
// "HpViewer"). Neither has authored fields: both find what they follow at run time.
void RegisterPresentationComponents(eng::ComponentRegistry& registry);

}  // namespace gunrush
