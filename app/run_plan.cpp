/*
 * Splits a run into chains that can be played apart from each other and picks the ones a shard
 * plays. The plan and the shares follow from the options alone, so every shard works out the same
 * plan by itself. PlanRun and ShareOf do not check their input; the options must have passed
 * RunShapeFault first.
 */
#include "app/run_plan.h"

#include <sched.h>

#include <limits>

#include "app/headless_runner.h"
#include "app/number_text.h"
#include "game/match/level.h"

namespace gunrush {

std::uint64_t ChainSeed(std::uint64_t runSeed, int index) {
  if (index == 0) return runSeed;
  // SplitMix64's finaliser over the run's seed and the chain's place: neighbouring chains and
  // neighbouring run seeds get unrelated seeds.
  std::uint64_t z = runSeed + static_cast<std::uint64_t>(index) * 0x9e3779b97f4a7c15ULL;
  // Each step can be undone (multiplying by an odd number modulo 2^64 included), so no two chains
  // after chain 0 share a seed within a run.
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

int ChainCount(const RunnerOptions& options) {
  if (options.perLevel > 0) return options.perLevel * (Level::kHighestLevel + 1);
  return options.chains > 0 ? options.chains : 1;
}

std::optional<std::string> RunShapeFault(const RunnerOptions& options) {
  const int chains = ChainCount(options);
  // With per-level the match count follows from the chains, so options.matches has no say.
  if (options.perLevel == 0 && chains > options.matches) {
    return "--chains " + std::to_string(chains) + " is more than the " +
           std::to_string(options.matches) + " match(es): every chain plays at least one";
  }
  if (options.shard.count > chains) {
    return "--shard " + std::to_string(options.shard.index) + "/" +
           std::to_string(options.shard.count) + ": the run has " + std::to_string(chains) +
           " chain(s), and a shard plays whole chains, so use at most " + std::to_string(chains) +
           " shard(s) (--chains or --per-level make more)";
  }
  if (chains > 1 &&
      (options.input == RunnerOptions::Input::kReplay || !options.recordFile.empty())) {
    return "--record and --replay hold one chain of matches, so they cannot be used with "
           "--chains above 1 or --per-level";
  }
  return std::nullopt;
}

std::vector<ChainPlan> PlanRun(const RunnerOptions& options) {
  const int count = ChainCount(options);
  std::vector<ChainPlan> plan;
  plan.reserve(static_cast<std::size_t>(count));
  for (int c = 0; c < count; ++c) {
    ChainPlan chain;
    chain.index = c;
    chain.seed = ChainSeed(options.seed, c);
    if (options.perLevel > 0) {
      // With 3 per level, chains 0 to 2 start on level 0 and chains 3 to 5 on level 1.
      chain.level = c / options.perLevel;
      chain.matches = 1;
    } else {
      chain.level = options.level;
      // 10 matches over 4 chains give 3, 3, 2 and 2.
      chain.matches = options.matches / count + (c < options.matches % count ? 1 : 0);
    }
    plan.push_back(chain);
  }
  return plan;
}

std::vector<ChainPlan> ShareOf(const std::vector<ChainPlan>& plan, Shard shard) {
  // Where shard i ends and the next begins, so shares neither overlap nor leave gaps: 10 chains
  // over 3 shards are cut at 0, 3, 6 and 10.
  const auto bound = [&](int i) {
    return static_cast<std::ptrdiff_t>(static_cast<long long>(plan.size()) * i / shard.count);
  };
  return {plan.begin() + bound(shard.index - 1), plan.begin() + bound(shard.index)};
}

std::optional<Shard> ParseShard(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  Shard shard;
  const std::string_view all(text);
  // Only the first slash divides, so "1/2/3" fails on "2/3". A minus is read as a number and
  // refused by the range check below.
  if (ReadWholeNumber(all.substr(0, slash), shard.index) != NumberText::kRead ||
      ReadWholeNumber(all.substr(slash + 1), shard.count) != NumberText::kRead) {
    return std::nullopt;
  }
  if (shard.count < 1 || shard.index < 1 || shard.index > shard.count) return std::nullopt;
  return shard;
}

int AvailableCores() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
#else
  return 1;
#endif
}

}  // namespace gunrush
