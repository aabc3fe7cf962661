#pragma once

#include <cstdint>

#include "engine/core/vec3.h"

namespace eng {

// How a system's particles meet the colliders of the physics world. Each particle is swept as a
// sphere along its movement of the step, against the colliders on the layers of the mask.
struct ParticleCollision {
  static constexpr std::uint32_t kEveryLayer = 0xFFFFFFFFu;

  bool enabled = false;
  // Bit n stands for layer n.
  std::uint32_t layerMask = kEveryLayer;
  // Fraction of its speed a particle loses at a strike, 0 to 1.
  float dampen = 0.0f;
  // Fraction of the speed into the surface that comes back out of it, 0 to 1 or a little above.
  float bounce = 1.0f;
  // Fraction of its start lifetime a particle loses at a strike: 1 kills it there.
  float lifetimeLoss = 0.0f;
  // The swept sphere's radius is half the particle's size times this.
  float radiusScale = 1.0f;
  // Whether the components on the system's object get a strike report per struck object.
  bool sendCollisionMessages = false;
};

// One particle striking one collider, in world space.
struct ParticleCollisionEvent {
  // Where the particle touched the surface.
  Vec3 point;
  // The surface's outward normal there.
  Vec3 normal;
  // The particle's velocity as it struck, before any bounce.
  Vec3 velocity;
};

}  // namespace eng
