/*
 * Ties each fighter component class to the string it is registered under, in one function that
 * keeps no state of its own and only writes to the registry it is given.
 */
#include "game/combatants/combatants_components.h"

#include "engine/content/component_registry.h"
#include "game/combatants/boost_particle.h"
#include "game/combatants/enemy.h"
#include "game/combatants/enemy_locator.h"
#include "game/combatants/player.h"

namespace gunrush {

void RegisterCombatantsComponents(eng::ComponentRegistry& registry) {
  registry.Register<Player>("Player")
      .Field("horizontalAxis", &Player::horizontalAxis)
      .Field("verticalAxis", &Player::verticalAxis);
  registry.Register<Enemy>("Enemy");
  registry.Register<EnemyLocator>("EnemyLocator");
  registry.Register<BoostParticle>("BoostParticle");
}

}  // namespace gunrush
