#include "app/autopilot.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/physics/box_collider.h"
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

// A character wedged under its rider, so that running away does not move it, turns further at
// each new try.
TEST(Autopilot, ARiderThatRunningAwayDoesNotShakeOffIsEscapedInTurnsFurtherEachTry) {
  std::ostringstream logText;
  eng::Log log(logText);
  eng::World world(log);
  world.CreateObject("Player").AddComponent<fixtures::StubFighter>();
  eng::GameObject& bot = world.CreateObject("Bot");
  bot.AddComponent<Enemy>();
  bot.GetTransform().SetPosition({0, 2, 0.5f});
  Autopilot autopilot(1);
  const eng::Vec2 first = autopilot.Steer(world);
  eng::Vec2 later = first;
  for (int frame = 0; frame < 7; ++frame) {
    world.GetTime().BeginFrame(0.1f);
    later = autopilot.Steer(world);
  }
  ASSERT_GT(first.Length(), 0.9f);
  EXPECT_NEAR(eng::Vec2::Dot(first, later), 0.0f, 1e-4f);
}

// The stick after the character has stood at `at` for `seconds`, stepping a little to and fro so
// that it never counts as stuck, while a bot perches 3 units up beside the top of a ramp that
// climbs towards +x from its foot at x = 6 to its top at x = 14.
eng::Vec2 StickBelowAPerchedBot(const eng::Vec3& at, float seconds) {
  std::ostringstream logText;
  eng::Log log(logText);
  eng::World world(log);
  eng::GameObject& player = world.CreateObject("Player");
  player.AddComponent<fixtures::StubFighter>();
  eng::GameObject& bot = world.CreateObject("Bot");
  bot.AddComponent<Enemy>();
  bot.GetTransform().SetPosition({14, 3, -3});
  eng::GameObject& ramp = world.CreateObject("Ramp");
  ramp.AddComponent<eng::BoxCollider>();
  ramp.GetTransform().SetPosition({10, -1.5f, 0});
  ramp.GetTransform().SetEulerAngles({-17, 90, 0});
  ramp.GetTransform().SetLocalScale({4, 3, 8});
  Autopilot autopilot(1);
  constexpr float kFrame = 0.1f;
  eng::Vec2 stick;
  for (int frame = 0; frame * kFrame < seconds; ++frame) {
    const float step = frame % 2 == 0 ? 0.2f : 0.0f;
    player.GetTransform().SetPosition(at + eng::Vec3{0, 0, step});
    world.GetTime().BeginFrame(kFrame);
    stick = autopilot.Steer(world);
  }
  return stick;
}

// A bot standing on a ledge out of reach of shots from the floor is reached by the ramp: first
// to the run-up before its foot, then straight up it. A bot that only jumps stays the target.
TEST(Autopilot, ABotPerchedAboveTheFloorIsReachedUpTheRampNearestToIt) {
  struct Case {
    eng::Vec3 at;
    float seconds;
    eng::Vec3 runTowards;  // from `at`
  };
  const Case cases[] = {
      {{0, 0, 8}, 2.0f, {14, 0, -3}},      // not yet perched long enough: still at the bot
      {{0, 0, 8}, 3.5f, {4, 0, 0}},        // to the run-up, 2 units before the foot
      {{7, 0, 0.5f}, 3.5f, {8, 0, 0.5f}},  // on the ramp: uphill
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at.x << ", " << c.at.z << " after " << c.seconds);
    const eng::Vec2 stick = StickBelowAPerchedBot(c.at, c.seconds);
    const eng::Vec3 expected = (c.runTowards - c.at).Normalized();
    EXPECT_NEAR(stick.x, expected.x, 0.05f);
    EXPECT_NEAR(stick.y, expected.z, 0.05f);
  }
}

}  // namespace
}  // namespace gunrush
