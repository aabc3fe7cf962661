/*
 * Queues forces for the next physics step or changes velocity at once, and joins or leaves the
 * PhysicsWorld as the component is enabled or disabled.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace eng {

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  switch (mode) {
    case ForceMode::kForce:
      state_.pendingForce += force;
      break;
    case ForceMode::kAcceleration:
      state_.pendingAcceleration += force;
      break;
    case ForceMode::kImpulse:
      // SetMass holds the divisor at kMinMass or more; an impulse of 10 on mass 4 adds 2.5.
      state_.velocity += force / mass_;
      break;
    case ForceMode::kVelocityChange:
      state_.velocity += force;
      break;
  }
}

Vec3 Rigidbody::Position() const { return GetTransform().Position(); }

void Rigidbody::Teleport(const Vec3& position) {
  GetTransform().SetPosition(position);
  // Restarting the sweep here keeps a fast body from being swept across the jump.
  state_.sweepStart = position;
  state_.hasSweepStart = true;
}

void Rigidbody::OnEnabled() { GetWorld().Module<PhysicsWorld>().AddBody(*this); }

void Rigidbody::OnDisabled() {
  if (state_.world != nullptr) state_.world->RemoveBody(*this);
}

}  // namespace eng
