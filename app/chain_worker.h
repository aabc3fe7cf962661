#pragma once

#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "app/run_plan.h"

namespace gunrush {

// The worker's side of a run played by several processes (`gunrush --run-worker`, started by
// WorkerPool). Everything goes in JSON lines:
//   in:  {"run": RunJson}, then one {"chain": ChainPlan} per chain to play; the end of the input
//        asks the worker to finish.
//   out: {"match": MatchJson} as each match ends; then {"done": index, "interrupted": bool,
//        "peakMemoryMiB": number} at the end of the chain, or {"failed": index} when the content
//        cannot be loaded (the reason is on standard error).
// SIGTERM stops the chain under way between two frames: the worker reports it as interrupted and
// ends. Returns the process exit status: 0, or 2 for input it cannot read.
int RunChainWorker(std::istream& in, std::ostream& out, std::ostream& err);

nlohmann::json ChainRequest(const ChainPlan& chain);
std::optional<ChainPlan> ChainOfRequest(const nlohmann::json& request);

}  // namespace gunrush
