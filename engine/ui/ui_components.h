#pragma once

namespace eng {

class ComponentRegistry;

// Registers the widget kit's component types under their class names ("Canvas", "RectLayout",
// "Text", "Image", "Button", "InputField") with every authored field.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace eng
