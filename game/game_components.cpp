/*
 * Makes the game's component types known to content files by passing one registry through the
 * registration function of each area in turn; a new area takes part once its header and its call
 * are added here.
 */
#include "game/game_components.h"

#include "game/analytics/analytics_components.h"
#include "game/audio/audio_components.h"
#include "game/combatants/combatants_components.h"
#include "game/match/match_components.h"
#include "game/menu/menu_components.h"
#include "game/presentation/presentation_components.h"
#include "game/weapons/weapons_components.h"

namespace gunrush {

void RegisterGameComponents(eng::ComponentRegistry& registry) {
  RegisterMatchComponents(registry);
  RegisterCombatantsComponents(registry);
  RegisterWeaponsComponents(registry);
  RegisterPresentationComponents(registry);
  RegisterMenuComponents(registry);
  RegisterAnalyticsComponents(registry);
  RegisterAudioComponents(registry);
}

}  // namespace gunrush
