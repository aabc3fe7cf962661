#pragma once

#include <cstdint>

#include "engine/physics/aabb.h"
#include "engine/physics/world_shape.h"
#include "engine/scene/game_object.h"

namespace eng {

class Collider;
class Rigidbody;

// The physics world's record of one registered collider: its world shape, its box in the broad
// phase and what the pair rules read. A null collider marks an entry removed since the last
// compaction.
struct ColliderProxy {
  Collider* collider = nullptr;
  GameObject* object = nullptr;
  Rigidbody* body = nullptr;
  WorldShape shape;
  // The shape's bounds, except during a step, which grows a moving collider's to the ground it
  // may cover.
  Aabb bounds;
  std::uint32_t id = 0;
  // The collider transform's pose version the shape was computed at.
  std::uint32_t poseVersion = 0;
  // The shape is what the collider computes at poseVersion, bit for bit: while the pose stands
  // still it need not be computed again. A moving shape the step moved on is not.
  bool shapeAtPose = false;
  float friction = 0.0f;
  float bounciness = 0.0f;
  bool trigger = false;

  bool Live() const { return collider != nullptr; }
  int Layer() const { return object->Layer(); }
};

}  // namespace eng
