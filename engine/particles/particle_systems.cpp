/*
 * Steps the registered particle systems, held as raw pointers that Add and Remove keep current.
 * ParticleStep gathers gravity and the collider world once, simulates the list by index, sweeps
 * out nulled slots, then sends reports and runs stop actions through references. That order
 * matters, because those callbacks can change the list.
 */
#include "engine/particles/particle_systems.h"

#include <algorithm>

#include "engine/particles/particle_system.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace eng {

ParticleSystems::ParticleSystems(World& world) : world_(&world) {}

void ParticleSystems::Add(ParticleSystem& system) {
  if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end()) {
    systems_.push_back(&system);
  }
}

void ParticleSystems::Remove(ParticleSystem& system) {
  const auto it = std::find(systems_.begin(), systems_.end(), &system);
  if (it == systems_.end()) return;
  // Erasing here would shift later entries under ParticleStep's running index, and the next system
  // would miss its step.
  if (stepping_) {
    *it = nullptr;
  } else {
    systems_.erase(it);
  }
}

std::size_t ParticleSystems::Count() const {
  return static_cast<std::size_t>(
      std::count_if(systems_.begin(), systems_.end(), [](const ParticleSystem* s) { return s; }));
}

Vec3 ParticleSystems::Gravity() const {
  const PhysicsWorld* physics = world_->FindModule<PhysicsWorld>();
  return physics != nullptr ? physics->Gravity() : kDefaultGravity;
}

void ParticleSystems::ParticleStep(float deltaTime) {
  // Looked up, not made: a world without colliders has nothing for particles to strike.
  const ParticleSystem::StepContext context{Gravity(), world_->FindModule<PhysicsWorld>(),
                                            world_->Drawn()};
  stepping_ = true;
  // Fixed before the loop, so a system that Add appends meanwhile is not simulated this time.
  // Indexing also survives a reallocation by push_back, which iterators would not.
  const std::size_t count = systems_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (ParticleSystem* system = systems_[i]) system->Simulate(deltaTime, context);
  }
  stepping_ = false;
  std::erase(systems_, nullptr);

  // Reports and stop actions may change the set of systems: walk references to a snapshot.
  std::vector<Ref<Component>> reporting;
  std::vector<Ref<Component>> finished;
  for (ParticleSystem* system : systems_) {
    if (system->HasStrikesToReport()) reporting.push_back(system->GetRef());
    if (system->IsFinished()) finished.push_back(system->GetRef());
  }
  for (const Ref<Component>& ref : reporting) {
    // An earlier report may have removed or switched off this system, so both are checked again.
    if (auto* system = static_cast<ParticleSystem*>(ref.Get()); system && system->run_.registered) {
      system->ReportStrikes();
    }
  }
  for (const Ref<Component>& ref : finished) {
    if (auto* system = static_cast<ParticleSystem*>(ref.Get())) system->RunStopAction();
  }
}

}  // namespace eng
