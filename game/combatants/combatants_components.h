#pragma once

namespace eng {
class ComponentRegistry;
}

namespace gunrush {

// Registers the fighters' component types under their class names. The player's character has
// two authored fields, the joystick axis names "horizontalAxis" and "verticalAxis"; everything
// else of a fighter is written at its start step.
void RegisterCombatantsComponents(eng::ComponentRegistry& registry);

}  // namespace gunrush
