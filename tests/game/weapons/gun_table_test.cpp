/*
 * Checks the gun table from its JSON form to the guns built from it. One test compares the shipped
 * file field by field with the table compiled into the game, one feeds the parser rows with a
 * single broken field and compares the error text, and one takes a parsed table on into an
 * arsenal. The last two start from the same valid row and change only what they are about, so a
 * failure points at that change.
 */
#include "game/weapons/gun_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/resource_store.h"
#include "engine/scene/world.h"
#include "game/fixtures/stub_fighter.h"
#include "game/weapons/arsenal.h"
#include "game/weapons/carabine.h"
#include "game/weapons/gun_base.h"

namespace gunrush {
namespace {

using nlohmann::json;

void ExpectSameRow(const GunRow& shipped, const GunRow& standard) {
  EXPECT_EQ(shipped.kind, standard.kind);
  EXPECT_EQ(shipped.projectile, standard.projectile);
  EXPECT_EQ(shipped.range, standard.range);
  EXPECT_EQ(shipped.speed, standard.speed);
  EXPECT_EQ(shipped.playerDamage, standard.playerDamage);
  EXPECT_EQ(shipped.botDamage, standard.botDamage);
  EXPECT_EQ(shipped.rangeIndicatorScale, standard.rangeIndicatorScale);
  EXPECT_EQ(shipped.animationName, standard.animationName);
  EXPECT_EQ(shipped.model, standard.model);
  EXPECT_EQ(shipped.icon, standard.icon);
  const FirePattern& a = shipped.pattern;
  const FirePattern& b = standard.pattern;
  EXPECT_EQ(a.shots, b.shots);
  EXPECT_EQ(a.spread, b.spread);
  EXPECT_EQ(a.interval, b.interval);
  EXPECT_EQ(a.flashEvery, b.flashEvery);
  // An assertion here ends only this function, which is enough to keep the loop below from reading
  // past the shorter list.
  ASSERT_EQ(a.offsets.size(), b.offsets.size());
  for (std::size_t i = 0; i < a.offsets.size(); ++i) {
    EXPECT_EQ(a.offsets[i].pitch, b.offsets[i].pitch);
    EXPECT_EQ(a.offsets[i].yaw, b.offsets[i].yaw);
  }
}

// The match reads the shipped file; fighters in worlds without content carry the standard
// table. The two must be the same guns, to the last bit.
TEST(GunTable, TheShippedFileHoldsTheStandardGunsExactly) {
  eng::ResourceStore store(std::filesystem::path(GUNRUSH_CONTENT_DIR) / "resources");
  // The store can load a gun table only once its loader is registered, so this comes before Load.
  RegisterGunTableResource(store);
  const auto shipped = store.Load<GunTable>(kGunTablePath);
  ASSERT_NE(shipped, nullptr) << store.LastError();
  const GunTable& standard = StandardGunTable();
  // The sizes must agree before the loop, which indexes both tables by the standard one's length.
  ASSERT_EQ(shipped->size(), standard.size());
  for (std::size_t level = 0; level < standard.size(); ++level) {
    SCOPED_TRACE(standard[level].kind);
    ExpectSameRow((*shipped)[level], standard[level]);
  }
}

// Returns a fresh, fully valid row each time, so callers may change their copy freely.
json GoodRow() {
  return json::parse(R"({"kind": "Carabine", "projectile": "bullet", "range": 8, "speed": 50,
      "damage": {"player": 38, "bot": 15}, "rangeIndicatorScale": [20, 50, 85],
      "animation": "Auto_Shot", "model": "Carabine", "icon": "2_Carabine",
      "pattern": {"shots": 3, "interval": 0.3}})");
}

TEST(GunTable, EachBadFieldIsOneLineNamingTheFileTheGunAndTheField) {
  struct Row {
    const char* field;
    json value;
    const char* expected;
  };
  // Guns are numbered from 0 in messages. The valid row is gun 0 and the broken one gun 1, which
  // also shows that the parser names the offending row and not just the first. Nested fields are
  // named by a dotted path such as "damage.bot".
  const Row rows[] = {
      {"kind", "Musket", "guns.json: gun 1: field \"kind\": no gun class \"Musket\""},
      {"projectile", "arrow", "guns.json: gun 1: field \"projectile\""},
      {"range", "far", "guns.json: gun 1: field \"range\": expected a number"},
      {"damage", json{{"player", 1}}, "guns.json: gun 1: field \"damage.bot\""},
      {"rangeIndicatorScale", json{1, 2}, "guns.json: gun 1: field \"rangeIndicatorScale\""},
      {"animation", "", "guns.json: gun 1: field \"animation\": expected a name"},
      {"pattern", json{{"shots", 0}}, "guns.json: gun 1: field \"pattern.shots\""},
      {"pattern", json{{"offsets", json{json{1}}}}, "guns.json: gun 1: field \"pattern.offsets\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    json broken = GoodRow();
    // Replaces the whole field, so a pattern given here loses the valid shots and interval it had.
    broken[row.field] = row.value;
    const json document = {{"guns", json{GoodRow(), broken}}};
    std::string error;
    EXPECT_FALSE(ParseGunTable(document, "guns.json", error).has_value());
    // rfind from position 0 finds the text only at the very start, so the expected string is a
    // prefix and any further detail in the message is left open.
    EXPECT_EQ(error.rfind(row.expected, 0), 0u) << error;
  }
  std::string error;
  EXPECT_FALSE(ParseGunTable(json{{"guns", json::array()}}, "guns.json", error));
  // With no gun to name, the message goes straight from the file to the field, and here the whole
  // text is compared.
  EXPECT_EQ(error, "guns.json: field \"guns\": expected a list of at least one gun");
}

// A seventh gun that fires like an existing kind is one more row: the arsenal builds it with that
// kind's class and the row's own numbers and pattern.
TEST(GunTable, ASeventhRowOfAKnownKindIsASeventhGun) {
  std::string error;
  json document = {{"guns", json::array()}};
  // Six unchanged rows fill indexes 0 to 5, so the changed one lands at 6.
  for (int i = 0; i < 6; ++i) document["guns"].push_back(GoodRow());
  json seventh = GoodRow();
  seventh["range"] = 30;
  seventh["damage"] = {{"player", 50}, {"bot", 20}};
  seventh["pattern"] = {{"shots", 5}, {"interval", 0.1}};
  document["guns"].push_back(seventh);
  const auto table = ParseGunTable(document, "guns.json", error);
  ASSERT_TRUE(table.has_value()) << error;

  eng::World world;
  auto& owner = world.CreateObject("Owner").AddComponent<fixtures::StubFighter>();
  Arsenal arsenal;
  std::string unknown;
  arsenal.Build(*table, {}, ArsenalSide::kBot, owner, &unknown);
  // Every row's kind must have been recognised, or a name would have been put here.
  EXPECT_TRUE(unknown.empty());
  ASSERT_EQ(arsenal.Size(), 7);
  // The cast yields null for a gun of another class, so the assertion below checks the class as
  // well as the presence of the gun.
  auto* gun = dynamic_cast<Carabine*>(arsenal.At(6));
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->GetRange(), 30.0f);
  EXPECT_EQ(gun->Pattern().shots, 5);
  // The changed range, shots and interval differ from the valid row's 8, 3 and 0.3, so they can
  // only come from the seventh row and not from its kind.
  EXPECT_EQ(gun->Pattern().interval, 0.1f);
  // Index 7 is one past the last gun, and asking for it gives null.
  EXPECT_EQ(arsenal.At(7), nullptr);
}

}  // namespace
}  // namespace gunrush
