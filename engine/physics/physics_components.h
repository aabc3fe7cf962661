#pragma once

#include "engine/content/component_registry.h"

namespace eng {

// Makes the physics component types nameable in content files:
//   "Rigidbody": mass (kg, above 0), drag (per second, at least 0), useGravity, isKinematic,
//                isFast (swept between steps)
//   "SphereCollider": radius
//   "BoxCollider": size [x, y, z]
//   "CapsuleCollider": radius, height, direction (0, 1, 2 or "x", "y", "z"; default y)
//   and on every collider: center [x, y, z], isTrigger, friction, bounciness (0 to 1), or the
//   last two as "material": {"friction": f, "bounciness": b}
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace eng
