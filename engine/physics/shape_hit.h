#pragma once

#include "engine/core/vec3.h"

namespace eng {

// Where a ray or a moving sphere first meets one shape: how far along the unit direction it got,
// the point of the shape struck and the shape's outward normal there.
struct ShapeHit {
  float distance = 0.0f;
  Vec3 point;
  Vec3 normal = Vec3::Up();
};

}  // namespace eng
