#pragma once

#include "engine/scene/component.h"

namespace eng {

class UiSystem;

// A widget that reacts to pointers: buttons and input fields. Pointers reach it through the
// raycast-target graphics on its object or below it; the nearest selectable above the graphic
// that was hit takes the pointer, and a non-interactable one swallows it.
class Selectable : public Component {
 public:
  bool interactable = true;

  bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
  // Held down by a pointer that is still over it, for a pressed look.
  bool IsPressed() const { return pressingPointers_ > 0; }

 protected:
  Selectable() = default;
  // A copy is not held by any pointer.
  Selectable(const Selectable& other) : Component(other), interactable(other.interactable) {}

  // A pointer went down and came up again on this widget. Runs inside the pointer-up call; may
  // switch objects off, remove them or ask for a scene load.
  virtual void OnPointerClick() {}

 private:
  friend class UiSystem;
  int pressingPointers_ = 0;
};

}  // namespace eng
