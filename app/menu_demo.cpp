/*
 * Runs the game from its front menu through one autopiloted match without a display, and prints
 * the result. Status 2 means that the game could not start or the match scene was not reached; a
 * match that was played gives 0, whether won, lost or timed out.
 */
#include "app/menu_demo.h"

#include <iomanip>
#include <ostream>

#include "app/autopilot.h"
#include "app/game_app.h"
#include "app/match_session.h"
#include "game/match/level.h"

namespace gunrush {

int RunMenuDemo(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
  eng::Log log(err);
  GameAppOptions appOptions;
  appOptions.contentRoot = options.contentRoot;
  appOptions.seed = options.seed;
  GameApp app(appOptions, log);
  // PlayMatch takes no level; the choice goes through the Level class, which numbers from 0, while
  // the printed level counts from 1.
  Level::Reset(options.level);
  if (!app.Start()) return 2;
  eng::World& world = app.World();
  out << "gunrush: no display, so the game runs headless\n";
  out << "  scene \"" << world.SceneName() << "\" is up; pressing play\n";
  world.HeadlessFrame();
  if (!PressPlay(world)) {
    err << "gunrush: error: the menu has no play button at \"Canvas/Button\"\n";
    return 2;
  }
  world.HeadlessFrame();  // the scene load happens at the end of this frame
  // Without this check PlayMatch would wait in the wrong scene for a panel.
  if (world.SceneName() != "Main") {
    err << "gunrush: error: pressing play did not load the match scene\n";
    return 2;
  }
  out << "  match on level " << Level::LevelNumber() + 1 << " started, the autopilot steers\n";
  Autopilot autopilot(options.seed);
  // With no stop request passed, the match runs to a panel, a scene change or the time limit.
  const MatchReport report = PlayMatch(
      world, [&](eng::World& w, std::int64_t) { return autopilot.Steer(w); },
      options.timeLimitSeconds);
  out << "  result: " << OutcomeName(report.outcome) << " after " << std::fixed
      << std::setprecision(1) << report.seconds << " s of game time (" << report.frames
      << " frames); " << report.points << " kill(s), gun level " << report.gunLevel << "\n";
  return 0;
}

}  // namespace gunrush
