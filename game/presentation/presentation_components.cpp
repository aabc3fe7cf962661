/*
 * Ties each presentation component type to the name the component registry knows it by. The names
 * are plain strings spelled like the classes, so renaming a class leaves its registered name as it
 * was until the string is changed too.
 */
#include "game/presentation/presentation_components.h"

#include "engine/content/component_registry.h"
#include "game/presentation/camera_player.h"
#include "game/presentation/edge_arrows.h"
#include "game/presentation/hit_feedback.h"
#include "game/presentation/hp_viewer.h"
#include "game/presentation/hud_layout.h"
#include "game/presentation/kill_feed_rows.h"
#include "game/presentation/match_hints.h"
#include "game/presentation/match_results.h"
#include "game/presentation/pause_menu.h"
#include "game/presentation/screen_fit.h"

namespace gunrush {

// Nothing checks a type against its string: Register<HudLayout>("ScreenFit") would compile and
// file the layout under the wrong name.
void RegisterPresentationComponents(eng::ComponentRegistry& registry) {
  registry.Register<CameraPlayer>("CameraPlayer");
  registry.Register<HpViewer>("HpViewer");
  // Beyond the HUD: layout, pause, the bots' whereabouts, hints, results and hit feedback.
  registry.Register<HudLayout>("HudLayout");
  registry.Register<ScreenFit>("ScreenFit");
  registry.Register<KillFeedRows>("KillFeedRows");
  registry.Register<PauseMenu>("PauseMenu");
  registry.Register<EdgeArrows>("EdgeArrows");
  registry.Register<MatchHints>("MatchHints");
  registry.Register<MatchResults>("MatchResults");
  registry.Register<HitFeedback>("HitFeedback");
}

}  // namespace gunrush
