#pragma once

#include <memory>
#include <vector>

#include "engine/core/quat.h"
#include "engine/core/vec3.h"

namespace eng {
class GameObject;
class ParticleSystem;
class World;
}  // namespace eng

namespace gunrush {

// The smoke-puff pool: puffs are frequent, so their instances are kept and reused. An instance
// whose object is inactive is free; the list only grows, in the order the instances were made.
// Works on the list GameManager keeps as smokePuffParticlesObjPull; the instances live in the
// world until the scene goes.
class SmokePuffPool {
 public:
  explicit SmokePuffPool(std::vector<eng::ParticleSystem*>& instances) : instances_(instances) {}

  // Moves the first free instance to `position` (its rotation stays) and plays it; with none
  // free, clones `smokePuff` at `position` turned by `rotation` and keeps it (the template plays
  // by itself when created). Without a template nothing is made.
  void Puff(eng::World& world, const std::shared_ptr<const eng::GameObject>& smokePuff,
            const eng::Vec3& position, const eng::Quat& rotation) const;

 private:
  std::vector<eng::ParticleSystem*>& instances_;
};

}  // namespace gunrush
