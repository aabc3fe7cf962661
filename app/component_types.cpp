/*
 * Gathers the registration calls of the engine's modules and of the game in two functions, one for
 * component types and one for resource kinds, so that each front end knows the same set.
 */
#include "app/component_types.h"

#include "engine/animation/animation.h"
#include "engine/audio/audio.h"
#include "engine/content/component_registry.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics_components.h"
#include "engine/render/render.h"
#include "engine/ui/ui_components.h"
#include "game/combatants/bot_tuning.h"
#include "game/game_components.h"
#include "game/weapons/gun_table.h"

namespace gunrush {

void RegisterAllComponents(eng::ComponentRegistry& registry) {
  eng::RegisterPhysicsComponents(registry);
  eng::RegisterAnimationComponents(registry);
  eng::RegisterParticleComponents(registry);
  eng::RegisterRenderComponents(registry);
  eng::RegisterUiComponents(registry);
  eng::RegisterAudioComponents(registry);
  RegisterGameComponents(registry);
}

// Takes the store of an existing world, so GameApp calls it after building the world, while
// components are registered before the loader.
void RegisterAllResources(eng::ResourceStore& resources) {
  eng::RegisterAnimationResources(resources);
  eng::RegisterRenderResources(resources);
  RegisterGunTableResource(resources);
  RegisterBotTuningResource(resources);
}

}  // namespace gunrush
