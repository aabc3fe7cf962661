/*
 * Ties the menu component and its enum setting to the names that authored content uses, so
 * changing a string here breaks content that holds it, while renaming a C++ enumerator does not.
 */
#include "game/menu/menu_components.h"

#include "engine/content/component_registry.h"
#include "game/menu/menu.h"

namespace gunrush {

void RegisterMenuComponents(eng::ComponentRegistry& registry) {
  registry.Register<Menu>("Menu").EnumField("inputClickEvent", &Menu::inputClickEvent,
                                            {{"None", Menu::InputClickEvent::kNone},
                                             {"Select", Menu::InputClickEvent::kSelect},
                                             {"Deselect", Menu::InputClickEvent::kDeselect},
                                             {"Submit", Menu::InputClickEvent::kSubmit}});
}

}  // namespace gunrush
