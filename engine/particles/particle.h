#pragma once

#include "engine/core/color.h"
#include "engine/core/vec3.h"

namespace eng {

// One live particle, as the renderer reads it. Positions and velocities are in the system's
// simulation space: world coordinates, or the emitter's position and axes (unscaled) for a
// local-space system.
struct Particle {
  Vec3 position;
  // Units per second.
  Vec3 velocity;
  // Seconds left; the particle dies when this reaches 0.
  float remainingLifetime = 0.0f;
  float startLifetime = 0.0f;
  float startSize = 1.0f;
  Color startColor;

  // 0 at birth, 1 at death.
  float NormalizedAge() const {
    if (startLifetime <= 0.0f) return 1.0f;
    const float age = 1.0f - remainingLifetime / startLifetime;
    return age < 0.0f ? 0.0f : (age > 1.0f ? 1.0f : age);
  }
};

}  // namespace eng
