#pragma once

#include "engine/core/vec3.h"

namespace eng {

class Collider;
class GameObject;
class Rigidbody;

// What a component learns when two solid colliders start touching. Each side receives its own
// record, describing the other side.
struct Contact {
  // The other side's collider, and the rigid body it belongs to (null for a static collider).
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  // The other side's body object: the object of its rigid body, or the collider's own object
  // when it has none. The struck collider itself may sit on a child of it.
  GameObject* gameObject = nullptr;
  // The collider on this side that was touched.
  Collider* thisCollider = nullptr;
  // A world point where the two meet, and the unit normal pointing from the other side towards
  // this one (the way this side would have to move to part).
  Vec3 point;
  Vec3 normal = Vec3::Up();
  // This side's velocity minus the other's as they met, in units per second.
  Vec3 relativeVelocity;
};

}  // namespace eng
