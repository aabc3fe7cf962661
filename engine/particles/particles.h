#pragma once

// Particle systems: emission (a steady rate and bursts), lifetime, movement under gravity in
// local or world space, size and colour over life, an end-of-play action, and strikes against
// the physics world's colliders reported to the components on the system's object.
// - ParticleSystem: the component the game plays and stops and a renderer reads.
// - ParticleSystems: the world module that steps every active system once a frame.
// - Particle, ParticleCollisionEvent: what a renderer and a strike handler read.

#include "engine/particles/emission_shape.h"
#include "engine/particles/life_curve.h"
#include "engine/particles/particle.h"
#include "engine/particles/particle_collision.h"
#include "engine/particles/particle_emission.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_systems.h"
#include "engine/particles/value_range.h"

namespace eng {

class ComponentRegistry;

// Lets content name "ParticleSystem" with its authored fields:
//   duration, looping, playOnAwake, gravityModifier, maxParticles: plain values;
//   startLifetime, startSpeed, startSize: a number or [min, max];
//   startColor: a colour, or {"min": colour, "max": colour};
//   sizeOverLifetime: a number, or 2 to 4 keys [[time, value], ...];
//   colorOverLifetime: a colour, or 2 to 4 keys [{"time": t, "color": colour}, ...];
//   simulationSpace: "Local" or "World"; stopAction: "None", "Remove" or "Disable";
//   emission: {"rateOverTime": n, "bursts": [{"time": s, "count": n}, ...]};
//   shape: {"type": "Cone" or "Sphere", "angle": degrees, "radius": r};
//   collision: {"enabled", "layers" (a mask, or a list of layer numbers), "dampen", "bounce",
//               "lifetimeLoss", "radiusScale", "sendCollisionMessages"}.
void RegisterParticleComponents(ComponentRegistry& registry);

}  // namespace eng
