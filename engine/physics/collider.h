#pragma once

#include <cstdint>

#include "engine/core/vec3.h"
#include "engine/physics/world_shape.h"
#include "engine/scene/component.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;

// A shape on a scene object that other colliders, queries and sensors meet. It belongs to the
// rigid body on its own object or on the nearest ancestor that has one, and moves with it;
// without one it is static. Its world shape follows its object's world pose, rotation and scale
// included.
//
// A trigger (sensor volume) does not block: it reports the solid colliders that enter it.
// Switching the object off takes the collider out of the world; switching it on brings it back,
// and whatever it then touches or holds counts as new.
class Collider : public Component {
 public:
  static constexpr float kDefaultFriction = 0.6f;

  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // In the object's local units.
  Vec3 Center() const { return center_; }
  void SetCenter(const Vec3& center);
  // Coulomb friction coefficient; a pair uses the mean of its two.
  float Friction() const { return friction_; }
  void SetFriction(float friction);
  // 0 (no bounce) to 1 (elastic); a pair uses the larger of its two.
  float Bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  // The body this collider moves with, or null when it is static.
  Rigidbody* AttachedRigidbody() const;
  // The object of the attached body, or this collider's own object when static.
  GameObject& BodyObject() const;
  // In the physics world (active, enabled and created).
  bool IsInWorld() const { return link_.world != nullptr; }

  virtual ShapeType Type() const = 0;
  // The shape where the object's transforms place it now.
  virtual WorldShape ComputeWorldShape() const = 0;

 protected:
  Collider() = default;
  Collider(const Collider&) = default;

  void OnEnabled() override;
  void OnDisabled() override;
  // Tells the world the shape's size or placement fields changed.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;

  // Registration with the physics world, reset in a copy.
  struct Link {
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) { return *this; }

    PhysicsWorld* world = nullptr;
    Rigidbody* body = nullptr;
    int index = -1;
    bool inStaticSet = false;
    // A fresh number for every registration, so a collider switched off and on is a new party
    // to every pair it was in.
    std::uint32_t id = 0;
  };

  Vec3 center_;
  float friction_ = kDefaultFriction;
  float bounciness_ = 0.0f;
  bool isTrigger_ = false;
  Link link_;
};

}  // namespace eng
