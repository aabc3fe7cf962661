#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/chain_player.h"
#include "app/headless_runner.h"
#include "app/lab/coordinate_search.h"

namespace gunrush::lab {

// The game as the tuner's evaluator: each candidate plays the same run, `perLevel` single
// matches started on each of the four levels on the run's seeds (so every candidate meets the
// same matches), with the candidate's numbers in force; the run's worker processes (--jobs)
// play its chains side by side, as a headless run does. The caller owns the stop signals: a
// signal cuts the candidate under way, which then counts as not judged.
class CandidatePlayer {
 public:
  // Turns the base run into the run of one candidate, or says why it cannot.
  using Apply =
      std::function<std::optional<std::string>(const TuneSetting& setting, RunnerOptions& options)>;

  // `base` must be a per-level run (perLevel > 0).
  CandidatePlayer(RunnerOptions base, Apply apply);

  // Wins and matches per level; nullopt when stopped by a signal or when the run failed, which
  // Error() then tells apart.
  std::optional<LevelCounts> Play(const TuneSetting& setting);

  // Why the last Play failed; empty after a stop by a signal or a success.
  const std::string& Error() const { return error_; }
  // The chains of the last candidate played to its end, and the options it was played with.
  const std::vector<ChainResult>& LastChains() const { return chains_; }
  const RunnerOptions& LastOptions() const { return lastOptions_; }

 private:
  bool PlayChains(const std::vector<ChainPlan>& plan, const RunnerOptions& options,
                  std::vector<ChainResult>& chains);

  RunnerOptions base_;
  Apply apply_;
  std::string error_;
  std::vector<ChainResult> chains_;
  RunnerOptions lastOptions_;
};

}  // namespace gunrush::lab
