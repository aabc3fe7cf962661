/*
 * Answers the win rule's questions by walking the shared fighter list anew at each call, so no
 * stored count can go stale when a fighter dies.
 */
#include "game/match/roster.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/combatants/enemy.h"

namespace gunrush {
namespace {

// Bots are told from the player by the Enemy component on their root object. The list must hold no
// null pointers.
Enemy* BotOf(IPlayer* fighter) { return fighter->GetRootTransform().Owner().GetComponent<Enemy>(); }

}  // namespace

std::int32_t Roster::CountLivingBots() const {
  std::int32_t alive = 0;
  for (IPlayer* fighter : fighters_) {
    const Enemy* bot = BotOf(fighter);
    if (bot != nullptr && !bot->GetIsDie()) ++alive;
  }
  return alive;
}

std::size_t Roster::CountBots() const {
  std::size_t bots = 0;
  for (IPlayer* fighter : fighters_) {
    if (BotOf(fighter) != nullptr) ++bots;
  }
  return bots;
}

void Roster::GiveGlobalVision() const {
  for (IPlayer* fighter : fighters_) {
    if (Enemy* bot = BotOf(fighter)) bot->globalVision = true;
  }
}

void Roster::StopAll() const {
  for (IPlayer* fighter : fighters_) fighter->SetIsDie(true);
}

}  // namespace gunrush
