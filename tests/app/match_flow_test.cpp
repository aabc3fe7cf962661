// Whole matches on the real content: the road of one kill, matches on every level, the level
// advancing after a win with its analytics lines, and a loss taking the player back to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/fixtures/game_app_fixture.h"
#include "app/fixtures/pin_in_front.h"
#include "app/game_app.h"
#include "app/match_session.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/combatants/enemy.h"
#include "game/combatants/player.h"
#include "game/match/game_manager.h"
#include "game/match/level.h"
#include "game/presentation/camera_player.h"
#include "game/weapons/bullet.h"
#include "tests/scoped_temp_dir.h"

namespace gunrush {
namespace {

// Plays the real content headless, one frame at a time, and reads the results from the scene tree,
// the static Level counter and the analytics file. Level outlives an app, so a test that needs a
// certain level sets it with Level::Reset before it makes and starts the app. Whole matches go
// through PlayMatch with an Autopilot or through LoseMatch, and both hand back a report with the
// outcome. TextAt answers a missing object or text with a marker that holds the path, so a renamed
// object shows up as a readable mismatch and not as a null access.
class MatchFlowTest : public GameAppFixture {
 protected:
  static std::string TextAt(eng::World& world, std::string_view path) {
    eng::GameObject* object = world.FindObject(path);
    const eng::Text* text = object != nullptr ? object->GetComponent<eng::Text>() : nullptr;
    return text != nullptr ? text->GetText() : "<missing " + std::string(path) + ">";
  }
};

int CountBullets(eng::World& world) {
  return static_cast<int>(world.FindComponents<Bullet>().size());
}

// The bot is put back in place before each frame, so the player's own aiming and firing do the
// killing and nobody has to steer. The same road is walked twice, because the second kill is the
// one that raises the gun level.
TEST_F(MatchFlowTest, TheRoadOfOneKill) {
  auto app = MakeApp();
  app->Preferences().SetString("Nickname", "Tester");
  ASSERT_TRUE(app->Start("Main")) << logText_.str();
  eng::World& world = app->World();
  world.HeadlessFrame();
  Player& player = *world.FindObject("Player")->GetComponent<Player>();
  std::vector<Enemy*> bots = world.FindComponents<Enemy>();
  ASSERT_GE(bots.size(), 2u);
  // The distance is taken after the first frame and before any kill, as the base for the draw-back
  // check at the end.
  eng::GameObject& camera =
      world.FindObject("Main Camera")->GetComponent<CameraPlayer>()->GetGameObject();
  const float cameraDistance =
      eng::Vec3::Distance(camera.GetTransform().Position(), player.GetTransform().Position());

  for (int kill = 0; kill < 2; ++kill) {
    Enemy& bot = *bots[static_cast<std::size_t>(kill)];
    int mostBullets = 0;
    // The loop ends on the death or after 1000 frames, and the assert below tells the two apart.
    // The bullet count is sampled after each frame and its peak kept, since bullets come and go
    // between frames.
    for (int frame = 0; frame < 1000 && !bot.GetIsDie(); ++frame) {
      PinInFront(bot, player);
      world.HeadlessFrame();
      mostBullets = std::max(mostBullets, CountBullets(world));
    }
    ASSERT_TRUE(bot.GetIsDie()) << "bot " << kill << " still has " << bot.CurHp() << " hp";
    EXPECT_GE(mostBullets, 10) << "a shotgun volley is ten bullets";
    const std::string botName = bot.GetGameObject().Name();
    // Both kills are read from KillLine_0, so the newest kill has to stand in that line. The
    // killer's name is the nickname stored before Start.
    const std::string line = TextAt(world, "Canvas/TopPanel/KillPanel/KillLine_0/Text");
    EXPECT_NE(line.find("Tester killed "), std::string::npos) << line;
    EXPECT_EQ(TextAt(world, "Canvas/TopPanel/Points/Text_Points"), std::to_string(kill + 1));
    // Move the body out of the way so the next bot is seen entering.
    bot.GetTransform().SetPosition({200, 0, 200});
    // These frames also run after the second kill, which gives the camera time to move before its
    // distance is measured.
    for (int frame = 0; frame < 100; ++frame) world.HeadlessFrame();
  }
  EXPECT_EQ(player.gunLevel, 1) << "the second kill brings the submachine gun";
  EXPECT_EQ(TextAt(world, "Canvas/TopPanel/Kills/Text_Kills"), "0/2");
  const float drawnBack =
      eng::Vec3::Distance(camera.GetTransform().Position(), player.GetTransform().Position());
  // The camera has to end up between 3.3 and 3.7 farther away than at the start.
  EXPECT_NEAR(drawnBack - cameraDistance, 3.5f, 0.2f) << "the camera draws back at the level-up";
}

TEST_F(MatchFlowTest, AMatchOnEveryLevelEndsWithinFiveMinutes) {
  // Levels count from 0 and kHighestLevel is included. Each gets its own seeds, so level 2 plays
  // in an app seeded 102 with an autopilot seeded 2. A win and a loss both pass; running into the
  // 300 seconds fails.
  for (int level = 0; level <= Level::kHighestLevel; ++level) {
    Level::Reset(level);
    auto app = MakeApp(100 + static_cast<std::uint64_t>(level));
    ASSERT_TRUE(app->Start("Main")) << logText_.str();
    Autopilot autopilot(level);
    const MatchReport report = PlayMatch(
        app->World(), [&](eng::World& w, std::int64_t) { return autopilot.Steer(w); }, 300.0);
    EXPECT_NE(report.outcome, MatchOutcome::kTimeout) << "level " << level;
    std::cout << "[ match    ] level " << level << ": " << OutcomeName(report.outcome) << " after "
              << report.seconds << " s, " << report.points << " kill(s)\n";
  }
}

TEST_F(MatchFlowTest, AWinAdvancesTheLevelAndIsReported) {
  // The autopilot does not win every match: take the first seed whose match it wins.
  std::unique_ptr<GameApp> app;
  MatchReport report;
  // The loop stops with app and report still belonging to the match that was won, and the rest of
  // the test relies on that pair.
  for (std::uint64_t seed = 1; seed <= 30 && report.outcome != MatchOutcome::kWin; ++seed) {
    Level::Reset();
    // The old app has to go before the file is removed: its analytics client writes on
    // destruction, so the other order would put the lost match's lines back into the file.
    app.reset();
    std::filesystem::remove(folder_ / "analytics.jsonl");
    app = MakeApp(seed);
    ASSERT_TRUE(app->Start("Main")) << logText_.str();
    Autopilot autopilot(seed);
    report = PlayMatch(
        app->World(), [&](eng::World& w, std::int64_t) { return autopilot.Steer(w); }, 300.0);
  }
  ASSERT_EQ(report.outcome, MatchOutcome::kWin) << "the autopilot wins the first level sometimes";
  eng::World& world = app->World();
  // The level has moved on from 0 to 1 by the time the match is over, before the button is
  // pressed.
  EXPECT_EQ(Level::LevelNumber(), 1);

  auto* next = world.FindObject("Canvas/WinGamePanel/Button_Retry")->GetComponent<eng::Button>();
  ASSERT_TRUE(next->Click());
  world.HeadlessFrame();  // the load comes at the end of this frame
  world.HeadlessFrame();  // and the new match starts in this one
  EXPECT_EQ(world.SceneName(), "Main");
  // The children of Map are in level order, so level 1 is Child(1), and the first level's map has
  // to be switched off.
  EXPECT_NE(world.FindObject("Map")->GetTransform().Child(1), nullptr);
  EXPECT_TRUE(world.FindObject("Map")->GetTransform().Child(1)->Owner().ActiveSelf());
  EXPECT_FALSE(world.FindObject("Map")->GetTransform().Child(0)->Owner().ActiveSelf());
  app.reset();  // the analytics client writes what it holds

  const std::vector<nlohmann::json> lines = AnalyticsLines();
  // One start and one finish for the match that was won, then the start of the next match. The
  // params count levels from 1, so LevelNumber() 1 is reported as level_number 2.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "level_start");
  EXPECT_EQ(lines[0]["params"]["level_number"], 1);
  EXPECT_EQ(lines[0]["params"]["level_name"], "Level_1");
  EXPECT_EQ(lines[1]["event"], "level_finish");
  EXPECT_EQ(lines[1]["params"]["result"], "win");
  // The win is reported when it happens; the panel that ends PlayMatch follows 1.5 s later.
  const int reported = lines[1]["params"]["time"];
  // The reported time is a whole number, hence the slack of one second: a report of 61.5 s gives
  // 60, and 59, 60 or 61 pass.
  EXPECT_LE(std::abs(reported - static_cast<int>(report.seconds - 1.5)), 1);
  EXPECT_EQ(lines[2]["event"], "level_start");
  EXPECT_EQ(lines[2]["params"]["level_number"], 2);
  EXPECT_EQ(lines[2]["params"]["level_count"], 1);
}

TEST_F(MatchFlowTest, ALossGoesBackToTheMenuAndTheLevelReplays) {
  Level::Reset(2);
  auto app = MakeApp(5);
  ASSERT_TRUE(app->Start("Main")) << logText_.str();
  eng::World& world = app->World();
  world.HeadlessFrame();
  // Nobody steers the player, and a bot's blow brings it down a second into the match.
  const MatchReport report = LoseMatch(world, 100);
  ASSERT_EQ(report.outcome, MatchOutcome::kLoss);
  // A loss leaves the level number where it was.
  EXPECT_EQ(Level::LevelNumber(), 2);
  auto* retry = world.FindObject("Canvas/GameOverPanel/Button_Retry")->GetComponent<eng::Button>();
  ASSERT_TRUE(retry->Click());
  // The click takes effect at the end of this frame. The menu then gets a frame of its own before
  // Play is pressed.
  world.HeadlessFrame();
  ASSERT_EQ(world.SceneName(), "Menu");
  world.HeadlessFrame();
  ASSERT_TRUE(PressPlay(world));
  world.HeadlessFrame();
  ASSERT_EQ(world.SceneName(), "Main");
  // Level 2 is Child(2) of Enemies, so the way through the menu has kept the level and not gone
  // back to the first.
  EXPECT_TRUE(world.FindObject("Enemies")->GetTransform().Child(2)->Owner().ActiveSelf());
}

}  // namespace
}  // namespace gunrush
