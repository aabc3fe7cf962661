/*
 * Holds the table of the bots' numbers and reads them from JSON by it. Each row of kFields ties a
 * JSON name to a member of BotTuning and its allowed range; ParseBotTuning walks the rows to fill
 * a new tuning, then walks the document to refuse names that no row has. A new number therefore
 * needs a member, a row and a larger array size: a size greater than the number of rows would
 * leave an empty row with neither member pointer set.
 */
#include "game/combatants/bot_tuning.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/content/json_resource.h"
#include "engine/scene/resource_store.h"

namespace gunrush {
namespace {

using nlohmann::json;
using B = BotTuning;

// Number and Whole each fill one member pointer and leave the other null. Get, Set and the
// parser's whole-number check all choose by which one is set.
BotTuningField Number(std::string_view name, float B::*member, double least, double most,
                      std::string_view meaning) {
  return {name, member, nullptr, least, most, meaning};
}

BotTuningField Whole(std::string_view name, int B::*member, double least, double most,
                     std::string_view meaning) {
  return {name, nullptr, member, least, most, meaning};
}

// A turn speed or a charge rate of 0 would never finish its turn or its charge; a run speed at
// the ramp boost (20) would start a fade back to itself at every grounded step.
const std::array<BotTuningField, 18> kFields = {
    Number("scanRange", &B::scanRange, 0, 1000, "units within which a scan picks a target"),
    Number("globalScanRange", &B::globalScanRange, 0, 100000,
           "the scan range once few bots are left (global vision)"),
    Number("scanInterval", &B::scanInterval, 0, 60,
           "walking timer (it runs at twice the real rate) between scans, in seconds"),
    Number("chaseLimit", &B::chaseLimit, 0, 120, "seconds of chasing before the target is dropped"),
    Number("steerDistance", &B::steerDistance, 0, 100,
           "nearer than this to its target a bot runs straight on"),
    Number("aimedAtAngle", &B::aimedAtAngle, 0, 180,
           "a rival aiming within this many degrees makes the bot dodge"),
    Whole("botChancePercent", &B::botChancePercent, 0, 100,
          "chance in percent that a scan picks another bot"),
    Number("chargeRate", &B::chargeRate, 0.05, 100,
           "range indicator charge per second before a shot"),
    Number("pauseAfterShot", &B::pauseAfterShot, 0, 10,
           "seconds the range indicator stays hidden after a shot"),
    Number("dodgeAngle", &B::dodgeAngle, 0, 180, "degrees a dodge turns"),
    Number("turnSpeed", &B::turnSpeed, 0.05, 100,
           "progress per second of dodges and obstacle turns"),
    Number("evadeDistance", &B::evadeDistance, 0, 50, "reach of the obstacle sweep in units"),
    Number("runSpeed", &B::runSpeed, 0, 19, "forward speed off ramps, units per second"),
    Number("wanderAngle", &B::wanderAngle, 0, 180, "largest wander turn either way, degrees"),
    Number("wanderTurnSpeedMin", &B::wanderTurnSpeedMin, 0.05, 100,
           "slowest wander turn, progress per second"),
    Number("wanderTurnSpeedMax", &B::wanderTurnSpeedMax, 0.05, 100,
           "fastest wander turn, progress per second"),
    Number("wanderPauseMin", &B::wanderPauseMin, 0, 60, "shortest pause between wander turns, s"),
    Number("wanderPauseMax", &B::wanderPauseMax, 0, 60, "longest pause between wander turns, s"),
};

std::string RangeText(const BotTuningField& field) {
  return TuningNumberText(field.least) + " to " + TuningNumberText(field.most);
}

}  // namespace

// Whole values print without a decimal part, so 12.0 gives "12"; others go through the JSON
// writer, so 1.2 gives "1.2".
std::string TuningNumberText(double value) {
  constexpr double kExactWhole = 1e15;
  // The limit keeps the cast within long long and below 2^53, where a double still holds every
  // whole number exactly. Infinity and NaN fail this test and print as JSON's null.
  if (value == std::floor(value) && std::abs(value) < kExactWhole) {
    return std::to_string(static_cast<long long>(value));
  }
  return json(value).dump();
}

double BotTuningField::Get(const BotTuning& tuning) const {
  return number != nullptr ? static_cast<double>(tuning.*number)
                           : static_cast<double>(tuning.*whole);
}

void BotTuningField::Set(BotTuning& tuning, double value) const {
  if (number != nullptr) {
    tuning.*number = static_cast<float>(value);
  } else {
    // Rounds to the nearest whole number where a plain cast would cut: 9.6 becomes 10, not 9.
    // Values from the parser are already whole.
    tuning.*whole = static_cast<int>(std::lround(value));
  }
}

// The span views a constant table that lasts for the whole run, so callers may keep it. Its order
// also decides which fault the parser reports first.
std::span<const BotTuningField> BotTuningFields() { return kFields; }

std::optional<BotTuning> ParseBotTuning(const json& document, const std::string& file,
                                        std::string& error) {
  const std::string where = file.empty() ? std::string() : file + ": ";
  const auto bot = document.is_object() ? document.find("bot") : document.end();
  // The object test comes first, so `bot` is read only when it points at a real entry.
  if (!document.is_object() || bot == document.end() || !bot->is_object()) {
    error = where + "field \"bot\": expected an object of the bots' numbers";
    return std::nullopt;
  }
  // Filled locally and returned only when every check has passed, so a caller never gets a
  // half-read tuning. The compiled-in defaults do not stand in for missing fields; a missing one
  // is a fault.
  BotTuning tuning;
  for (const BotTuningField& field : BotTuningFields()) {
    const auto value = bot->find(std::string(field.name));
    const std::string name = "field \"bot." + std::string(field.name) + "\": ";
    if (value == bot->end()) {
      error = where + name + "missing";
      return std::nullopt;
    }
    const bool whole = field.whole != nullptr;
    // The JSON library keeps 10 and 10.0 apart as integer and float, so a whole field takes 10 but
    // refuses 10.0, while a float field takes either.
    if (!value->is_number() || (whole && !value->is_number_integer())) {
      error = where + name + (whole ? "expected a whole number" : "expected a number");
      return std::nullopt;
    }
    const double number = value->get<double>();
    // Both ends are allowed, and the negated form also refuses NaN, which fails every comparison.
    // For runSpeed, 19 passes, while 19.5 is refused with "field "bot.runSpeed": 19.5 is out of
    // range (0 to 19)", after the file name if there is one.
    if (!(number >= field.least && number <= field.most)) {
      error = where + name + value->dump() + " is out of range (" + RangeText(field) + ")";
      return std::nullopt;
    }
    field.Set(tuning, number);
  }
  // Every known field has been found by now, so this pass catches extras only. A misspelt name
  // that replaces the right one is reported above as the right one missing.
  for (const auto& [name, value] : bot->items()) {
    bool known = false;
    for (const BotTuningField& field : BotTuningFields()) known = known || field.name == name;
    if (!known) {
      error = where + "field \"bot." + name + "\": not a number bots play by";
      return std::nullopt;
    }
  }
  return tuning;
}

void RegisterBotTuningResource(eng::ResourceStore& resources) {
  eng::RegisterJsonResource<BotTuning>(resources, "bots' numbers", ParseBotTuning);
}

}  // namespace gunrush
