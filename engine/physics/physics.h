#pragma once

// The physics module: rigid bodies that move their objects (velocity, forces, gravity switch, no
// angular motion), sphere, box and capsule colliders and triggers, the layer matrix, the fixed
// step with contact-enter and sensor-enter notifications, and ray, sphere-sweep and overlap
// queries. Everything lives in the world's PhysicsWorld module:
//
//   PhysicsWorld& physics = world.Module<PhysicsWorld>();
//   RaycastHit hit;
//   if (physics.Raycast(origin, Vec3::Down(), hit, 1.0f)) { ... }

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
