#pragma once

#include <cstddef>
#include <cstdint>

namespace gunrush {

// When a match is won, and when every bot starts to see the whole arena. Pure decisions over
// counts, so the rule is testable without a scene; GameManager applies them to its roster.
namespace win_rule {

// With this many living bots or fewer (and at least one) after one of the player's kills, every
// bot sees the whole arena.
inline constexpr std::int32_t kGlobalVisionAtOrBelow = 5;

enum class AfterPlayersKill { kNothing, kGlobalVision, kWin };

// At each of the player's kills, from the bots still alive.
AfterPlayersKill Judge(std::int32_t livingBots);

// At a bot's death, once it is marked dead: a death that leaves no bot alive while the player's
// fighter lives wins the match, whoever dealt it (with nobody left for the player to kill, the
// judgement at the player's kills would never come again). A roster without bots never wins, and
// a won match is not won twice.
bool WinsAtBotDeath(bool isGameOver, bool playerAlive, std::size_t botsInRoster,
                    std::int32_t livingBots);

}  // namespace win_rule
}  // namespace gunrush
