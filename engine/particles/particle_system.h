#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/quat.h"
#include "engine/core/vec3.h"
#include "engine/particles/emission_shape.h"
#include "engine/particles/life_curve.h"
#include "engine/particles/particle.h"
#include "engine/particles/particle_collision.h"
#include "engine/particles/particle_emission.h"
#include "engine/particles/value_range.h"
#include "engine/scene/component.h"
#include "engine/scene/life_token.h"

namespace eng {

class GameObject;
class PhysicsWorld;

enum class SimulationSpace {
  // Particles ride along with the emitter: moving it moves them.
  kLocal,
  // Particles stay where they were emitted when the emitter moves on.
  kWorld,
};

// What a system does to its own object once it has finished: it was played, it no longer emits
// (its duration ran out, or it was stopped) and its last particle has died.
enum class ParticleStopAction {
  kNone,
  // Removes the object (at the end of the frame).
  kRemove,
  // Switches the object off; switching it on again plays a system that plays on awake, which is
  // how a pool of effects reuses its idle instances.
  kDisable,
};

enum class ParticleStopBehavior {
  // Emission ends; the particles already out live on.
  kStopEmitting,
  kStopEmittingAndClear,
};

// Emits, moves and ages particles on a scene object, once a frame in the world's particle step.
//
// A played system runs in cycles of `duration` seconds: a steady rate of particles plus bursts
// at fixed moments of each cycle; a looping system starts the next cycle at once, another one
// stops emitting at the end of its first. Every random start value is drawn from the world's
// random source, so a seeded run is repeatable.
//
// With collisions on, a particle that strikes a collider on the mask's layers loses lifetime and
// bounces off it; the components on this object then get OnParticleStrike once per struck object
// per update, after every system has moved its particles, and may ask GetCollisionEvents for the
// strikes of that update.
//
// A system simulates only while its object is active and it is enabled. Switching it off clears
// its particles and stops it; a system that plays on awake plays again when switched back on.
class ParticleSystem : public ComponentOf<ParticleSystem> {
 public:
  // --- Authored ---
  // Seconds per cycle.
  float duration = 5.0f;
  bool looping = true;
  // Play when the system comes to life, and every time it is switched on again.
  bool playOnAwake = true;
  // Seconds.
  FloatRange startLifetime{5.0f};
  // Units per second along the shape's direction.
  FloatRange startSpeed{5.0f};
  // Diameter, world units.
  FloatRange startSize{1.0f};
  ColorRange startColor;
  LifeCurve sizeOverLifetime;
  LifeGradient colorOverLifetime;
  // Multiplies the world's gravity; 0 lets particles fly straight.
  float gravityModifier = 0.0f;
  SimulationSpace simulationSpace = SimulationSpace::kLocal;
  // Particles that would exceed this are not emitted.
  int maxParticles = 1000;
  ParticleEmission emission;
  EmissionShape shape;
  ParticleCollision collision;
  ParticleStopAction stopAction = ParticleStopAction::kNone;

  // --- Playing ---
  // Starts a new cycle unless this system is emitting already; the particles still out stay.
  // With `withChildren`, the systems on the objects below this one do the same.
  void Play(bool withChildren = true);
  // Raised by every call of Play on this system (not on its children), emitting already or not:
  // it tells listeners (a sound) that the effect was asked for.
  Event<> onPlay;
  void Stop(bool withChildren = true,
            ParticleStopBehavior behavior = ParticleStopBehavior::kStopEmitting);
  // Kills every particle at once, without stopping emission.
  void Clear(bool withChildren = true);
  // Emitting: played, neither stopped nor at the end of its last cycle.
  bool IsPlaying() const { return run_.emitting; }
  // Emitting or with particles still out, here or (with `withChildren`) below.
  bool IsAlive(bool withChildren = true) const;
  // Seconds into the current cycle.
  float CycleTime() const { return static_cast<float>(run_.cycleTime); }

  // --- Read by the renderer ---
  // The live particles, contiguous, in the order they were emitted.
  std::span<const Particle> Particles() const { return run_.particles; }
  std::size_t ParticleCount() const { return run_.particles.size(); }
  // A particle's position in world coordinates, whatever the simulation space.
  Vec3 WorldPosition(const Particle& particle) const;
  // A particle's diameter now, world units: its start size times the size-over-life curve.
  float SizeOf(const Particle& particle) const {
    return particle.startSize * sizeOverLifetime.Evaluate(particle.NormalizedAge());
  }
  // A particle's colour now: its start colour times the colour-over-life gradient.
  Color ColorOf(const Particle& particle) const {
    return MultiplyColors(particle.startColor,
                          colorOverLifetime.Evaluate(particle.NormalizedAge()));
  }

  // --- Strikes of the latest update ---
  // Replaces `out` with the strikes of this system's particles on colliders of `other` in the
  // latest particle update, in the order they happened; returns how many there are.
  int GetCollisionEvents(const GameObject& other, std::vector<ParticleCollisionEvent>& out) const;
  // The objects struck in the latest update, each once, in the order of their first strike.
  std::vector<GameObject*> StruckObjects() const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class ParticleSystems;

  // What the world passes to every system it steps; no physics world means no collisions.
  struct StepContext {
    Vec3 gravity;
    PhysicsWorld* physics = nullptr;
    // Whether the world is drawn (World::Drawn).
    bool drawn = true;
  };

  struct Strike {
    std::size_t target = 0;  // index into `struck`
    ParticleCollisionEvent event;
  };

  // The running state. Copying a system (cloning its object) copies what was authored and
  // starts this afresh, so a clone of a playing effect never inherits its particles.
  struct RunState {
    RunState() = default;
    RunState(const RunState&) {}
    RunState& operator=(const RunState&) = delete;

    std::vector<Particle> particles;
    double cycleTime = 0.0;
    // Particles owed by the steady rate, carried between steps.
    double rateCredit = 0.0;
    std::vector<bool> burstFired;
    bool emitting = false;
    // Played since the last stop action ran (or since it was switched on).
    bool awaitingStopAction = false;
    bool registered = false;
    std::vector<Ref<GameObject>> struck;
    std::vector<Strike> strikes;
  };

  // The emitter as one step sees it: the pose particles leave from, gravity in simulation space
  // and the physics world to strike (null when collisions are off). Without `moving`, particles
  // only age: nothing will read where they are (see Simulate), and the pose is not read either.
  struct EmitterView {
    Vec3 position;
    Quat rotation;
    Vec3 gravity;
    PhysicsWorld* physics = nullptr;
    bool moving = true;
  };

  // Calls `visit` on this system, and with `withChildren` on every system below it too, in the
  // order GetComponentsInChildren lists them.
  template <typename Visit>
  void ForEachInFamily(bool withChildren, const Visit& visit);
  template <typename Visit>
  static void VisitSubtree(const GameObject& object, const Visit& visit);
  void PlaySelf();
  void StopSelf(ParticleStopBehavior behavior);
  void ResetCycle();

  // One particle update: ages and moves the particles out, then emits this step's new ones.
  void Simulate(float deltaTime, const StepContext& context);
  EmitterView ViewFor(const StepContext& context) const;
  void AdvanceCycle(float deltaTime, const EmitterView& frame);
  void EmitByRate(double seconds, double extraAge, const EmitterView& frame);
  void FireDueBursts(double extraAge, const EmitterView& frame);
  void Emit(double age, const EmitterView& frame);
  // Moves one particle through `seconds` of its life, striking colliders on the way.
  void Integrate(Particle& particle, float seconds, const EmitterView& frame);
  bool Sweep(Particle& particle, const Vec3& move, const EmitterView& frame);
  void RecordStrike(GameObject& struck, const ParticleCollisionEvent& event);

  // Asked of every system at every particle step, so inline.
  bool HasStrikesToReport() const {
    return collision.sendCollisionMessages && !run_.struck.empty();
  }
  // Sends the strike reports of the latest update to the components on this object.
  void ReportStrikes();
  bool IsFinished() const {
    return run_.registered && run_.awaitingStopAction && !run_.emitting && run_.particles.empty();
  }
  void RunStopAction();

  RunState run_;
};

}  // namespace eng
