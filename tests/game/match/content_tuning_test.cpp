/*
 * Checks the list of tunable keys, the judging of one change against that list, and the applying
 * of a whole series of changes. The first two tests share one key list, built from default bot
 * numbers and the standard guns, while the last one changes its own copies of both. Shipped values
 * and ranges are written out as literals, so a retune of the content has to be repeated in the
 * tables here.
 */
#include "game/match/content_tuning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gunrush {
namespace {

// Built on the first call and then shared by the tests, which is why it is handed out as const.
const std::vector<TuningKey>& StandardKeys() {
  static const std::vector<TuningKey> keys = TuningKeys(BotTuning{}, StandardGunTable());
  return keys;
}

TEST(ContentTuning, KeysNameEveryBotNumberAndTheGunsFieldsWithTheirShippedValues) {
  const std::vector<TuningKey>& keys = StandardKeys();
  // Walks the field table instead of a list of names, so a field added to it needs a "bot." key
  // without an edit here.
  for (const BotTuningField& field : BotTuningFields()) {
    EXPECT_NE(FindTuningKey(keys, "bot." + std::string(field.name)), nullptr) << field.name;
  }
  struct Row {
    const char* key;
    double shipped;
    TuningValueKind kind;
  };
  const Row rows[] = {
      {"bot.scanRange", 15, TuningValueKind::kNumber},
      {"bot.chargeRate", 1.2, TuningValueKind::kNumber},  // the float's decimal, not its binary
      {"bot.botChancePercent", 10, TuningValueKind::kWhole},
      {"gun.Shotgun.range", 7, TuningValueKind::kNumber},
      {"gun.Carabine.damage.bot", 15, TuningValueKind::kWhole},
      {"gun.SubmachineGun.pattern.interval", 0.05, TuningValueKind::kNumber},
      {"gun.AutomaticRifle.pattern.shots", 10, TuningValueKind::kWhole},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const TuningKey* key = FindTuningKey(keys, row.key);
    ASSERT_NE(key, nullptr);
    // Compared exactly, as doubles: 1.2f merely widened to double would be about 1.2000000477 and
    // fail the bot.chargeRate row.
    EXPECT_EQ(key->shipped, row.shipped);
    EXPECT_EQ(key->kind, row.kind);
    EXPECT_LE(key->least, key->shipped);
    EXPECT_GE(key->most, key->shipped);
  }
  // A volley or a single shot has no burst to tune.
  EXPECT_EQ(FindTuningKey(keys, "gun.Shotgun.pattern.shots"), nullptr);
  EXPECT_EQ(FindTuningKey(keys, "gun.RocketGun.pattern.interval"), nullptr);
}

TEST(ContentTuning, AChangeIsRefusedInOneLineWhenItsKeyValueOrRangeIsWrong) {
  struct Case {
    const char* key;
    double value;
    const char* fault;  // empty: accepted
  };
  // The limits belong to the range: 1000 for bot.scanRange is the upper end and is accepted.
  const Case cases[] = {
      {"bot.scanRage", 12, "unknown key \"bot.scanRage\" (did you mean \"bot.scanRange\"?)"},
      {"gun.shotgun.Range", 9,
       "unknown key \"gun.shotgun.Range\" (did you mean "
       "\"gun.Shotgun.range\"?)"},
      {"gun.Musket.range", 9, "unknown key \"gun.Musket.range\""},
      {"wholly.unlike.anything.at.all", 1, "(gunrush --list-keys lists them)"},
      {"gun.Carabine.damage.bot", 12.5,
       "\"gun.Carabine.damage.bot\" takes a whole number, not "
       "12.5"},
      {"bot.scanRange", -1, "\"bot.scanRange\" = -1 is out of range (0 to 1000)"},
      {"bot.chargeRate", 0.01, "\"bot.chargeRate\" = 0.01 is out of range (0.05 to 100)"},
      {"bot.scanRange", 1000, ""},
      {"gun.Carabine.damage.bot", 20, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Not const, because for an accepted change TuningFault also fills in change.shipped, which is
    // checked below.
    TuningOverride change{c.key, c.value};
    const std::optional<std::string> fault = TuningFault(change, StandardKeys());
    if (*c.fault == '\0') {
      EXPECT_FALSE(fault) << *fault;
      EXPECT_EQ(change.shipped, FindTuningKey(StandardKeys(), c.key)->shipped);
    } else {
      ASSERT_TRUE(fault);
      // Matched as a part of the message, so a row may give only the piece it cares about.
      EXPECT_NE(fault->find(c.fault), std::string::npos) << *fault;
    }
  }
}

TEST(ContentTuning, ChangesApplyInOrderAndTheLastOfAKeyWins) {
  const TuningOverrides changes = {{"bot.scanRange", 12},
                                   {"gun.Carabine.damage.bot", 20},
                                   {"gun.SubmachineGun.pattern.shots", 4},
                                   {"bot.scanRange", 9}};
  const TuningOverrides last = LastChangeOfEachKey(changes);
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last[0].key, "bot.scanRange") << "at the place of its first change";
  EXPECT_EQ(last[0].value, 9);

  BotTuning bots;
  GunTable guns = StandardGunTable();
  std::string error;
  // Gets the full list with bot.scanRange twice, not the reduced one, so the 9 below shows that
  // ApplyTuning itself lets the later change win over 12.
  ASSERT_TRUE(ApplyTuning(changes, bots, guns, error)) << error;
  EXPECT_EQ(bots.scanRange, 9.0f);
  EXPECT_EQ(bots.chaseLimit, BotTuning{}.chaseLimit);
  // Guns are reached by their place in the standard table: 2 is the Carabine and 1 the
  // SubmachineGun. Reordering that table breaks these lines.
  EXPECT_EQ(guns[2].botDamage, 20);
  EXPECT_EQ(guns[2].playerDamage, StandardGunTable()[2].playerDamage);
  EXPECT_EQ(guns[1].pattern.shots, 4);
  EXPECT_EQ(guns[1].pattern.interval, StandardGunTable()[1].pattern.interval);

  EXPECT_FALSE(ApplyTuning({{"gun.Musket.range", 1}}, bots, guns, error));
  // The whole message is compared here, so a suggestion added after the unknown key would fail.
  EXPECT_EQ(error, "unknown key \"gun.Musket.range\"");
}

}  // namespace
}  // namespace gunrush
