/*
 * Checks that the registry's bot list equals a fresh FindComponents search of the world, element
 * by element and in the same order. One world is built, then changed step by step, and the two
 * lists are compared after each change, so every step depends on the state the earlier ones left.
 */
#include "game/combatants/fighter_registry.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "engine/scene/world.h"
#include "game/combatants/enemy.h"

namespace gunrush {
namespace {

// Bots on bare objects: the registry needs nothing of a bot but its place in the scene.
TEST(FighterRegistry, ListsTheBotsAsASearchOfTheSceneWouldAsTheyComeAndGo) {
  std::ostringstream logText;
  eng::Log log(logText);
  eng::World world(log);
  eng::GameObject& first = world.CreateObject("First");
  eng::GameObject& second = world.CreateObject("Second");
  const auto addBot = [&world](eng::GameObject& group) -> Enemy& {
    return world.CreateObject("Bot", &group.GetTransform()).AddComponent<Enemy>();
  };
  // Made in another order than the hierarchy's.
  addBot(second);
  Enemy& early = addBot(first);
  addBot(second);
  Enemy& nested = world.CreateObject("Inner", &first.GetTransform()).AddComponent<Enemy>();
  // Hangs below another bot, so switching, cloning or removing the nested bot's object involves
  // two bots.
  addBot(nested.GetGameObject());
  FighterRegistry& registry = world.Module<FighterRegistry>();
  const auto expectSceneOrder = [&](const char* step) {
    // Comparing whole vectors makes a wrong order fail as well as a wrong member.
    EXPECT_EQ(registry.Bots(), world.FindComponents<Enemy>()) << step;
  };
  expectSceneOrder("built");
  EXPECT_EQ(registry.Bots().size(), 5u);

  first.SetActive(false);
  expectSceneOrder("a group switched off");
  // Three of the five bots sit under the first group, leaving the second group's two.
  EXPECT_EQ(registry.Bots().size(), 2u);
  first.SetActive(true);
  expectSceneOrder("and on again");
  early.SetEnabled(false);
  expectSceneOrder("a bot disabled");
  early.SetEnabled(true);
  expectSceneOrder("and enabled again");
  world.Clone(nested.GetGameObject(), &second.GetTransform());
  expectSceneOrder("a bot cloned with the bot below it");
  world.Remove(nested.GetGameObject());
  world.HeadlessFrame();
  expectSceneOrder("a bot removed with the bot below it");
  // Five, plus two cloned, minus two removed.
  EXPECT_EQ(registry.Bots().size(), 5u);
}

}  // namespace
}  // namespace gunrush
