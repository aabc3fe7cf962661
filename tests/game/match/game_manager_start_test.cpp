/*
 * Runs GameManager in worlds that lack a player or a HUD and reads the captured log to see what it
 * reported. The manager does its start work in a frame, so its state is checked only after
 * HeadlessFrame.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/scene/world.h"
#include "game/fixtures/stub_fighter.h"
#include "game/match/game_manager.h"

namespace gunrush {
namespace {

TEST(GameManagerStart, WithoutAPlayerLogsAndLeavesTheMatchIdle) {
  std::ostringstream logText;
  eng::Log log(logText);
  eng::World world(log);
  world.CreateObject("Manager").AddComponent<GameManager>();
  world.HeadlessFrame();
  // Runs the manager once more after its failed start, so a later step that needs the player would
  // show up.
  world.HeadlessFrame();
  EXPECT_NE(logText.str().find("missing player"), std::string::npos) << logText.str();
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_TRUE(GameManager::instance->PlayerList.empty());
  EXPECT_EQ(GameManager::instance->ui, nullptr);
}

// A tool or test that builds a match without the presentation: no bars, no HUD, one warning.
TEST(GameManagerStart, WithoutAHudBinderTheMatchRunsBareAndSaysSoOnce) {
  std::ostringstream logText;
  eng::Log log(logText);
  eng::World world(log);
  auto& fighter = world.CreateObject("Bot").AddComponent<fixtures::StubFighter>();
  // The second manager runs in the same world and log, so the single warning has to cover both.
  for (const char* name : {"First", "Second"}) {
    GameManager& manager = world.CreateObject(name).AddComponent<GameManager>();
    world.HeadlessFrame();
    EXPECT_TRUE(manager.hpBarsList.empty());
    EXPECT_EQ(manager.NickNameLabel(fighter), nullptr);
    EXPECT_EQ(manager.ui, nullptr);
  }
  const std::string text = logText.str();
  const std::size_t first = text.find("no HUD binder");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("no HUD binder", first + 1), std::string::npos) << text;
}

}  // namespace
}  // namespace gunrush
