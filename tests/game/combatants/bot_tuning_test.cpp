/*
 * Checks that the bots' numbers in the shipped resource file equal the compiled-in defaults, and
 * that the parser turns each bad field into one message naming the file and the field. Both tests
 * walk the BotTuningFields table, which gives each number its name, its range and access to its
 * value, so a number added to the table is covered without a change here.
 */
#include "game/combatants/bot_tuning.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/resource_store.h"

namespace gunrush {
namespace {

using nlohmann::json;

// A world without content plays the compiled-in numbers and the match reads the shipped file:
// the two must be the same numbers, to the last bit, or the digests would depend on which ran.
TEST(BotTuning, TheShippedFileHoldsTheCompiledInNumbersExactly) {
  eng::ResourceStore store(std::filesystem::path(GUNRUSH_CONTENT_DIR) / "resources");
  RegisterBotTuningResource(store);
  const auto shipped = store.Load<BotTuning>(kBotTuningPath);
  ASSERT_NE(shipped, nullptr) << store.LastError();
  const BotTuning standard;
  for (const BotTuningField& field : BotTuningFields()) {
    SCOPED_TRACE(std::string(field.name));
    EXPECT_EQ(field.Get(*shipped), field.Get(standard));
    EXPECT_GE(field.Get(standard), field.least) << "the compiled-in value is within its range";
    EXPECT_LE(field.Get(standard), field.most);
  }
}

// Builds a valid document from the compiled-in values, so that a case which spoils one field can
// fail only because of that field.
json ShippedDocument() {
  json bot = json::object();
  const BotTuning standard;
  for (const BotTuningField& field : BotTuningFields()) {
    const double value = field.Get(standard);
    // A non-null `whole` marks an integer field. It is written as a JSON integer, since the parser
    // asks for a whole number there.
    bot[std::string(field.name)] =
        field.whole != nullptr ? json(static_cast<int>(value)) : json(value);
  }
  return {{"bot", bot}};
}

TEST(BotTuning, EachBadFieldIsOneLineNamingTheFileAndTheField) {
  struct Case {
    const char* field;
    json value;  // null: the field is left out
    const char* expected;
  };
  const Case cases[] = {
      {"scanRange", nullptr, "bots.json: field \"bot.scanRange\": missing"},
      {"scanRange", "far", "bots.json: field \"bot.scanRange\": expected a number"},
      {"botChancePercent", 12.5, "bots.json: field \"bot.botChancePercent\": expected a whole"},
      {"chargeRate", 0, "bots.json: field \"bot.chargeRate\": 0 is out of range (0.05 to 100)"},
      {"runSpeed", 20, "bots.json: field \"bot.runSpeed\": 20 is out of range (0 to 19)"},
      {"scanRadius", 3, "bots.json: field \"bot.scanRadius\": not a number bots play by"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    json document = ShippedDocument();
    // A null value in the table removes the field, which gives the "missing" case.
    if (c.value.is_null()) {
      document["bot"].erase(c.field);
    } else {
      document["bot"][c.field] = c.value;
    }
    std::string error;
    EXPECT_FALSE(ParseBotTuning(document, "bots.json", error));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the table may leave out the end of a message.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
  }
  std::string error;
  EXPECT_FALSE(ParseBotTuning(json::array(), "bots.json", error));
  EXPECT_EQ(error, "bots.json: field \"bot\": expected an object of the bots' numbers");
  const auto read = ParseBotTuning(ShippedDocument(), "bots.json", error);
  ASSERT_TRUE(read) << error;
  // Exact equality holds because a float survives the trip through a JSON double unchanged.
  EXPECT_EQ(read->chargeRate, 1.2f);
}

}  // namespace
}  // namespace gunrush
