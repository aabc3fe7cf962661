/*
 * Judges one candidate setting by playing the base run with that setting applied and counting wins
 * and matches per starting level. Play builds the options and the plan, PlayChains plays them in
 * workers or in this process, and the counts are made only from a complete run. An empty result
 * with an empty error text means a stop by a signal.
 */
#include "app/lab/candidate_player.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "app/stop_signals.h"
#include "app/worker_pool.h"
#include "engine/core/log.h"

namespace gunrush::lab {

CandidatePlayer::CandidatePlayer(RunnerOptions base, Apply apply)
    : base_(std::move(base)), apply_(std::move(apply)) {}

bool CandidatePlayer::PlayChains(const std::vector<ChainPlan>& plan, const RunnerOptions& options,
                                 std::vector<ChainResult>& chains) {
  const int jobs = options.jobs > 0 ? options.jobs : AvailableCores();
  const MatchSink ignore = [](const PlayedMatch&) {};
  if (jobs > 1 && plan.size() > 1) {
    PoolResult pool;
    if (!PlayInWorkers(plan, options, jobs, ignore, pool, error_)) return false;
    chains = std::move(pool.chains);
    return true;
  }
  std::ostringstream logText;
  eng::Log log(logText);
  log.SetQuiet(true);
  for (const ChainPlan& chain : plan) {
    // Success with a short list: Play sees that chains are missing and drops the candidate without
    // an error.
    if (StopSignals::Received() != 0) return true;
    ChainResult result;
    if (!PlayChain(chain, options, nullptr, nullptr, log, ignore, result)) {
      // The log is kept in a string, so whatever was written there can explain the failure.
      error_ = "the game could not be started: " + logText.str();
      return false;
    }
    chains.push_back(std::move(result));
  }
  return true;
}

std::optional<LevelCounts> CandidatePlayer::Play(const TuneSetting& setting) {
  // Cleared first, so an error from an earlier candidate cannot make a later stop look like a
  // failure.
  error_.clear();
  RunnerOptions options = base_;
  if (const std::optional<std::string> fault = apply_(setting, options)) {
    error_ = *fault;
    return std::nullopt;
  }
  const std::vector<ChainPlan> plan = PlanRun(options);
  std::vector<ChainResult> chains;
  if (!PlayChains(plan, options, chains)) return std::nullopt;
  // A cut run would give counts from fewer matches, not comparable with other candidates, so both
  // missing and interrupted chains rule it out.
  const bool whole = chains.size() == plan.size() &&
                     std::none_of(chains.begin(), chains.end(),
                                  [](const ChainResult& chain) { return chain.interrupted; });
  if (StopSignals::Received() != 0 || !whole) return std::nullopt;

  LevelCounts counts;
  for (const ChainResult& chain : chains) {
    // Each chain is one match started on its plan's level, counted from 0.
    LevelCount& level = counts[static_cast<std::size_t>(std::clamp(chain.plan.level, 0, 3))];
    for (const PlayedMatch& match : chain.matches) {
      ++level.matches;
      level.wins += match.report.outcome == MatchOutcome::kWin ? 1 : 0;
    }
  }
  // Stored only here, so after a stop or failure LastChains and LastOptions still describe the
  // last complete candidate, as a matching pair.
  chains_ = std::move(chains);
  lastOptions_ = std::move(options);
  return counts;
}

}  // namespace gunrush::lab
