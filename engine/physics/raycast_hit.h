#pragma once

#include "engine/core/vec3.h"

namespace eng {

class Collider;
class GameObject;
class Rigidbody;

// The nearest collider a ray or a sphere sweep struck.
struct RaycastHit {
  // The point of the collider struck, the collider's outward surface normal there, and how far
  // the ray (or the sweeping sphere's centre) travelled to get there.
  Vec3 point;
  Vec3 normal = Vec3::Up();
  float distance = 0.0f;
  Collider* collider = nullptr;
  // The struck collider's own object (not its body's), and its rigid body or null.
  GameObject* gameObject = nullptr;
  Rigidbody* rigidbody = nullptr;
};

}  // namespace eng
