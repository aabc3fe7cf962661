#include "game/match/game_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/combatants/enemy.h"
#include "game/combatants/player.h"
#include "game/match/level.h"

namespace gunrush {
namespace {

// A match of the real content on one level, just past its start steps, with every report of the
// match manager counted.
class MatchOnLevel {
 public:
  explicit MatchOnLevel(int level) {
    Level::Reset(level);
    GameAppOptions options;
    options.keepAnalyticsInMemory = true;
    options.keepPreferencesInMemory = true;
    options.seed = 3;
    app_ = std::make_unique<GameApp>(options, log_);
    started_ = app_->Start("Main");
    if (!started_) return;
    World().HeadlessFrame();
    manager = GameManager::instance;
    player = World().FindObject("Player")->GetComponent<Player>();
    bots = World().FindComponents<Enemy>();
    manager->GameWinEvent.Subscribe([this] { ++wins; });
    manager->GameOverEvent.Subscribe([this] { ++losses; });
    manager->GameOverAnalyticsEvent.Subscribe(
        [this](std::int32_t /*time*/, bool win) { finishReports.push_back(win); });
  }
  ~MatchOnLevel() { Level::Reset(); }

  bool Started() const { return started_ && manager != nullptr && player != nullptr; }
  eng::World& World() { return app_->World(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) World().HeadlessFrame();
  }
  static void Kill(IPlayer& target, IPlayer& killer) {
    target.GetDamage(1000, killer, target.GetRootTransform().Position());
  }
  int AliveBots() const {
    int alive = 0;
    for (const Enemy* bot : bots) alive += bot->GetIsDie() ? 0 : 1;
    return alive;
  }
  bool EveryFighterMarkedDead() const {
    bool all = player->GetIsDie();
    for (const Enemy* bot : bots) all = all && bot->GetIsDie();
    return all;
  }
  std::string TextAt(std::string_view path) {
    eng::GameObject* object = World().FindObject(path);
    const eng::Text* text = object != nullptr ? object->GetComponent<eng::Text>() : nullptr;
    return text != nullptr ? text->GetText() : "<missing>";
  }
  // The finder sees active objects only.
  bool PanelShown(std::string_view path) { return World().FindObject(path) != nullptr; }

  GameManager* manager = nullptr;
  Player* player = nullptr;
  std::vector<Enemy*> bots;
  int wins = 0;
  int losses = 0;
  std::vector<bool> finishReports;

 private:
  std::ostringstream logText_;
  eng::Log log_{logText_};
  std::unique_ptr<GameApp> app_;
  bool started_ = false;
};

// --- Win and loss ---

// However the last living bot dies (the player's kill, a dead bot's burst, its own rocket), the
// match is won once, and the points stay the kills the player made.
TEST(GameManagerWin, TheDeathThatLeavesNoBotAliveWinsTheMatchWhoeverDealtIt) {
  enum class LastKiller { kPlayer, kDeadBot, kItself };
  struct Row {
    const char* name;
    LastKiller killer;
    int points;
  };
  const Row rows[] = {{"the player's kill", LastKiller::kPlayer, 2},
                      {"a dead bot's burst", LastKiller::kDeadBot, 1},
                      {"its own rocket", LastKiller::kItself, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MatchOnLevel match(0);
    ASSERT_TRUE(match.Started());
    ASSERT_GE(match.bots.size(), 3u);
    Enemy& last = *match.bots[1];
    MatchOnLevel::Kill(*match.bots[0], *match.player);
    for (std::size_t i = 2; i < match.bots.size(); ++i) {
      MatchOnLevel::Kill(*match.bots[i], last);
      EXPECT_FALSE(match.manager->isGameOver) << "a bot is still alive";
    }
    ASSERT_EQ(match.AliveBots(), 1);
    IPlayer* killer = match.player;
    if (row.killer == LastKiller::kDeadBot) killer = match.bots[2];
    if (row.killer == LastKiller::kItself) killer = &last;
    MatchOnLevel::Kill(last, *killer);

    EXPECT_EQ(match.wins, 1);
    EXPECT_EQ(match.finishReports, std::vector<bool>{true});
    EXPECT_EQ(Level::LevelNumber(), 1);
    EXPECT_TRUE(match.manager->isGameOver);
    EXPECT_TRUE(match.EveryFighterMarkedDead());
    // A rocket still in flight after the win.
    MatchOnLevel::Kill(*match.player, *match.bots[2]);
    match.Frames(300);
    EXPECT_TRUE(match.PanelShown("Canvas/WinGamePanel"));
    EXPECT_FALSE(match.PanelShown("Canvas/GameOverPanel"));
    EXPECT_EQ(match.losses, 0);
    EXPECT_EQ(match.TextAt("Canvas/TopPanel/Points/Text_Points"), std::to_string(row.points));
  }
}

TEST(GameManagerWin, NoBotLeftAliveAfterThePlayersDeathIsNoWin) {
  MatchOnLevel match(2);
  ASSERT_TRUE(match.Started());
  Enemy& first = *match.bots[0];
  MatchOnLevel::Kill(*match.player, first);
  for (std::size_t i = 1; i < match.bots.size(); ++i) MatchOnLevel::Kill(*match.bots[i], first);
  MatchOnLevel::Kill(first, *match.bots[1]);
  EXPECT_EQ(match.AliveBots(), 0);
  EXPECT_EQ(match.wins, 0);
  EXPECT_EQ(match.finishReports, std::vector<bool>{false});
  EXPECT_FALSE(match.manager->isGameOver);
  EXPECT_EQ(Level::LevelNumber(), 2);
}

// --- Global vision ---

// Decided at the player's kills only: the kill that leaves 6 bots alive changes nothing, the one
// that leaves 5 gives every bot of the roster, the dead ones too, the whole arena.
TEST(GameManagerVision, ThePlayersKillThatLeavesFiveBotsAliveGivesEveryBotGlobalVision) {
  MatchOnLevel match(3);
  ASSERT_TRUE(match.Started());
  ASSERT_GE(match.bots.size(), 8u);
  Enemy& hunter = *match.bots.back();
  std::size_t next = 0;
  while (match.AliveBots() > 7) MatchOnLevel::Kill(*match.bots[next++], hunter);
  MatchOnLevel::Kill(*match.bots[next++], *match.player);
  ASSERT_EQ(match.AliveBots(), 6);
  for (const Enemy* bot : match.bots) EXPECT_FALSE(bot->globalVision);
  MatchOnLevel::Kill(*match.bots[next++], *match.player);
  ASSERT_EQ(match.AliveBots(), 5);
  for (const Enemy* bot : match.bots) EXPECT_TRUE(bot->globalVision);
}

}  // namespace
}  // namespace gunrush
