/*
 * Each setter stores its value and then calls ShapeChanged, which reaches the physics world only
 * while the collider is registered there. Enabling registers it with the PhysicsWorld module, and
 * disabling takes it out again through the link.
 */
#include "engine/physics/collider.h"

#include <algorithm>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace eng {

void Collider::SetTrigger(bool trigger) {
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vec3& center) {
  center_ = center;
  ShapeChanged();
}

void Collider::SetFriction(float friction) {
  friction_ = std::max(friction, 0.0f);
  ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
  bounciness_ = std::clamp(bounciness, 0.0f, 1.0f);
  ShapeChanged();
}

// While registered, the link's body is the answer, null included for a static collider; otherwise
// each call looks the body up from the object.
Rigidbody* Collider::AttachedRigidbody() const {
  if (link_.world != nullptr) return link_.body;
  return PhysicsWorld::FindBodyFor(GetGameObject());
}

GameObject& Collider::BodyObject() const {
  const Rigidbody* body = AttachedRigidbody();
  return body != nullptr ? body->GetGameObject() : GetGameObject();
}

void Collider::OnEnabled() { GetWorld().Module<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisabled() {
  if (link_.world != nullptr) link_.world->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
  if (link_.world != nullptr) link_.world->ColliderChanged(*this);
}

}  // namespace eng
