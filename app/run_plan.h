#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gunrush {

struct RunnerOptions;

// One chain of a run: consecutive matches in which wins advance the level, played from a fresh
// start (its own seed, its own level counters), so that it plays the same wherever and whenever
// it is played: alone, beside others in a worker process, or on another machine.
struct ChainPlan {
  int index = 0;           // its place in the run, from 0
  std::uint64_t seed = 1;  // of the game's and the autopilot's random sources
  int level = 0;           // the level counter before its first match, 0 to 3
  int matches = 1;
};

// Which share of a run's chains one invocation plays: shard `index` of `count`, from 1.
struct Shard {
  int index = 1;
  int count = 1;
};

// The seed of chain `index`. Chain 0 plays on the run's seed itself, so a run of one chain plays
// exactly the matches a run of the program always played; the others take well-mixed seeds of
// their own.
std::uint64_t ChainSeed(std::uint64_t runSeed, int index);

// How many chains the run has: 4 x per-level, or the chains asked for, or one.
int ChainCount(const RunnerOptions& options);

// Nullopt when the options make a run, else why not: more chains than matches, more shards than
// chains, or a recording or replay (which hold one chain) of several chains.
std::optional<std::string> RunShapeFault(const RunnerOptions& options);

// Every chain of the whole run, in order. With per-level N, chain c is a single match started on
// level c / N; otherwise the run's matches are dealt out to the chains in turn, the first ones
// one longer when they do not divide evenly, each starting on the run's level.
std::vector<ChainPlan> PlanRun(const RunnerOptions& options);

// The chains of `plan` that `shard` plays: a run of consecutive whole chains, the shards together
// covering each chain once. Needs shard.count <= plan.size(), so no shard is empty.
std::vector<ChainPlan> ShareOf(const std::vector<ChainPlan>& plan, Shard shard);

// "I/N" read strictly: whole numbers, 1 <= I <= N. Nullopt for anything else.
std::optional<Shard> ParseShard(const std::string& text);

// How many processors this process may run on (its affinity mask, so a run pinned with taskset
// counts only those); at least 1.
int AvailableCores();

}  // namespace gunrush
