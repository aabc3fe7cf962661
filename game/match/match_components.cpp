/*
 * Ties the match manager's class to the name content files use for it.
 */
#include "game/match/match_components.h"

#include "engine/content/component_registry.h"
#include "game/match/game_manager.h"

namespace gunrush {

void RegisterMatchComponents(eng::ComponentRegistry& registry) {
  registry.Register<GameManager>("GameManager");
}

}  // namespace gunrush
