#pragma once

#include <string>
#include <vector>

#include "app/chain_player.h"
#include "app/run_plan.h"

namespace gunrush {

struct RunnerOptions;

struct PoolResult {
  std::vector<ChainResult> chains;  // every chain that was started, in chain order
  double workerPeakMemoryMiB = 0.0;
  int jobs = 0;  // worker processes started
};

// Plays `plan` on up to `jobs` worker processes (WorkerProcess running options.workerProgram,
// or this program), each taking the next chain as it finishes one, so long and short chains even
// out. Matches go to `onMatch` as they arrive, in no particular order between chains; the
// results come back in chain order, so they do not depend on `jobs`.
// A stop signal (StopSignals) in this process is passed on with SIGTERM: the workers end their
// chains between two frames, no further chain starts, and the chains started come back, the cut
// ones marked interrupted. A worker that dies, or says what it should not, fails the run: false,
// with `error` naming the chain and how to play it alone.
bool PlayInWorkers(const std::vector<ChainPlan>& plan, const RunnerOptions& options, int jobs,
                   const MatchSink& onMatch, PoolResult& result, std::string& error);

}  // namespace gunrush
