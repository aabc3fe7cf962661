#pragma once

#include "engine/core/vec3.h"
#include "engine/scene/component.h"

namespace eng {

class PhysicsWorld;

// How AddForce changes a body's motion.
enum class ForceMode {
  // A force in newtons, acting over the next physics step: velocity += force * step / mass.
  kForce,
  // An acceleration acting over the next physics step, whatever the mass.
  kAcceleration,
  // An impulse, applied at once: velocity += impulse / mass.
  kImpulse,
  // A velocity change, applied at once, whatever the mass.
  kVelocityChange,
};

// Moves its object (and every collider on it or below it without a nearer body) by velocity,
// gravity and forces at each physics step, and stops it against other colliders. It has no
// angular motion: rotations belong to the game code.
//
// The game may also move the object's transform itself; the next step starts from where the game
// left it. A body marked fast is swept from where the last step left it to where it ends this
// step, so that a small quick body (a bullet moved by its transform, a rocket) cannot pass
// through a wall or a body between two steps. Fast bodies never push other bodies, and a shape
// they already overlap deeply (a blast sphere grown around them) does not stop them.
//
// Lighter bodies yield: in a push between two bodies whose masses differ by a factor of
// kYieldMassRatio or more, only the lighter one moves.
class Rigidbody : public ComponentOf<Rigidbody> {
 public:
  static constexpr float kYieldMassRatio = 4.0f;
  static constexpr float kMinMass = 1e-6f;

  Rigidbody() = default;

  float Mass() const { return mass_; }
  void SetMass(float kilograms) { mass_ = kilograms > kMinMass ? kilograms : kMinMass; }
  // Linear drag per second: each step scales the velocity by (1 - drag * step), at least 0.
  float Drag() const { return drag_; }
  void SetDrag(float drag) { drag_ = drag > 0.0f ? drag : 0.0f; }
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity) { useGravity_ = useGravity; }
  // A kinematic body is moved only by the game; it pushes other bodies and is never pushed.
  bool IsKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic) { isKinematic_ = kinematic; }
  bool IsFast() const { return isFast_; }
  void SetFast(bool fast) { isFast_ = fast; }

  // Units per second. Setting it takes effect at the next step.
  Vec3 Velocity() const { return state_.velocity; }
  void SetVelocity(const Vec3& velocity) { state_.velocity = velocity; }
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::kForce);

  // The body object's world position.
  Vec3 Position() const;
  // Moves the body to a world position without sweeping the way there.
  void Teleport(const Vec3& position);
  // Registered with the physics world (active, enabled and created).
  bool IsSimulated() const { return state_.index >= 0; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsWorld;

  // Run-time state, reset in a copy: a clone starts at rest and unregistered.
  struct State {
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }

    Vec3 velocity;
    Vec3 pendingForce;
    Vec3 pendingAcceleration;
    // Where the last step left the body: the start of the next sweep.
    Vec3 sweepStart;
    bool hasSweepStart = false;
    int index = -1;
    PhysicsWorld* world = nullptr;
  };

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool isFast_ = false;
  State state_;
};

}  // namespace eng
