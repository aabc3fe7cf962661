/*
 * Raises onClick for a click, but only while the button is interactable.
 */
#include "engine/ui/button.h"

namespace eng {

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Raise();
  return true;
}

}  // namespace eng
