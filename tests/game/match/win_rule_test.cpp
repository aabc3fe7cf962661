/*
 * Checks the win decisions as functions of plain numbers and flags, then the Roster that counts
 * bots and gives orders to fighters. The first two tests need no world. The last one puts a stub
 * player and three bots in one and changes their state step by step, so the order of its checks
 * matters.
 */
#include "game/match/win_rule.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/combatants/enemy.h"
#include "game/fixtures/stub_fighter.h"
#include "game/match/roster.h"

namespace gunrush {
namespace {

using win_rule::AfterPlayersKill;

TEST(WinRule, ThePlayersKillJudgesByTheBotsStillAlive) {
  struct Row {
    std::int32_t living;
    AfterPlayersKill expected;
  };
  // Five and six sit on either side of the global vision limit, and zero is a win rather than
  // vision.
  const Row rows[] = {{0, AfterPlayersKill::kWin},
                      {1, AfterPlayersKill::kGlobalVision},
                      {5, AfterPlayersKill::kGlobalVision},
                      {6, AfterPlayersKill::kNothing},
                      {40, AfterPlayersKill::kNothing}};
  for (const Row& row : rows) {
    EXPECT_EQ(win_rule::Judge(row.living), row.expected) << row.living << " alive";
  }
}

TEST(WinRule, ABotsDeathWinsOnlyWhenItLeavesNoBotAndThePlayerAlive) {
  struct Row {
    const char* label;
    bool isGameOver;
    bool playerAlive;
    std::size_t bots;
    std::int32_t living;
    bool wins;
  };
  // Each losing row differs from the first in a single input. The last one shows that zero living
  // bots is no win when there were none to begin with.
  const Row rows[] = {{"the last bot falls", false, true, 3, 0, true},
                      {"bots remain", false, true, 3, 1, false},
                      {"the player is dead", false, false, 3, 0, false},
                      {"already won", true, true, 3, 0, false},
                      {"no bots at all", false, true, 0, 0, false}};
  for (const Row& row : rows) {
    EXPECT_EQ(win_rule::WinsAtBotDeath(row.isGameOver, row.playerAlive, row.bots, row.living),
              row.wins)
        << row.label;
  }
}

TEST(Roster, CountsLivingBotsOnlyAndReachesEveryBotDeadOrAlive) {
  eng::World world;
  auto& player = world.CreateObject("Player").AddComponent<fixtures::StubFighter>();
  std::vector<Enemy*> bots;
  for (int i = 0; i < 3; ++i) {
    bots.push_back(&world.CreateObject("Bot" + std::to_string(i)).AddComponent<Enemy>());
  }
  // The player is in the list too, so the roster has to tell bots from other fighters: four
  // entries, three bots.
  std::vector<IPlayer*> fighters = {&player, bots[0], bots[1], bots[2]};
  const Roster roster(fighters);
  bots[1]->SetIsDie(true);
  EXPECT_EQ(roster.CountBots(), 3u);
  EXPECT_EQ(roster.CountLivingBots(), 2) << "the dead bot and the player are not counted";

  roster.GiveGlobalVision();
  for (const Enemy* bot : bots) EXPECT_TRUE(bot->globalVision) << "dead ones too";

  // Has to come last, because it marks the fighters still standing as dead and would spoil the
  // counts above.
  roster.StopAll();
  EXPECT_TRUE(player.GetIsDie());
  EXPECT_EQ(roster.CountLivingBots(), 0);
}

}  // namespace
}  // namespace gunrush
