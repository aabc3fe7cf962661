/*
 * Ties component names, as content spells them, to the C++ types behind them; renaming a string
 * here breaks content that uses it.
 */
#include "game/weapons/weapons_components.h"

#include "engine/content/component_registry.h"
#include "game/weapons/bullet.h"
#include "game/weapons/particle_trigger.h"
#include "game/weapons/rocket_bullet.h"

namespace gunrush {

void RegisterWeaponsComponents(eng::ComponentRegistry& registry) {
  registry.Register<Bullet>("Bullet");
  registry.Register<RocketBullet>("RocketBullet");
  registry.Register<ParticleTrigger>("ParticleTrigger");
}

}  // namespace gunrush
