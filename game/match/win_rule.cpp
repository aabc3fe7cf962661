/*
 * Maps counts to match decisions and keeps no state.
 */
#include "game/match/win_rule.h"

namespace gunrush::win_rule {

AfterPlayersKill Judge(std::int32_t livingBots) {
  // With the limit of 5: 6 gives nothing, 5 down to 1 global vision, 0 or less a win.
  if (livingBots > kGlobalVisionAtOrBelow) return AfterPlayersKill::kNothing;
  if (livingBots >= 1) return AfterPlayersKill::kGlobalVision;
  return AfterPlayersKill::kWin;
}

bool WinsAtBotDeath(bool isGameOver, bool playerAlive, std::size_t botsInRoster,
                    std::int32_t livingBots) {
  return !isGameOver && playerAlive && botsInRoster > 0 && livingBots == 0;
}

}  // namespace gunrush::win_rule
