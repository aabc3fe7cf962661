/*
 * Plays a run of matches without a window and turns it into a printed summary, an exit status and,
 * on request, a recording and a report. A replay file is read first because it replaces part of
 * the options; then the options are checked, cut into chains, and played either in this process or
 * in workers. Both ways call one sink per match, which drives the progress bar, and both fill the
 * same list of chains, from which the summary is built. A stop signal ends play early but still
 * leads to a summary of what was played.
 */
#include "app/headless_runner.h"

#include <chrono>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <vector>

#include "app/chain_player.h"
#include "app/lab/lab_report.h"
#include "app/pending_file.h"
#include "app/replay_file.h"
#include "app/run_summary.h"
#include "app/run_tuning.h"
#include "app/stop_signals.h"
#include "app/worker_pool.h"
#include "engine/core/log.h"

namespace gunrush {
namespace {

// Redraws one line in place: each update starts with a carriage return and writes no newline until
// the last match. A run of one match shows no bar, even when the bar is asked for.
class ProgressBar {
 public:
  ProgressBar(std::ostream& err, int total, bool enabled)
      : err_(err), total_(total), enabled_(enabled && total > 1) {}

  void Update(int done, int wins, int losses, double simulatedSeconds, double wallSeconds) {
    if (!enabled_) return;
    constexpr int kWidth = 30;
    // Integer division rounds down, so the bar is full only at the last match: 7 of 20 matches
    // fill 7 * 30 / 20 = 10 cells, and 19 of 20 fill 28.
    const int filled = total_ > 0 ? done * kWidth / total_ : kWidth;
    const double rate = wallSeconds > 0.0 ? simulatedSeconds / wallSeconds : 0.0;
    err_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << done << "/"
         << total_ << " matches, " << wins << " won, " << losses << " lost, " << std::fixed
         << std::setprecision(0) << rate << " sim s/s" << std::flush;
    if (done == total_) err_ << '\n';
  }
  // Ends the bar's line early, for a run that stops before its last match.
  void Abandon() {
    if (enabled_) err_ << '\n';
  }

 private:
  std::ostream& err_;
  int total_;
  bool enabled_;
};

// Plays the chains one after another in this process.
bool PlayHere(const std::vector<ChainPlan>& share, const RunnerOptions& options,
              const Replay* replay, Replay* record, std::ostream& err, const MatchSink& onMatch,
              std::vector<ChainResult>& chains) {
  eng::Log log(err);
  log.SetQuiet(true);
  for (std::size_t i = 0; i < share.size(); ++i) {
    // Tested between chains, so a signal that came during the previous chain starts no new game.
    // The function still returns true: a stop is not a failure, and the caller asks StopSignals
    // itself.
    if (StopSignals::Received() != 0) break;
    // Only the last chain of the share may leave its game to the process exit, and only when
    // tearDownLastGame is off. With 3 chains that is i = 2; chains 0 and 1 are torn down either
    // way.
    const ChainEnd end = i + 1 == share.size() && !options.tearDownLastGame
                             ? ChainEnd::kLeaveToProcessExit
                             : ChainEnd::kTearDown;
    ChainResult chain;
    if (!PlayChain(share[i], options, replay, record, log, onMatch, chain, end)) return false;
    chains.push_back(std::move(chain));
    // An interrupted chain is added to the list before the loop ends, so it still reaches the
    // summary.
    if (chains.back().interrupted) break;
  }
  return true;
}

int TotalMatches(const std::vector<ChainPlan>& chains) {
  int total = 0;
  for (const ChainPlan& chain : chains) total += chain.matches;
  return total;
}

}  // namespace

int RunHeadless(const RunnerOptions& requested, std::ostream& out, std::ostream& err) {
  // Works on a copy, since a replay overwrites some of the caller's choices.
  RunnerOptions options = requested;
  std::optional<Replay> replay;
  if (options.input == RunnerOptions::Input::kReplay) {
    std::string error;
    replay = ReadReplayFile(options.replayFile, error);
    if (!replay) {
      err << "gunrush: error: " << error << "\n";
      return 2;
    }
    // The replay's own values must be in place before the shape check and the planning below,
    // which would otherwise judge and cut a different run from the one recorded.
    options.seed = replay->seed;
    options.matches = static_cast<int>(replay->matches.size());
    options.timeLimitSeconds = replay->timeLimitSeconds;
    options.level = replay->levelNumber;
  }
  if (const std::optional<std::string> fault = RunShapeFault(options)) {
    err << "gunrush: error: " << *fault << "\n";
    return 2;
  }
  if (!options.tuning.empty() && (replay || !options.recordFile.empty())) {
    err << "gunrush: error: --record and --replay hold the shipped numbers only: they take no "
           "--set or --override\n";
    return 2;
  }
  if (const std::optional<std::string> fault =
          CheckRunTuning(options.contentRoot, options.tuning)) {
    err << "gunrush: error: " << *fault << "\n";
    return 2;
  }
  // The whole run is planned first and the shard taken from that plan, so the totals below count
  // this share's matches only.
  const std::vector<ChainPlan> share = ShareOf(PlanRun(options), options.shard);

  // Before the first match, so a path that cannot be written is found before a long run.
  std::optional<PendingFile> recording;
  if (!options.recordFile.empty()) {
    recording.emplace(options.recordFile);
    if (!recording->IsOpen()) {
      err << "gunrush: error: " << recording->Error() << "\n";
      return 2;
    }
  }
  // Lives until the function returns, so it spans play, recording and report alike.
  const StopSignals stopSignals;
  const int jobs = options.jobs > 0 ? options.jobs : AvailableCores();
  // Only a note, and only for a job count the user gave: the run goes on in this process.
  if (share.size() == 1 && options.jobsGiven && jobs > 1) {
    err << "gunrush: note: a run of one chain plays on one core whatever --jobs says; --chains K "
           "or --per-level N give --jobs chains to play side by side\n";
  }

  const int total = TotalMatches(share);
  ProgressBar progress(err, total, options.progress);
  const auto wallStart = std::chrono::steady_clock::now();
  int done = 0;
  int wins = 0;
  int losses = 0;
  double simulated = 0.0;
  // Called once per match by either way of playing. A match that is neither won nor lost raises
  // only the number done. The counters are captured by reference, so the sink must not outlive
  // this function.
  const MatchSink onMatch = [&](const PlayedMatch& match) {
    ++done;
    wins += match.report.outcome == MatchOutcome::kWin ? 1 : 0;
    losses += match.report.outcome == MatchOutcome::kLoss ? 1 : 0;
    simulated += match.report.seconds;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
    progress.Update(done, wins, losses, simulated, wall.count());
  };

  Replay record;
  std::vector<ChainResult> chains;
  RunFigures figures;
  // One chain cannot be split between processes, so it stays here whatever the job count. The
  // replay and the record are handed over in this branch alone; the worker call takes neither.
  if (jobs == 1 || share.size() == 1) {
    if (!PlayHere(share, options, replay ? &*replay : nullptr, recording ? &record : nullptr, err,
                  onMatch, chains)) {
      return 2;
    }
  } else {
    PoolResult pool;
    std::string error;
    if (!PlayInWorkers(share, options, jobs, onMatch, pool, error)) {
      // The bar may stand in the middle of its line, so that line is ended before the error is
      // written.
      progress.Abandon();
      err << "gunrush: error: " << error << "\n";
      return 2;
    }
    chains = std::move(pool.chains);
    figures.jobs = pool.jobs;
    figures.workerPeakMemoryMiB = pool.workerPeakMemoryMiB;
  }
  // Measured from the same start as the bar's rate, so starting the workers counts as part of the
  // time.
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
  figures.wallSeconds = wall.count();
  figures.peakMemoryMiB = PeakMemoryMiB();
  // Read once, so the message, the summary and the exit status agree even if a signal arrives
  // after this point.
  const int stopSignal = StopSignals::Received();
  if (stopSignal != 0) {
    progress.Abandon();
    err << "gunrush: stopped by " << StopSignals::Name(stopSignal) << " after " << done << " of "
        << total << " matches\n";
  }

  // A recording that cannot be written does not hold back the summary or the report; it only turns
  // the final status into 2.
  bool recorded = true;
  if (recording && record.matches.empty()) {
    // A replay holds at least one match; the pending file goes away with `recording`.
    err << "gunrush: no match finished, so nothing was recorded\n";
  } else if (recording && !recording->Commit(SerializeReplay(record))) {
    err << "gunrush: error: " << recording->Error() << "\n";
    recorded = false;
  }
  // Printing and report both use this one document, so they show the same figures.
  const nlohmann::json summary = SummaryJson(chains, options, figures, stopSignal != 0);
  if (options.json) {
    out << summary.dump(2) << "\n";
  } else {
    PrintSummary(out, summary);
  }
  if (!options.reportFile.empty()) {
    const int reportStatus = lab::WriteRunReport(summary, options.reportFile, err);
    // After a stop, the signal's status takes precedence over a failed report. Otherwise the
    // report's status is returned ahead of the recording's.
    if (reportStatus != 0 && stopSignal == 0) return reportStatus;
  }
  if (stopSignal != 0) return StopSignals::ExitStatus(stopSignal);
  return recorded ? 0 : 2;
}

}  // namespace gunrush
