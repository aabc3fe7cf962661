#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec2.h"

namespace eng {
class World;
}

namespace gunrush {

enum class MatchOutcome { kWin, kLoss, kTimeout };

const char* OutcomeName(MatchOutcome outcome);
// The outcome OutcomeName names `name`; nullopt for any other text.
std::optional<MatchOutcome> OutcomeFromName(std::string_view name);

// What one match came to, read from the scene's public state when it ended.
struct MatchReport {
  int level = 0;
  MatchOutcome outcome = MatchOutcome::kTimeout;
  double seconds = 0.0;  // game time from the scene load to the end
  int frames = 0;
  int points = 0;    // the HUD's points: one per kill credited to the player
  int gunLevel = 0;  // the player's gun at the end, 0 to 5
  std::vector<int> botLevels;
  bool interrupted = false;  // stopped on request before its end: not a finished match
};

// Gives the stick for the next frame, from what the scene shows now.
using StickSource = std::function<eng::Vec2(eng::World& world, std::int64_t frame)>;
// Sees the stick that was used for each frame (recording).
using StickObserver = std::function<void(eng::Vec2 stick)>;
// Asked before each frame; true stops the match there, unfinished.
using StopRequest = std::function<bool()>;

// Plays the loaded match scene frame by frame until its win or loss panel is showing, or until
// `timeLimitSeconds` of game time have passed, or until `stopRequested` says so between two frames
// (the report is then marked interrupted). The stick goes in through the input's scripted
// axes, quantised as a recording stores it, so a replay feeds exactly the same values.
MatchReport PlayMatch(eng::World& world, const StickSource& stick, double timeLimitSeconds,
                      const StickObserver& observe = {}, const StopRequest& stopRequested = {});

// The stick as a recording keeps it: each axis in steps of 1/32767.
eng::Vec2 QuantizeStick(eng::Vec2 stick);

// Presses the front menu's play button, as a tap on it would.
bool PressPlay(eng::World& world);

}  // namespace gunrush
