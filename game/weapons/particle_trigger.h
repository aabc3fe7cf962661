#pragma once

#include <vector>

#include "engine/particles/particle_collision.h"
#include "engine/scene/component.h"

namespace eng {
class ParticleSystem;
}

namespace gunrush {

class IPlayer;

// Sits on the flame's particle system and burns every fighter its particles strike: 5 damage per
// strike report, in the name of the fighter that holds the flame (the nearest fighter at or above
// this object). Only an object that itself carries a fighter component is burnt, the fighter's
// root; its children, walls and ground are not. Tags, teams, death and the holder itself are not
// looked at: the particles' authored collision layers decide what they may strike.
class ParticleTrigger : public eng::ComponentOf<ParticleTrigger> {
 public:
  static constexpr int kFlameDamage = 5;

  // The particle system on this object; set at the start step.
  eng::ParticleSystem* part = nullptr;
  // The collision events of the latest strike report.
  std::vector<eng::ParticleCollisionEvent> collisionEvents;

  // The particles of this object's system struck a collider of `struck`; runs in the particle
  // step, once per struck object and update.
  void OnParticleStrike(eng::GameObject& struck) override;

 protected:
  // Start step: finds the particle system on this object and starts with no events.
  void OnStart() override;

 private:
  IPlayer* FindHolder() const;
};

}  // namespace gunrush
