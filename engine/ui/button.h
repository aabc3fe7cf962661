#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace eng {

// A widget that raises onClick when a pointer goes down and comes up on it while it is
// interactable. It needs a raycast-target graphic (its own image, usually) to be hit at all.
class Button : public ComponentOf<Button, Selectable> {
 public:
  // Subscribers run inside the pointer-up call, in subscription order. A clone starts with none.
  Event<> onClick;

  // Raises onClick as a click would, if the button is interactable; true when it did.
  bool Click();

 protected:
  void OnPointerClick() override { Click(); }
};

}  // namespace eng
