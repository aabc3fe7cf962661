#pragma once

#include "engine/core/random.h"
#include "engine/core/vec3.h"

namespace eng {

enum class EmissionShapeKind {
  // A disc of `radius` facing the emitter's forward (+z); particles leave through a cone that
  // opens by `angle` degrees, tilting outwards with their distance from the centre.
  kCone,
  // A ball of `radius`; particles leave outwards from the centre.
  kSphere,
};

// Where a new particle starts and which way it flies, relative to its emitter. Sizes are world
// units: the emitter's scale does not stretch the shape, so a flame on a scaled gun model stays
// the size its author gave it.
struct EmissionShape {
  struct Sample {
    Vec3 position;   // from the emitter, in its axes
    Vec3 direction;  // unit length, in the emitter's axes
  };

  EmissionShapeKind kind = EmissionShapeKind::kCone;
  // Half the opening of the cone, degrees, 0 to 90.
  float angle = 25.0f;
  float radius = 1.0f;

  Sample Draw(Random& random) const;
  // Takes from `random` what Draw would, for a start nobody will read, without working it out.
  void Skip(Random& random) const;
};

}  // namespace eng
