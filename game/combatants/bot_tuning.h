#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace eng {
class ResourceStore;
}

namespace gunrush {

// The numbers a bot plays by, read once per world from content/resources/Bots.json. A world
// without content keeps these compiled-in values, which the shipped file holds exactly (a test
// keeps the two equal).
struct BotTuning {
  // Targeting: a fighter nearer than the scan range can be picked, at scans `scanInterval`
  // seconds of walking timer apart; a chase gives up after `chaseLimit` seconds.
  float scanRange = 15.0f;
  float globalScanRange = 10000.0f;
  float scanInterval = 3.0f;
  float chaseLimit = 6.0f;
  float steerDistance = 5.0f;
  float aimedAtAngle = 10.0f;
  int botChancePercent = 10;
  // Firing: the range indicator charges at `chargeRate` per second before the trigger is pulled.
  float chargeRate = 1.2f;
  float pauseAfterShot = 1.0f;
  // Turns: a dodge turns by `dodgeAngle` degrees, dodges and obstacle turns at `turnSpeed`
  // (progress per second); the obstacle sweep reaches `evadeDistance` along the facing.
  float dodgeAngle = 45.0f;
  float turnSpeed = 4.0f;
  float evadeDistance = 5.0f;
  // Running and wandering.
  float runSpeed = 10.0f;
  float wanderAngle = 60.0f;
  float wanderTurnSpeedMin = 2.0f;
  float wanderTurnSpeedMax = 6.0f;
  float wanderPauseMin = 1.0f;
  float wanderPauseMax = 3.0f;
};

// One number of BotTuning: its JSON name, where it lives, and the values it may take. Exactly
// one of the two member pointers is set.
struct BotTuningField {
  std::string_view name;
  float BotTuning::*number = nullptr;
  int BotTuning::*whole = nullptr;
  double least = 0.0;
  double most = 0.0;
  std::string_view meaning;

  double Get(const BotTuning& tuning) const;
  void Set(BotTuning& tuning, double value) const;
};

// Every field, in the order Bots.json lists them.
std::span<const BotTuningField> BotTuningFields();

// A tunable number as messages and summaries write it: "12", "1.2", "0.05".
std::string TuningNumberText(double value);

// The resource path of the shipped numbers: content/resources/Bots.json.
inline constexpr std::string_view kBotTuningPath = "Bots";

// Reads {"bot": {NAME: NUMBER, ...}} holding every field, each within its range, and no other.
// On a fault, nothing, with one line in `error` naming `file` (when not empty) and the field.
std::optional<BotTuning> ParseBotTuning(const nlohmann::json& document, const std::string& file,
                                        std::string& error);
// Makes Resources().Load<BotTuning>("Bots") read content/resources/Bots.json.
void RegisterBotTuningResource(eng::ResourceStore& resources);

}  // namespace gunrush
