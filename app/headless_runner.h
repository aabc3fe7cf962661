#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>

#include "app/lab/skill_profile.h"

namespace gunrush {

struct RunnerOptions {
  enum class Input { kAutopilot, kIdle, kReplay };

  std::filesystem::path contentRoot;  // empty: the default content
  int level = 0;                      // the level counter before the first match
  std::uint64_t seed = 1;
  int matches = 1;
  double timeLimitSeconds = 300.0;  // game time per match
  Input input = Input::kAutopilot;
  std::filesystem::path replayFile;  // with Input::kReplay
  std::filesystem::path recordFile;  // empty: no recording
  bool json = false;
  bool progress = true;  // a progress bar on the error stream for several matches
  lab::Skill skill = lab::Skill::kAverage;  // how well the autopilot plays
  std::filesystem::path reportFile;         // empty: no HTML report
};

// Plays matches of "Main" without a window, at 100 frames per second of game time, as fast as the
// machine allows; each ends at the win or loss panel or at the time limit, and consecutive wins
// advance through the levels as in play. Prints a summary (or one JSON document) to `out`;
// returns the process exit status.
int RunHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace gunrush
