/*
 * Checks what RegisterCombatantsComponents puts into a component registry: Player with two
 * authored axis names, and the enemy sensor and boost marker with none. Components are made
 * through the registry and changed through its setters, as content loading would do.
 */
#include "game/combatants/combatants_components.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/component_registry.h"
#include "game/combatants/boost_particle.h"
#include "game/combatants/enemy_locator.h"
#include "game/combatants/player.h"

namespace gunrush {
namespace {

TEST(CombatantsComponents, PlayerTakesItsAxisNamesFromContentAndKeepsThemInACopy) {
  eng::ComponentRegistry registry;
  RegisterCombatantsComponents(registry);
  const eng::ComponentRegistry::TypeInfo* info = registry.Find("Player");
  ASSERT_NE(info, nullptr);
  // The count is exact, so a new authored field on Player has to be added here too.
  EXPECT_EQ(info->fields.size(), 2u);
  std::unique_ptr<eng::Component> made = info->make();
  auto* player = dynamic_cast<Player*>(made.get());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->horizontalAxis, "Horizontal");
  EXPECT_EQ(player->verticalAxis, "Vertical");

  std::string error;
  EXPECT_TRUE(info->fields.at("horizontalAxis")(*made, nlohmann::json("SteerX"), error)) << error;
  EXPECT_TRUE(info->fields.at("verticalAxis")(*made, nlohmann::json("SteerY"), error)) << error;
  // The refused number must leave the accepted "SteerY" in place; the copy made next shows that it
  // did.
  EXPECT_FALSE(info->fields.at("verticalAxis")(*made, nlohmann::json(3), error));
  // Cloned after the setters ran, so the copy has to carry the authored names and not the defaults
  // checked above.
  const std::unique_ptr<eng::Component> copy = made->Clone();
  const auto& copied = dynamic_cast<const Player&>(*copy);
  EXPECT_EQ(copied.horizontalAxis, "SteerX");
  EXPECT_EQ(copied.verticalAxis, "SteerY");
}

TEST(CombatantsComponents, TheSensorAndTheBoostMarkerHaveNoAuthoredFields) {
  eng::ComponentRegistry registry;
  RegisterCombatantsComponents(registry);
  const auto* locator = registry.Find("EnemyLocator");
  const auto* boost = registry.Find("BoostParticle");
  ASSERT_NE(locator, nullptr);
  ASSERT_NE(boost, nullptr);
  EXPECT_TRUE(locator->fields.empty());
  EXPECT_TRUE(boost->fields.empty());
  // The temporary component lives until the end of the full expression, so the cast still looks at
  // a live object.
  EXPECT_NE(dynamic_cast<EnemyLocator*>(locator->make().get()), nullptr);
  EXPECT_NE(dynamic_cast<BoostParticle*>(boost->make().get()), nullptr);
}

}  // namespace
}  // namespace gunrush
