#pragma once

#include "engine/core/color.h"
#include "engine/scene/component.h"

namespace eng {

// Something a canvas draws in its widget's rectangle: the common part of images and text labels.
// A graphic that is a raycast target stops pointers over its rectangle, whether or not a button
// sits on its object or above it.
class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;

  // A target counts only while it is drawn: enabled, on an active object.
  bool IsRaycastTarget() const { return raycastTarget && IsActiveAndEnabled(); }

 protected:
  explicit Graphic(bool isRaycastTarget = true) : raycastTarget(isRaycastTarget) {}
};

}  // namespace eng
