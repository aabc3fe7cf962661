#include <gtest/gtest.h>

#include <sstream>

#include "engine/scene/world.h"
#include "game/match/game_manager.h"

namespace gunrush {
namespace {

TEST(GameManagerStart, WithoutAPlayerLogsAndLeavesTheMatchIdle) {
  std::ostringstream logText;
  eng::Log log(logText);
  eng::World world(log);
  world.CreateObject("Manager").AddComponent<GameManager>();
  world.HeadlessFrame();
  world.HeadlessFrame();
  EXPECT_NE(logText.str().find("missing player"), std::string::npos) << logText.str();
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_TRUE(GameManager::instance->PlayerList.empty());
  EXPECT_EQ(GameManager::instance->ui, nullptr);
}

}  // namespace
}  // namespace gunrush
