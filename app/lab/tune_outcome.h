#pragma once

#include <filesystem>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "app/lab/coordinate_search.h"

namespace gunrush::lab {

// What a tune found, and how it writes it down. The override file holds only keys and numbers,
// as --override reads it: every change the best candidate played with (the run's own --set and
// --override changes, then the tuned numbers), so `--override FILE` plays that candidate's run
// again. Its figures go to a companion file beside it (FiguresFileOf), which nothing reads back:
// the target, the measured win rate of each level with its 95% Wilson interval, the ranges, the
// run's seed, skill and matches per level, and every candidate judged.
struct TuneOutcome {
  std::vector<TuneParameter> parameters;
  TuneTarget target{};
  TuneResult result;                      // its best is set
  std::vector<TuneCandidate> candidates;  // every one judged, in order
  RunnerOptions bestRun;                  // the run of the best candidate, its changes included
};

// "tuned.json" -> "tuned.tune.json"; a name without ".json" gets ".tune.json" appended.
std::filesystem::path FiguresFileOf(const std::filesystem::path& overrideFile);

// {"KEY": VALUE, ...}
nlohmann::json OverrideDocument(const TuneOutcome& outcome);
nlohmann::json FiguresDocument(const TuneOutcome& outcome, const std::string& overrideFile);

// "KEY=VALUE KEY=VALUE" of the tuned numbers.
std::string SettingText(const std::vector<TuneParameter>& parameters, const TuneSetting& setting);
// The progress line of one candidate: its number, setting, win rates and objective.
void PrintCandidateLine(std::ostream& err, const TuneCandidate& candidate, int budget,
                        const std::vector<TuneParameter>& parameters, bool best);
// The summary: how the search ended, the best setting, and per level the target, the matches won
// and played, the win rate and its 95% interval; then the objective.
void PrintTuneOutcome(std::ostream& out, const TuneOutcome& outcome);

}  // namespace gunrush::lab
