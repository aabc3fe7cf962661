#pragma once

#include <cstdint>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/chain_player.h"

namespace gunrush {

struct RunnerOptions;

// What the machine did for a run; the only parts of a summary that differ between two plays of
// the same run (with another --jobs, or merged from shards).
struct RunFigures {
  double wallSeconds = 0.0;
  double peakMemoryMiB = 0.0;        // of the process that printed the summary
  double workerPeakMemoryMiB = 0.0;  // the largest of the worker processes', 0 without workers
  int jobs = 1;                      // processes that played chains
};

// The largest resident memory of this process so far, in mebibytes.
double PeakMemoryMiB();

// The run's digest: its first chain's digest, then each later chain's digest taken in, in chain
// order. So it follows from the chains' digests alone (a merge of shards computes it), and a run
// of one chain keeps the digest runs have always had.
std::uint64_t RunDigest(const std::vector<ChainResult>& chains);

// A match as the summary and the worker protocol write it, and back.
nlohmann::json MatchJson(const PlayedMatch& match);
std::optional<PlayedMatch> MatchFromJson(const nlohmann::json& entry, std::string& error);

// What the whole run is, whichever share of it this invocation plays: seed, matches, chains,
// level, time limit and player. Shards of one run have equal ones.
nlohmann::json RunJson(const RunnerOptions& options);
// The options RunJson wrote (what a merge needs to describe the run); nullopt when malformed.
std::optional<RunnerOptions> OptionsOfRun(const nlohmann::json& run, std::string& error);

// The summary of the chains played, in chain order: per-level figures, every match, every chain
// with its digest, the run's digest and the lab's fields. The same chains give the same summary
// whatever played them, apart from `figures`.
nlohmann::json SummaryJson(const std::vector<ChainResult>& chains, const RunnerOptions& options,
                           const RunFigures& figures, bool interrupted);

// The chains a summary holds, with their matches, in the order it lists them.
std::optional<std::vector<ChainResult>> ChainsOfSummary(const nlohmann::json& summary,
                                                        std::string& error);

// The text summary: a line of figures, a line per level, notes, and "digest ...".
void PrintSummary(std::ostream& out, const nlohmann::json& summary);

}  // namespace gunrush
