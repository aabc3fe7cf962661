#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/vec3.h"
#include "engine/scene/world_module.h"

namespace eng {

class ParticleSystem;
class World;

// Steps every particle system that is active and enabled, once a frame in the world's particle
// step, in the order in which they were switched on. A step has three phases: every system
// moves and emits its particles; then the strike reports go out; then the systems that have
// finished run their stop actions. Reports and stop actions may switch objects on and off,
// remove them and play systems: a system switched on in the meantime waits for the next frame.
class ParticleSystems : public WorldModule {
 public:
  // Used when the world has no physics module to ask for its gravity.
  static constexpr Vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

  explicit ParticleSystems(World& world);

  void Add(ParticleSystem& system);
  void Remove(ParticleSystem& system);
  std::size_t Count() const;
  // The systems that simulate, in stepping order; for the renderer, outside the particle step.
  const std::vector<ParticleSystem*>& Systems() const { return systems_; }

  // The gravity particles fall by (before each system's modifier).
  Vec3 Gravity() const;

  void ParticleStep(float deltaTime) override;
  void SceneUnloaded() override { systems_.clear(); }

 private:
  World* world_;
  // Entries removed while stepping are nulled and swept afterwards.
  std::vector<ParticleSystem*> systems_;
  bool stepping_ = false;
};

}  // namespace eng
