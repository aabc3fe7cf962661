#include "app/autopilot.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/scene/world.h"
#include "game/combatants/enemy.h"
#include "game/fixtures/stub_fighter.h"

namespace gunrush {
namespace {

// The character at the origin and one bot half a unit ahead of it, on the ground or standing on
// the character's head; the stick of the first frame.
eng::Vec2 FirstStick(float botHeight) {
  std::ostringstream logText;
  eng::Log log(logText);
  eng::World world(log);
  world.CreateObject("Player").AddComponent<fixtures::StubFighter>();
  eng::GameObject& bot = world.CreateObject("Bot");
  bot.AddComponent<Enemy>();
  bot.GetTransform().SetPosition({0, botHeight, 0.5f});
  Autopilot autopilot(1);
  return autopilot.Steer(world);
}

TEST(Autopilot, ABotStandingOnTheCharactersHeadIsShakenOffByRunningTheOtherWay) {
  const eng::Vec2 circling = FirstStick(0.0f);
  const eng::Vec2 shaking = FirstStick(2.0f);
  ASSERT_GT(circling.Length(), 0.9f);
  EXPECT_NEAR(shaking.x, -circling.x, 1e-5f);
  EXPECT_NEAR(shaking.y, -circling.y, 1e-5f);
}

}  // namespace
}  // namespace gunrush
